// The runtime check at start-up: the client draws its GIF and SVG pictures
// through Qt's image-format plugins and must refuse to start without them.

#include "platform/Prereq.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

class TestRuntimePrereq : public QObject
{
    Q_OBJECT

private slots:
    void present_data();
    void present();
};

void TestRuntimePrereq::present_data()
{
    QTest::addColumn<bool>("pluginsInstalled");

    // The plugin loader keeps what it has found once, so the row without
    // plugins comes first, before any picture has been read.
    QTest::newRow("no image-format plugins") << false;
    QTest::newRow("installed plugins") << true;
}

void TestRuntimePrereq::present()
{
    QFETCH(bool, pluginsInstalled);

    const QStringList installed = QCoreApplication::libraryPaths();
    QTemporaryDir empty;
    if (!pluginsInstalled)
        QCoreApplication::setLibraryPaths({empty.path()});

    const bool present = RuntimePrereq().present();
    QCoreApplication::setLibraryPaths(installed);
    QCOMPARE(present, pluginsInstalled);
}

QTEST_MAIN(TestRuntimePrereq)
#include "test_runtime_prereq.moc"
