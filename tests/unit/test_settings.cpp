/*
 * Tests Settings reading an INI file as the rows describe: names ignore case, blanks are trimmed,
 * quotes are removed, the first duplicate wins and values are GBK. It also covers toInt16
 * conversion and loading the flag fields. Writes must change only the written key's line, keeping
 * other sections, stray bytes and line ends. A write refused by folder permissions, a full disk,
 * an unreadable file or a folder standing in the file's place must return false and leave the old
 * file intact. Before each test, init gives a fresh temporary folder, and writeFile puts raw bytes
 * at config.ini in it.
 */
#include "core/Settings.h"
#include "net/GbkCodec.h"

#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>
#include <QTest>

#include "FullDisk.h"

#include <sys/wait.h>
#include <unistd.h>

class TestSettings : public QObject
{
    Q_OBJECT

private:
    // The bytes are written as given, replacing any earlier file, and the path is returned without
    // checking that the write succeeded.
    QString writeFile(const QByteArray &bytes)
    {
        const QString path = m_dir->filePath(QStringLiteral("config.ini"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return path;
    }

    // Permission bits do not stop root, so a root run forks a child that drops to the ids the code
    // names nobody and writes there. Child exit 0 means written, 1 refused, and 2 failed to drop
    // ids, which the parent also counts as not written.
    static bool writeAsOrdinaryUser(const QString &path, const QString &value)
    {
        if (geteuid() != 0)
            return Settings(path).WriteIni(IniKey::LoginName, value);
        const pid_t child = fork();
        if (child == 0) {
            const uid_t nobody = 65534;
            // The group goes first because after setuid the process can no longer change its
            // group.
            if (setgid(nobody) != 0 || setuid(nobody) != 0)
                _exit(2);
            // _exit skips the exit handlers the child inherits from the test process.
            _exit(Settings(path).WriteIni(IniKey::LoginName, value) ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    // Reading a missing file gives an empty string, nullopt and false. loadFlags leaves the flags
    // at 0, and none of these calls creates the file.
    void freshInstallReadsEmptyAndFlagsStayOff()
    {
        Settings settings(m_dir->filePath(QStringLiteral("config.ini")));
        QCOMPARE(settings.ReadIni(IniKey::LoginName), QString());
        QCOMPARE(settings.ReadIniInt(IniKey::AutoLogin), std::nullopt);
        QVERIFY(!settings.ReadIniFlag(IniKey::AutoLogin));
        settings.loadFlags();
        QCOMPARE(settings.HidePrice, qint16(0));
        QCOMPARE(settings.IEForce, qint16(0));
        QVERIFY(!QFile::exists(settings.path()));
    }

    void readsAsThePrivateProfileReaderDoes_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain") << QByteArray("[Setting]\r\nLoginName=demo\r\n") << "LoginName" << "demo";
        QTest::newRow("blanks trimmed") << QByteArray("[Setting]\r\nLoginName =  demo \t\r\n") << "LoginName" << "demo";
        QTest::newRow("inner blanks kept") << QByteArray("[Setting]\r\nShopName=A B  C\r\n") << "ShopName" << "A B  C";
        QTest::newRow("names ignore case") << QByteArray("[setting]\r\nloginname=demo\r\n") << "LoginName" << "demo";
        QTest::newRow("quotes removed") << QByteArray("[Setting]\r\nShopName=\"my shop\"\r\n") << "ShopName" << "my shop";
        QTest::newRow("first of two wins") << QByteArray("[Setting]\r\nServer=1\r\nServer=0\r\n") << "Server" << "1";
        QTest::newRow("other section ignored") << QByteArray("[Other]\r\nServer=1\r\n[Setting]\r\n") << "Server" << "";
        QTest::newRow("missing key") << QByteArray("[Setting]\r\nA=1\r\n") << "Server" << "";
        QTest::newRow("empty value") << QByteArray("[Setting]\r\nPassWord=\r\n") << "PassWord" << "";
        QTest::newRow("value with equals") << QByteArray("[Setting]\r\nShopName=a=b\r\n") << "ShopName" << "a=b";
        QTest::newRow("LF only") << QByteArray("[Setting]\nLoginName=demo\n") << "LoginName" << "demo";
        QTest::newRow("no final newline") << QByteArray("[Setting]\r\nLoginName=demo") << "LoginName" << "demo";
        // The explicit length 26 keeps the NUL and "mo" but stops before the CR LF, so the row
        // also has no final line end.
        QTest::newRow("NUL removed") << QByteArray("[Setting]\r\nLoginName=de\0mo\r\n", 26) << "LoginName" << "demo";
        QTest::newRow("GBK value") << (QByteArray("[Setting]\r\nShopName=") + Gbk::encode(QStringLiteral("中国移动充值点")) + "\r\n")
                                   << "ShopName" << QStringLiteral("中国移动充值点");
    }

    void readsAsThePrivateProfileReaderDoes()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        Settings settings(writeFile(file));
        QCOMPARE(settings.ReadIni(key), expected);
    }

    void numericKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // -99999: no value

        QTest::newRow("one") << "1" << 1;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("minus one") << "-1" << -1;
        QTest::newRow("seven") << "7" << 7;
        // A value exactly halfway rounds to the even neighbour: 2.5 gives 2.
        QTest::newRow("rounded half to even") << "2.5" << 2;
        QTest::newRow("empty") << "" << -99999;
        QTest::newRow("text") << "yes" << -99999;
        // 40000 is above qint16's 32767, so it has no value.
        QTest::newRow("out of range") << "40000" << -99999;
    }

    void numericKeys()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        const auto value = toInt16(text);
        if (expected == -99999)
            QCOMPARE(value, std::nullopt);
        else
            QCOMPARE(value, std::optional<qint16>(qint16(expected)));
    }

    // The ShowPrice key loads into HidePrice. " 1 " converts after trimming. A key that is absent
    // or not a number leaves its field untouched, as PlaySound set to 5 and SePriceAdd show.
    void flagsLoadOnlyWhatConverts()
    {
        Settings settings(writeFile("[Setting]\r\nShowPrice=1\r\nPlaySound=abc\r\nIEForce= 1 \r\nBigNum=0\r\n"));
        settings.PlaySound = 5; // not a number: keeps its value
        settings.loadFlags();
        QCOMPARE(settings.HidePrice, qint16(1));
        QCOMPARE(settings.PlaySound, qint16(5));
        QCOMPARE(settings.IEForce, qint16(1));
        QCOMPARE(settings.BigNum, qint16(0));
        QCOMPARE(settings.SePriceAdd, qint16(0));
    }

    // The first write creates the file, holding only the [Setting] header and the key, with CR LF
    // line ends.
    void writeCreatesFileAndSection()
    {
        Settings settings(m_dir->filePath(QStringLiteral("config.ini")));
        QVERIFY(settings.WriteIni(IniKey::LoginName, QStringLiteral("demo")));
        QCOMPARE(fileBytes(settings.path()), QByteArray("[Setting]\r\nLoginName=demo\r\n"));
        QVERIFY(settings.WriteIni(IniKey::SavePass, QStringLiteral("1")));
        QCOMPARE(settings.ReadIni(IniKey::SavePass), QStringLiteral("1"));
        QCOMPARE(settings.ReadIni(IniKey::LoginName), QStringLiteral("demo"));
    }

    // Several things hold at once. The existing "loginname = old" is rewritten in place with the
    // canonical name and no blanks. The new AutoLogin goes at the end of [Setting], before its
    // blank line. The comment, [Other]'s LoginName and [Tail] stay as they were.
    void writeKeepsEverythingElse()
    {
        const QByteArray before = "; shop terminal\r\n[Other]\r\nLoginName=keep\r\n\r\n"
                                  "[Setting]\r\nloginname = old\r\nServer=1\r\n\r\n[Tail]\r\nX=1\r\n";
        Settings settings(writeFile(before));
        settings.WriteIni(IniKey::LoginName, QStringLiteral("new"));
        settings.WriteIni(IniKey::AutoLogin, QStringLiteral("1"));
        QCOMPARE(fileBytes(settings.path()),
                 QByteArray("; shop terminal\r\n[Other]\r\nLoginName=keep\r\n\r\n"
                            "[Setting]\r\nLoginName=new\r\nServer=1\r\nAutoLogin=1\r\n\r\n[Tail]\r\nX=1\r\n"));
    }

    // Only the written key's line changes: bytes that are not GBK, other line
    // ends and a last line without one stay as they were.
    void writeChangesOnlyItsLine_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("bytes that are not GBK")
            << QByteArray("[Setting]\r\nShopName=\xff\xfe\x80shop\xa1\r\nLoginName=old\r\nSucSound=C:\\\xff.wav\r\n")
            << QByteArray("[Setting]\r\nShopName=\xff\xfe\x80shop\xa1\r\nLoginName=new\r\nSucSound=C:\\\xff.wav\r\n");
        QTest::newRow("LF and CR line ends")
            << QByteArray("; \xfe\n[Setting]\nLoginName=old\rServer=1\n")
            << QByteArray("; \xfe\n[Setting]\nLoginName=new\rServer=1\n");
        // A last line without a line end gets CR LF before the new key is added.
        QTest::newRow("last line without a line end")
            << QByteArray("[Setting]\r\nServer=1")
            << QByteArray("[Setting]\r\nServer=1\r\nLoginName=new\r\n");
        // A missing section is appended after a blank line.
        QTest::newRow("new section after bytes that are not GBK")
            << QByteArray("[Other]\r\nX=\xff\r\n")
            << QByteArray("[Other]\r\nX=\xff\r\n\r\n[Setting]\r\nLoginName=new\r\n");
    }
    void writeChangesOnlyItsLine()
    {
        QFETCH(QByteArray, before);
        Settings settings(writeFile(before));
        QVERIFY(settings.WriteIni(IniKey::LoginName, QStringLiteral("new")));
        QTEST(fileBytes(settings.path()), "after");
    }

    // The value is stored as its GBK bytes and reads back as the same text.
    void writeStoresGbk()
    {
        Settings settings(m_dir->filePath(QStringLiteral("config.ini")));
        settings.WriteIni(IniKey::ShopContact, QStringLiteral("电话：12345"));
        QVERIFY(fileBytes(settings.path()).contains(Gbk::encode(QStringLiteral("电话：12345"))));
        QCOMPARE(settings.ReadIni(IniKey::ShopContact), QStringLiteral("电话：12345"));
    }

    // The folder is left with only read and search rights while the file stays writable by its
    // owner, so the write is refused at the folder.
    void readOnlyFolderIgnoresWrite()
    {
        const QString path = writeFile("[Setting]\r\nLoginName=demo\r\n");
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                 | QFileDevice::ReadOther | QFileDevice::ExeOther);
        // Root writes into any folder, so the write is tried as an ordinary user.
        const bool written = writeAsOrdinaryUser(path, QStringLiteral("other"));
        // Write rights are restored before any check, because a failed QVERIFY returns at once and
        // would leave a folder QTemporaryDir cannot remove.
        QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(!written);
        QCOMPARE(Settings(path).ReadIni(IniKey::LoginName), QStringLiteral("demo"));
    }

    void fullDiskKeepsPreviousFile()
    {
        const QByteArray before = "[Setting]\r\nLoginName=demo\r\n";
        const QString path = writeFile(before);
        Settings settings(path);

        // The 4096-character value makes the write need disk space.
        const bool written = whileDiskIsFull([&] { return settings.WriteIni(IniKey::ShopContact, QString(4096, u'x')); });

        QVERIFY(!written);
        QCOMPARE(fileBytes(path), before);
        // Listing hidden files too makes sure no leftover file from the failed write remains
        // beside config.ini.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"config.ini"});
    }

    // The ordinary user can write the file and the folder but cannot read the file. Replacing it
    // would therefore lose the other keys, and the write must fail with the file unchanged.
    void unreadableFileIsNotReplaced()
    {
        const QByteArray before = "[Setting]\r\nLoginName=demo\r\nPassWord=0123456789abcdef\r\nServer=1\r\n";
        const QString path = writeFile(before);
        // Anyone may write the file and in its folder, nobody may read the file.
        QFile::setPermissions(path, QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther);
        QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                 | QFileDevice::ReadOther | QFileDevice::WriteOther
                                                 | QFileDevice::ExeOther);
        const bool written = writeAsOrdinaryUser(path, QStringLiteral("other"));
        // Owner read is restored so fileBytes can compare the contents.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(!written);
        QCOMPARE(fileBytes(path), before);
    }

    // A folder at the config path reads as an empty file, and writes to it fail.
    void unreadableFileBehavesAsEmpty()
    {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("config.ini"))); // a folder in its place
        Settings settings(m_dir->filePath(QStringLiteral("config.ini")));
        QCOMPARE(settings.ReadIni(IniKey::LoginName), QString());
        QVERIFY(!settings.WriteIni(IniKey::LoginName, QStringLiteral("demo")));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
