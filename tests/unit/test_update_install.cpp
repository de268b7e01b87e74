/*
 * Checks how a downloaded client update is judged and installed. UpdatePackage accepts bytes only
 * when they start with this platform's executable header and carry a signature made with the test
 * key for the offered version, 168, and the signing script's output must pass that same check.
 * ExecutableReplacement derives the backup name and swaps in the new client while keeping the old
 * one as the backup. init gives each test a fresh temporary folder holding an old client, and on
 * Unix a write that fails for lack of space must leave the old client, its backup and the folder's
 * file list unchanged.
 */
#include "update/ExecutableReplacement.h"
#include "update/UpdatePackage.h"

#include "UpdateSigning.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include "FullDisk.h"
#endif

namespace {

#ifdef Q_OS_WIN
// Each build's own executable starts with its platform's header and the foreign one with the
// other's, so the other-platform row always carries a header this build does not run.
const QByteArray kOwnExecutable = QByteArrayLiteral("MZ\x90\x00 new client");
const QByteArray kForeignExecutable = QByteArrayLiteral("\x7f" "ELF new client");
#else
const QByteArray kOwnExecutable = QByteArrayLiteral("\x7f" "ELF new client");
const QByteArray kForeignExecutable = QByteArrayLiteral("MZ\x90\x00 new client");
#endif
// Old files are written straight to disk and are never checked, so only their contents need to
// differ.
const QByteArray kOldExecutable = QByteArrayLiteral("\x7f" "ELF old client");
const QByteArray kOldBackup = QByteArrayLiteral("\x7f" "ELF older client");

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives empty bytes, which match none of the contents here.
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
    // Dropping them lets the result equal kExecutable whichever user runs the test.
    return permissions & ~QFile::Permissions(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

// The signature that updates carried before they named their version.
QString bytesOnlySignature(const QByteArray &bytes)
{
    // The raw bytes are signed with the test key and nothing else.
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-rawin"), QStringLiteral("-inkey"),
                   QStringLiteral(TOVALU_SOURCE_DIR "/tests/keys/update-test.pem")});
    openssl.write(bytes);
    openssl.closeWriteChannel();
    openssl.waitForFinished();
    return QString::fromLatin1(openssl.readAllStandardOutput().toBase64());
}

// Read, write and run for the owner, read and run for the group, nothing for others.
const QFile::Permissions kExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
    | QFile::ReadGroup | QFile::ExeGroup;

} // namespace

class TestUpdateInstall : public QObject
{
    Q_OBJECT

private:
    // init replaces the folder before each test, which deletes the previous one with its files.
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
        const QByteArray errorPage = "<html><body>500 Internal Server Error</body></html>";
        QByteArray tampered = kOwnExecutable;
        // The last byte differs from what was signed.
        tampered[tampered.size() - 1] = '!';
        const auto signedAs = [](qint64 version, const QByteArray &bytes) {
            return UpdateSigning::signWithTestKey(version, bytes);
        };

        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("signed executable") << kOwnExecutable << signedAs(168, kOwnExecutable) << true;
        QTest::newRow("empty download") << QByteArray() << signedAs(168, QByteArray()) << false;
        QTest::newRow("signed error page") << errorPage << signedAs(168, errorPage) << false;
        QTest::newRow("other platform's executable")
            << kForeignExecutable << signedAs(168, kForeignExecutable) << false;
        QTest::newRow("unsigned") << kOwnExecutable << QString() << false;
        QTest::newRow("signed by another key")
            << kOwnExecutable << UpdateSigning::signWithOtherKey(168, kOwnExecutable) << false;
        QTest::newRow("changed after signing") << tampered << signedAs(168, kOwnExecutable) << false;
        QTest::newRow("signed as an older version") << kOwnExecutable << signedAs(167, kOwnExecutable) << false;
        // 1680 is refused as well, so a version whose digits merely begin with 168 doesn't match.
        QTest::newRow("signed as a newer version") << kOwnExecutable << signedAs(1680, kOwnExecutable) << false;
        QTest::newRow("signature of the bytes alone") << kOwnExecutable << bytesOnlySignature(kOwnExecutable) << false;
        // The first 40 characters of a valid signature.
        QTest::newRow("signature cut short")
            << kOwnExecutable << signedAs(168, kOwnExecutable).left(40) << false;
        QTest::newRow("signature not base64") << kOwnExecutable << QStringLiteral("签名!") << false;
    }
    // Offered as version 168.
    void acceptsOnlySignedExecutablesOfThisPlatform()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, signature);
        // Acceptance needs both the platform header and a signature for version 168.
        QTEST(UpdatePackage::isPlatformExecutable(bytes) && UpdatePackage::isSigned(168, bytes, signature),
              "accepted");
    }

    // The signing tool's output is what the client checks.
    void signingTool()
    {
        const QString file = m_dir->filePath(QStringLiteral("new"));
        writeFile(file, kOwnExecutable, kExecutable);
        QProcess tool;
        tool.start(QStringLiteral(TOVALU_SOURCE_DIR "/scripts/sign-update"),
                   {QStringLiteral(TOVALU_SOURCE_DIR "/tests/keys/update-test.pem"), QStringLiteral("168"), file});
        QVERIFY(tool.waitForFinished());
        QCOMPARE(tool.exitCode(), 0);
        const QString signature = QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
        QVERIFY(UpdatePackage::isSigned(168, kOwnExecutable, signature));
        // The same signature fails for version 169, so it is bound to the version given to the
        // tool.
        QVERIFY(!UpdatePackage::isSigned(169, kOwnExecutable, signature));

        // The version is a whole number as the client writes it.
        for (const QString &version : {QStringLiteral("0168"), QStringLiteral("1.6.8"), QString()}) {
            tool.start(QStringLiteral(TOVALU_SOURCE_DIR "/scripts/sign-update"),
                       {QStringLiteral(TOVALU_SOURCE_DIR "/tests/keys/update-test.pem"), version, file});
            QVERIFY(tool.waitForFinished());
            QVERIFY2(tool.exitCode() != 0, qPrintable(version));
        }
    }

    void backupPath_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("backup");
        QTest::newRow("linux") << "/opt/tovalu/tovalu" << "/opt/tovalu/tovalu.bak";
        QTest::newRow("windows") << "C:/Tovalu/tovalu.exe" << "C:/Tovalu/tovalu.bak";
        // The .EXE suffix is dropped whatever its case, while the name keeps its own case.
        QTest::newRow("capital suffix") << "C:/Tovalu/Tovalu.EXE" << "C:/Tovalu/Tovalu.bak";
        // Without an .exe suffix .bak is appended, so the dot in tovalu-1.6 is not taken for a
        // suffix.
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
        // The new client keeps the old one's owner and group permissions.
        QCOMPARE(ownerGroupOther(QFile::permissions(m_exe)), kExecutable);
        // Only the client and its backup remain: no temporary file is left behind.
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
        // An existing older backup must survive the failed attempt.
        writeFile(m_backup, kOldBackup, kExecutable);
        QByteArray bytes = kOwnExecutable;
        bytes.append(QByteArray(size, 'x'));

        const bool replaced = whileDiskIsFull([&] { return ExecutableReplacement::replace(m_exe, bytes); });

        QVERIFY(!replaced);
        QCOMPARE(fileBytes(m_exe), kOldExecutable);
        // The old client still carries its run permission.
        QVERIFY(QFileInfo(m_exe).isExecutable());
        QCOMPARE(fileBytes(m_backup), kOldBackup);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"tovalu", "tovalu.bak"}));
    }
#endif
};

QTEST_GUILESS_MAIN(TestUpdateInstall)
#include "test_update_install.moc"
