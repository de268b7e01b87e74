/*
 * Exercises clientDataFolder, which picks between the executable's folder and a per-user folder. A
 * writable folder of the client's own is kept. A read-only folder, or one inside the given system
 * folders, gives way to the per-user folder, which is created and seeded with a prepared
 * config.ini. When neither can be used, the executable's folder is returned. isOwnFolder and
 * isWritableFolder are also checked on their own, and userDataFolder against XDG_DATA_HOME.
 */
#include "core/DataFolder.h"

#include "ReadOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Where the client keeps config.ini, pb.db and its skins.
class TestDataFolder : public QObject
{
    Q_OBJECT

private slots:
    void unpackedFolderKeepsItsFiles()
    {
        QTemporaryDir temp;
        const QString user = QDir(temp.path()).filePath(QStringLiteral("home/.local/share/tovalu"));
        // A writable unpacked folder wins, and the per-user folder is not even created.
        QCOMPARE(clientDataFolder(temp.path(), user), temp.path());
        QVERIFY(!QDir(user).exists());
    }

    void installedClientUsesTheUserFolder()
    {
        QTemporaryDir temp;
        const QString user = QDir(temp.path()).filePath(QStringLiteral("home/.local/share/tovalu"));
        QCOMPARE(clientDataFolder(readOnlyFolder(temp.path()), user), user);
        QVERIFY(QDir(user).exists());
        QVERIFY(isWritableFolder(user));
    }

    void noUserFolderFallsBackToTheExecutableFolder()
    {
        QTemporaryDir temp;
        const QString system = readOnlyFolder(temp.path());
        // A second call to readOnlyFolder gives the same unwritable place, so nothing can be made
        // beneath it. The executable's folder is then returned even though it cannot be written.
        const QString impossible = readOnlyFolder(temp.path()) + QStringLiteral("/tovalu");
        QCOMPARE(clientDataFolder(system, impossible), system);
    }

    // A tree standing for a system: its usr and opt are the program folders.
    void systemFoldersAreNeverTheClientsOwn_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("own");
        QTest::newRow("package's bin") << "usr/bin" << false;
        QTest::newRow("hand-installed bin") << "usr/local/bin" << false;
        QTest::newRow("add-on package") << "opt/tovalu" << false;
        // "bin" is a link to usr/bin made below, so it resolves into a system folder. "usr2" only
        // shares a prefix with "usr" and stays the client's own.
        QTest::newRow("link into usr") << "bin" << false;
        QTest::newRow("only the name begins alike") << "usr2/bin" << true;
        QTest::newRow("unpacked by the agent") << "home/agent/tovalu" << true;
    }

    void systemFoldersAreNeverTheClientsOwn()
    {
        QFETCH(QString, folder);
        QFETCH(bool, own);
        QTemporaryDir temp;
        const QDir root(temp.path());
        for (const char *made : {"usr/bin", "usr/local/bin", "opt/tovalu", "usr2/bin", "home/agent/tovalu"})
            QVERIFY(root.mkpath(QString::fromLatin1(made)));
        QVERIFY(QFile::link(root.filePath(QStringLiteral("usr/bin")), root.filePath(QStringLiteral("bin"))));
        const QStringList system = {root.filePath(QStringLiteral("usr")), root.filePath(QStringLiteral("opt"))};

        // Every folder of the tree can be written, as /usr/bin can by root.
        QVERIFY(isWritableFolder(root.filePath(folder)));
        // Writability is ruled out as the reason above, so the result rests on the system list
        // alone.
        QCOMPARE(isOwnFolder(root.filePath(folder), system), own);
    }

    void installedClientKeepsItsFilesApartEvenWhenItCouldWriteThere()
    {
        QTemporaryDir temp;
        const QDir root(temp.path());
        QVERIFY(root.mkpath(QStringLiteral("usr/bin")));
        const QString user = root.filePath(QStringLiteral("root/.local/share/tovalu"));
        // usr/bin can be written here, yet lying under the system folder usr sends the client to
        // the per-user folder.
        QCOMPARE(clientDataFolder(root.filePath(QStringLiteral("usr/bin")), user, {root.filePath(QStringLiteral("usr"))}),
                 user);
    }

    // An agent who prepared config.ini beside a client in a folder that is not
    // theirs (saved login, hosts) finds it again in the per-user folder.
    void userFolderStartsFromThePreparedSettings_data()
    {
        QTest::addColumn<QByteArray>("own");      // the per-user folder's config.ini, empty for none
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("first start") << QByteArray() << QByteArray("[Setting]\r\nSavePass=1\r\n");
        QTest::newRow("settings of its own are kept") << QByteArray("[Setting]\r\nSavePass=0\r\n")
                                                      << QByteArray("[Setting]\r\nSavePass=0\r\n");
    }

    void userFolderStartsFromThePreparedSettings()
    {
        QFETCH(QByteArray, own);
        QFETCH(QByteArray, expected);
        QTemporaryDir temp;
        const QDir root(temp.path());
        QVERIFY(root.mkpath(QStringLiteral("opt/tovalu")));
        const QString executableFolder = root.filePath(QStringLiteral("opt/tovalu"));
        const QString user = root.filePath(QStringLiteral("home/.local/share/tovalu"));
        QFile prepared(QDir(executableFolder).filePath(QStringLiteral("config.ini")));
        QVERIFY(prepared.open(QIODevice::WriteOnly));
        prepared.write("[Setting]\r\nSavePass=1\r\n");
        prepared.close();
        // Read-only for everybody, as a file unpacked from a read-only medium.
        QVERIFY(prepared.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // With its own settings present, the per-user folder must keep them rather than take the
        // prepared file.
        if (!own.isEmpty()) {
            QVERIFY(root.mkpath(user));
            QFile mine(QDir(user).filePath(QStringLiteral("config.ini")));
            QVERIFY(mine.open(QIODevice::WriteOnly));
            mine.write(own);
        }

        QCOMPARE(clientDataFolder(executableFolder, user, {root.filePath(QStringLiteral("opt"))}), user);

        QFile settings(QDir(user).filePath(QStringLiteral("config.ini")));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QCOMPARE(settings.readAll(), expected);
        // A copy taken from a read-only file must end up writable by its owner, or the client
        // could not save settings later.
        QVERIFY(settings.permissions() & QFile::WriteOwner);
    }

    void userFolderFollowsXdg()
    {
        QTemporaryDir temp;
        qputenv("XDG_DATA_HOME", temp.path().toUtf8());
        QCOMPARE(userDataFolder(), QDir(temp.path()).filePath(QStringLiteral("tovalu")));
        // Unset afterwards so no later test in the process inherits it.
        qunsetenv("XDG_DATA_HOME");
    }
};

QTEST_GUILESS_MAIN(TestDataFolder)
#include "test_datafolder.moc"
