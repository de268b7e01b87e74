// The client's sound library: the one piece of the client that links Qt
// Multimedia, loaded by MediaSoundPlayer on the first sound.
#include "platform/SoundLibrary.h"
#include "platform/SoundPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QUrl>

#include <memory>

namespace {

// The media objects are created on the first sound of each kind.
class MultimediaSound final : public SoundPlayer
{
public:
    ~MultimediaSound() override { stop(); }

    void play(const QString &source) override
    {
        if (QMediaDevices::defaultAudioOutput().isNull())
            return;
        stop();
        if (source.startsWith(QLatin1String(":/"))) {
            if (!m_effect)
                m_effect = std::make_unique<QSoundEffect>();
            m_effect->setSource(QUrl(QLatin1String("qrc") + source));
            m_effect->play();
            return;
        }
        if (!m_player) {
            m_output = std::make_unique<QAudioOutput>();
            m_player = std::make_unique<QMediaPlayer>();
            m_player->setAudioOutput(m_output.get());
        }
        // A local path, blanks and all; the media back end reads its format.
        m_player->setSource(QUrl::fromLocalFile(source));
        m_player->play();
    }

    void stop() override
    {
        if (m_effect)
            m_effect->stop();
        if (m_player)
            m_player->stop();
    }

private:
    std::unique_ptr<QSoundEffect> m_effect;
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
};

} // namespace

extern "C" Q_DECL_EXPORT SoundPlayer *tovaluCreateSoundPlayer()
{
    static_assert(std::is_same_v<decltype(&tovaluCreateSoundPlayer), SoundLibrary::CreateFunction>);
    return new MultimediaSound;
}
