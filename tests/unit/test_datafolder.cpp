#include "core/DataFolder.h"

#include "ReadOnlyFolder.h"

#include <QDir>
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
        const QString impossible = readOnlyFolder(temp.path()) + QStringLiteral("/tovalu");
        QCOMPARE(clientDataFolder(system, impossible), system);
    }

    void userFolderFollowsXdg()
    {
        QTemporaryDir temp;
        qputenv("XDG_DATA_HOME", temp.path().toUtf8());
        QCOMPARE(userDataFolder(), QDir(temp.path()).filePath(QStringLiteral("tovalu")));
        qunsetenv("XDG_DATA_HOME");
    }
};

QTEST_GUILESS_MAIN(TestDataFolder)
#include "test_datafolder.moc"
