// One client per folder: every start of the folder finds the running
// client's lock, whatever environment it was started with.

#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondStartOfAFolderIsRefused_data();
    void secondStartOfAFolderIsRefused();
    void otherFoldersRunBesideIt();
};

void TestSingleInstance::secondStartOfAFolderIsRefused_data()
{
    QTest::addColumn<bool>("runtimeFolderAtSecondStart");
    QTest::newRow("another runtime folder") << true;
    QTest::newRow("no runtime folder") << false;
}

void TestSingleInstance::secondStartOfAFolderIsRefused()
{
    QFETCH(bool, runtimeFolderAtSecondStart);
    QTemporaryDir client, firstRuntime, secondRuntime;
    // Owner-only access, as the XDG base directory rules ask of a runtime folder.
    QFile::setPermissions(firstRuntime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(secondRuntime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");

    qputenv("XDG_RUNTIME_DIR", firstRuntime.path().toLocal8Bit());
    LockFileInstance first(client.path());
    QVERIFY(first.acquire());

    // Each row decides what XDG_RUNTIME_DIR holds when the second instance starts: a different
    // folder, or nothing at all.
    if (runtimeFolderAtSecondStart)
        qputenv("XDG_RUNTIME_DIR", secondRuntime.path().toLocal8Bit());
    else
        qunsetenv("XDG_RUNTIME_DIR");
    LockFileInstance second(client.path());
    const bool secondRuns = second.acquire();
    // The environment is put back before any check, so a failing QVERIFY, which returns at once,
    // cannot leave the variable changed for later tests.
    qputenv("XDG_RUNTIME_DIR", saved);

    QVERIFY(!secondRuns);
    // The lock sits directly in the client folder, so a changed or missing runtime folder cannot
    // hide it.
    QCOMPARE(QFileInfo(second.lockPath()).absolutePath(), QFileInfo(client.path()).absoluteFilePath());
}

void TestSingleInstance::otherFoldersRunBesideIt()
{
    QTemporaryDir one, other;
    LockFileInstance first(one.path());
    LockFileInstance second(other.path());
    QVERIFY(first.acquire());
    // Locks in two different folders don't conflict.
    QVERIFY(second.acquire());
}

QTEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
