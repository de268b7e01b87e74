// The sound stack is the client's sound library, loaded on the first sound:
// the client itself does not link Qt Multimedia, and a player that has not
// played yet has loaded nothing.

#include "platform/SoundLibrary.h"
#include "platform/SoundPlayer.h"

#include <QFile>
#include <QLibrary>
#include <QTest>

#include <memory>

namespace {

// Whether a file whose path contains name is mapped into this process.
bool mapped(const QString &name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && QString::fromLocal8Bit(maps.readAll()).contains(name);
}

} // namespace

class TestSoundLibrary : public QObject
{
    Q_OBJECT

private slots:
    void loadedOnlyWithTheFirstSound();
};

void TestSoundLibrary::loadedOnlyWithTheFirstSound()
{
    const auto player = std::make_unique<MediaSoundPlayer>();
    player->play(QString()); // no sound: nothing to load
    QVERIFY(!mapped(QStringLiteral("libQt6Multimedia")));
    QVERIFY(!mapped(QStringLiteral("tovalu-sound")));

    // The library beside the executable provides the player.
    QLibrary library(SoundLibrary::path());
    const auto create = reinterpret_cast<SoundLibrary::CreateFunction>(library.resolve(SoundLibrary::CreateName));
    QVERIFY2(create, qPrintable(library.errorString()));
    QVERIFY(mapped(QStringLiteral("libQt6Multimedia")));
    const std::unique_ptr<SoundPlayer> media(create());
    QVERIFY(media);
}

QTEST_GUILESS_MAIN(TestSoundLibrary)
#include "test_sound_library.moc"
