#include "update/ExecutableReplacement.h"
#include "update/UpdatePackage.h"

#include "UpdateSigning.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include "FullDisk.h"
#endif

namespace {

#ifdef Q_OS_WIN
const QByteArray kOwnExecutable = QByteArrayLiteral("MZ\x90\x00 new client");
const QByteArray kForeignExecutable = QByteArrayLiteral("\x7f" "ELF new client");
#else
const QByteArray kOwnExecutable = QByteArrayLiteral("\x7f" "ELF new client");
const QByteArray kForeignExecutable = QByteArrayLiteral("MZ\x90\x00 new client");
#endif
const QByteArray kOldExecutable = QByteArrayLiteral("\x7f" "ELF old client");
const QByteArray kOldBackup = QByteArrayLiteral("\x7f" "ELF older client");

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    QVERIFY(file.setPermissions(permissions));
}

// Without the "current user" bits, which merely repeat one of these.
QFile::Permissions ownerGroupOther(QFile::Permissions permissions)
{
    return permissions & ~QFile::Permissions(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

const QFile::Permissions kExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
    | QFile::ReadGroup | QFile::ExeGroup;

} // namespace

class TestUpdateInstall : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_exe;
    QString m_backup;

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_exe = m_dir->filePath(QStringLiteral("tovalu"));
        m_backup = m_dir->filePath(QStringLiteral("tovalu.bak"));
        writeFile(m_exe, kOldExecutable, kExecutable);
    }

    void acceptsOnlySignedExecutablesOfThisPlatform_data()
    {
        using UpdateSigning::signWithOtherKey;
        using UpdateSigning::signWithTestKey;
        const QByteArray errorPage = "<html><body>500 Internal Server Error</body></html>";
        QByteArray tampered = kOwnExecutable;
        tampered[tampered.size() - 1] = '!';

        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("signed executable")
            << kOwnExecutable << signWithTestKey(kOwnExecutable) << true;
        QTest::newRow("empty download") << QByteArray() << signWithTestKey(QByteArray()) << false;
        QTest::newRow("signed error page") << errorPage << signWithTestKey(errorPage) << false;
        QTest::newRow("other platform's executable")
            << kForeignExecutable << signWithTestKey(kForeignExecutable) << false;
        QTest::newRow("unsigned") << kOwnExecutable << QString() << false;
        QTest::newRow("signed by another key")
            << kOwnExecutable << signWithOtherKey(kOwnExecutable) << false;
        QTest::newRow("changed after signing")
            << tampered << signWithTestKey(kOwnExecutable) << false;
        QTest::newRow("signature cut short")
            << kOwnExecutable << signWithTestKey(kOwnExecutable).left(40) << false;
        QTest::newRow("signature not base64") << kOwnExecutable << QStringLiteral("签名!") << false;
    }
    void acceptsOnlySignedExecutablesOfThisPlatform()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, signature);
        QTEST(UpdatePackage::isPlatformExecutable(bytes) && UpdatePackage::isSigned(bytes, signature),
              "accepted");
    }

    void backupPath_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("backup");
        QTest::newRow("linux") << "/opt/tovalu/tovalu" << "/opt/tovalu/tovalu.bak";
        QTest::newRow("windows") << "C:/Tovalu/tovalu.exe" << "C:/Tovalu/tovalu.bak";
        QTest::newRow("capital suffix") << "C:/Tovalu/Tovalu.EXE" << "C:/Tovalu/Tovalu.bak";
        QTest::newRow("dot in the name") << "/opt/tovalu-1.6" << "/opt/tovalu-1.6.bak";
    }
    void backupPath()
    {
        QFETCH(QString, executable);
        QTEST(ExecutableReplacement::backupPath(executable), "backup");
    }

    void replaceKeepsTheOldClientAsBackup_data()
    {
        QTest::addColumn<bool>("olderBackup");
        QTest::newRow("first update") << false;
        QTest::newRow("older backup replaced") << true;
    }
    void replaceKeepsTheOldClientAsBackup()
    {
        QFETCH(bool, olderBackup);
        if (olderBackup)
            writeFile(m_backup, kOldBackup, kExecutable);

        QVERIFY(ExecutableReplacement::replace(m_exe, kOwnExecutable));

        QCOMPARE(fileBytes(m_exe), kOwnExecutable);
        QCOMPARE(fileBytes(m_backup), kOldExecutable);
        QCOMPARE(ownerGroupOther(QFile::permissions(m_exe)), kExecutable);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"tovalu", "tovalu.bak"}));
    }

#ifdef Q_OS_UNIX
    // A full disk (here: the process's file-size limit) while the new file is
    // written: nothing changes, the old client still starts. The small file
    // shows the buffered write whose failure came too late to be seen.
    void failedWriteLeavesTheOldClientInPlace_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("larger than a write buffer") << 256 * 1024;
        QTest::newRow("smaller than a write buffer") << 4 * 1024;
    }
    void failedWriteLeavesTheOldClientInPlace()
    {
        QFETCH(int, size);
        writeFile(m_backup, kOldBackup, kExecutable);
        QByteArray bytes = kOwnExecutable;
        bytes.append(QByteArray(size, 'x'));

        const bool replaced = whileDiskIsFull([&] { return ExecutableReplacement::replace(m_exe, bytes); });

        QVERIFY(!replaced);
        QCOMPARE(fileBytes(m_exe), kOldExecutable);
        QVERIFY(QFileInfo(m_exe).isExecutable());
        QCOMPARE(fileBytes(m_backup), kOldBackup);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"tovalu", "tovalu.bak"}));
    }
#endif
};

QTEST_GUILESS_MAIN(TestUpdateInstall)
#include "test_update_install.moc"
