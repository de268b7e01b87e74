// The phone book apart from its window: pb.db's one GBK line, the checks of
// an entry added by hand and the reading of import files.

#include "phonebook/PhoneBookFile.h"
#include "phonebook/PhoneBookRules.h"

#include "net/GbkCodec.h"

#include "FullDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QStringEncoder>
#include <QTest>

using Entries = QList<PhoneEntry>;

// Every test reads and writes one pb.db inside a temporary directory that lasts as long as the
// test object, so each data row overwrites the previous row's file.
class TestPhoneBook : public QObject
{
    Q_OBJECT

private slots:
    void readFile_data();
    void readFile();
    void roundTrip_data();
    void roundTrip();
    void hundredEntriesRoundTrip();
    void fullDiskKeepsPreviousBook();
    void unwritableFolderFails();
    void addRefusal_data();
    void addRefusal();
    void cleaning();
    void importLines_data();
    void importLines();
    void importEncodings_data();
    void importEncodings();

private:
    // One fixed name, the same file the tests read back through PhoneBookFile.
    QString path() const { return m_dir.filePath(QStringLiteral("pb.db")); }
    // Gives empty bytes when the file cannot be opened, so a missing file and an empty one look
    // alike here.
    QByteArray fileBytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // QTemporaryDir removes the directory and its contents when it is destroyed.
    QTemporaryDir m_dir;
};

// Only the first line counts, decoded as GBK. Invalid GBK bytes come out as Gbk::decode renders
// them rather than being rejected. The line splits on blanks, and empty pieces are skipped, so
// runs of blanks make no entries. Each piece splits at its first slash into name and number:
// "a/1/x" keeps name a and number 1, "/" gives two empty fields, and a piece without a slash is a
// name with no number. A comma stays part of the name. The line may end in CRLF or not at all.
void TestPhoneBook::readFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Entries>("entries");

    QTest::newRow("empty line") << QByteArray("\r\n") << Entries{};
    QTest::newRow("two entries") << QByteArray("a/13800000000 b/010-62345678\r\n")
                                 << Entries{{"a", "13800000000"}, {"b", "010-62345678"}};
    QTest::newRow("GBK names") << Gbk::encode(QStringLiteral("张三/13912345678 李四/13012345678\r\n"))
                               << Entries{{"张三", "13912345678"}, {"李四", "13012345678"}};
    QTest::newRow("only the first line") << QByteArray("a/1\r\nb/2\r\n") << Entries{{"a", "1"}};
    QTest::newRow("no line end") << QByteArray("a/1") << Entries{{"a", "1"}};
    QTest::newRow("double blanks give no rows") << QByteArray("  a/1   b/2  ") << Entries{{"a", "1"}, {"b", "2"}};
    QTest::newRow("piece without slash") << QByteArray("a b/2") << Entries{{"a", ""}, {"b", "2"}};
    QTest::newRow("extra slashes") << QByteArray("a/1/x /2 /") << Entries{{"a", "1"}, {"", "2"}, {"", ""}};
    QTest::newRow("comma in a name") << QByteArray("a,b/13800000000") << Entries{{"a,b", "13800000000"}};
    QTest::newRow("invalid GBK") << QByteArray("\xff\xff/1") << Entries{{Gbk::decode("\xff\xff"), "1"}};
}

// The bytes are written directly, not through PhoneBookFile, so reading can be tried on any
// content.
void TestPhoneBook::readFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Entries, entries);
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QCOMPARE(PhoneBookFile::read(path()), entries);
}

// write() puts every entry as name/number, separated by single blanks, GBK-encoded and ended with
// CRLF. An empty book is just CRLF, and an entry without a number still gets its slash, as in "a/
// b/1".
void TestPhoneBook::roundTrip_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty book is an empty line") << Entries{} << QByteArray("\r\n");
    QTest::newRow("GBK names and a comma")
        << Entries{{"张三", "13912345678"}, {"王,五", "010-62345678"}}
        << Gbk::encode(QStringLiteral("张三/13912345678 王,五/010-62345678\r\n"));
    QTest::newRow("entry without number") << Entries{{"a", ""}, {"b", "1"}} << QByteArray("a/ b/1\r\n");
}

// Both sides are checked: the exact bytes on disk, and that read() gives back the same entries.
void TestPhoneBook::roundTrip()
{
    QFETCH(Entries, entries);
    QFETCH(QByteArray, bytes);
    QVERIFY(PhoneBookFile::write(path(), entries));
    QCOMPARE(fileBytes(), bytes);
    QCOMPARE(PhoneBookFile::read(path()), entries);
}

// A book at the limit, with numbers made of 138 followed by i padded to eight digits; i = 7 gives
// "13800000007". All entries sit on one line and must come back complete and in order.
void TestPhoneBook::hundredEntriesRoundTrip()
{
    Entries entries;
    for (int i = 0; i < PhoneBookRules::MaxEntries; ++i)
        entries.append({QStringLiteral("客户%1").arg(i), QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'))});
    QVERIFY(PhoneBookFile::write(path(), entries));
    QCOMPARE(PhoneBookFile::read(path()), entries);
}

// A write that fails must leave the earlier pb.db byte for byte, and must leave no other file in
// the folder, hidden ones included.
void TestPhoneBook::fullDiskKeepsPreviousBook()
{
    const Entries before{{"a", "13800000000"}};
    QVERIFY(PhoneBookFile::write(path(), before));
    const QByteArray beforeBytes = fileBytes();

    Entries large;
    for (int i = 0; i < PhoneBookRules::MaxEntries; ++i)
        large.append({QStringLiteral("客户名%1").arg(i), QStringLiteral("13800000000")});
    // The write is made inside whileDiskIsFull, and its result is passed back out.
    const bool written = whileDiskIsFull([&] { return PhoneBookFile::write(path(), large); });

    QVERIFY(!written);
    QCOMPARE(fileBytes(), beforeBytes);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"pb.db"});
}

void TestPhoneBook::unwritableFolderFails()
{
    QTemporaryDir dir;
    const QString inFolder = QDir(dir.path()).filePath(QStringLiteral("pb.db"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pb.db"))); // a folder in the file's place
    QVERIFY(!PhoneBookFile::write(inFolder, {{"a", "1"}}));
    // It exists and cannot be read: not an empty book, which would be written over it.
    QVERIFY(!PhoneBookFile::read(inFolder));
    // A file that does not exist reads as an empty book, not as a failure; only an existing but
    // unreadable path fails.
    QCOMPARE(PhoneBookFile::read(QDir(dir.path()).filePath(QStringLiteral("missing.db"))), Entries{});
}

// addRefusal returns the refusal message, or an empty string when the entry may be added. Names
// are counted in characters: eight allowed, nine refused. Numbers must be 11 to 13 characters of
// digits and dashes: 10 and 14 are refused, as are letters, a slash or dashes alone. The count is
// the current book size: 99 may add, 100 may not. The last row shows that the empty-field check
// comes before the limit.
void TestPhoneBook::addRefusal_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("mobile") << "张三" << "13800000000" << 0 << "";
    QTest::newRow("landline with area code") << "李四" << "010-62345678" << 0 << "";
    QTest::newRow("13 characters") << "a" << "0755-12345678" << 0 << "";
    QTest::newRow("8-character name") << "一二三四五六七八" << "13800000000" << 99 << "";
    QTest::newRow("empty name") << "" << "13800000000" << 0 << "客户名或手机号为空";
    QTest::newRow("empty number") << "a" << "" << 0 << "客户名或手机号为空";
    QTest::newRow("9-character name") << "一二三四五六七八九" << "13800000000" << 0 << "客户名过长";
    QTest::newRow("10 digits") << "a" << "1380000000" << 0 << "号码格式有误";
    QTest::newRow("14 characters") << "a" << "13800000000000" << 0 << "号码格式有误";
    QTest::newRow("only dashes") << "a" << "-----------" << 0 << "号码格式有误";
    QTest::newRow("letters") << "a" << "1380000000x" << 0 << "号码格式有误";
    QTest::newRow("slash") << "a" << "138/0000000" << 0 << "号码格式有误";
    QTest::newRow("101st entry") << "a" << "13800000000" << 100 << "本地号簿最多能存储100条记录";
    QTest::newRow("name checked before the limit") << "" << "13800000000" << 100 << "客户名或手机号为空";
}

void TestPhoneBook::addRefusal()
{
    QFETCH(QString, name);
    QFETCH(QString, number);
    QFETCH(int, count);
    QFETCH(QString, refusal);
    QCOMPARE(PhoneBookRules::addRefusal(name, number, count), refusal);
}

// cleanName drops blanks, slashes, CR and LF but keeps the comma. cleanNumber drops blanks and
// line ends but keeps a slash, which the format check in addRefusal then refuses.
void TestPhoneBook::cleaning()
{
    QCOMPARE(PhoneBookRules::cleanName(QStringLiteral(" 张/三\r\n,")), QStringLiteral("张三,"));
    QCOMPARE(PhoneBookRules::cleanNumber(QStringLiteral(" 138 0000\r\n0000/")), QStringLiteral("13800000000/"));
}

// Each line splits at its first blank, or at a comma if there is none, so "a,b 1" gives name
// "a,b". Outer blanks are trimmed and fields after the second are ignored. Lines with a long name,
// letters in the number or a double blank are skipped quietly, but number length is not checked. A
// line with no separator, or an empty line, stops the import with formatError set. Reaching the
// limit stops it without error. A BOM or valid UTF-8 means UTF-8; anything else is read as GBK.
// Slashes are removed from names.
void TestPhoneBook::importLines_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("count");
    QTest::addColumn<Entries>("taken");
    QTest::addColumn<bool>("formatError");

    QTest::newRow("blanks and commas") << Gbk::encode(QStringLiteral("张三 13800000000\r\n李四,010-62345678\r\n"))
                                       << 0 << Entries{{"张三", "13800000000"}, {"李四", "010-62345678"}} << false;
    QTest::newRow("line ends of any kind") << QByteArray("a 1\nb 2") << 0 << Entries{{"a", "1"}, {"b", "2"}}
                                           << false;
    QTest::newRow("outer blanks trimmed, more fields ignored")
        << QByteArray("  a 1 x y  \r\n") << 0 << Entries{{"a", "1"}} << false;
    QTest::newRow("blank wins over comma") << QByteArray("a,b 1\r\n") << 0 << Entries{{"a,b", "1"}} << false;
    QTest::newRow("long name, letters, double blank skipped")
        << QByteArray("abcdefghi 1\r\na 1x\r\nb  2\r\nc 3\r\n") << 0 << Entries{{"c", "3"}} << false;
    QTest::newRow("number length not checked") << QByteArray("a 1-2\r\n") << 0 << Entries{{"a", "1-2"}} << false;
    QTest::newRow("stops at a line without separator")
        << QByteArray("a 1\r\nbad\r\nb 2\r\n") << 0 << Entries{{"a", "1"}} << true;
    QTest::newRow("an empty line stops too") << QByteArray("a 1\r\n\r\nb 2\r\n") << 0 << Entries{{"a", "1"}} << true;
    QTest::newRow("stops at the limit") << QByteArray("a 1\r\nb 2\r\nbad\r\n") << 98
                                        << Entries{{"a", "1"}, {"b", "2"}} << false;
    QTest::newRow("full book takes nothing") << QByteArray("a 1\r\n") << 100 << Entries{} << false;
    // The book's own separators would split the entry when pb.db is read back.
    // Files saved as UTF-8 read as UTF-8; anything else as GBK.
    QTest::newRow("UTF-8 with its byte-order mark")
        << QByteArray("\xEF\xBB\xBF") + QStringLiteral("张三 13800000000\r\n").toUtf8() << 0
        << Entries{{"张三", "13800000000"}} << false;
    QTest::newRow("UTF-8 without a mark") << QStringLiteral("王小明,13900000000\n李四 1\n").toUtf8() << 0
                                          << Entries{{"王小明", "13900000000"}, {"李四", "1"}} << false;
    QTest::newRow("GBK that is no UTF-8") << Gbk::encode(QStringLiteral("王小明,13900000000\r\n")) << 0
                                          << Entries{{"王小明", "13900000000"}} << false;
    QTest::newRow("slash dropped from a name") << QByteArray("a/b,1\r\n/c/,2\r\n") << 0
                                               << Entries{{"ab", "1"}, {"c", "2"}} << false;
}

void TestPhoneBook::importLines()
{
    QFETCH(QByteArray, file);
    QFETCH(int, count);
    QFETCH(Entries, taken);
    QFETCH(bool, formatError);

    // count is the number of entries already in the book, which caps how many lines can be taken:
    // at 98 only two more are taken.
    const auto import = PhoneBookRules::importLines(file, count);
    QCOMPARE(import.taken, taken);
    QCOMPARE(import.formatError, formatError);
    // Whatever came in reads back from pb.db as it went in.
    QVERIFY(PhoneBookFile::write(path(), import.taken));
    QCOMPARE(PhoneBookFile::read(path()), import.taken);
}

// Each UTF-16 file starts with its byte-order mark. A few bytes that are not valid UTF-8 do not
// turn a UTF-8 file into GBK. The bad line is skipped and named by its 1-based line number, and
// every other line is still taken.
void TestPhoneBook::importEncodings_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Entries>("taken");
    QTest::addColumn<QList<int>>("unreadable");

    const QString book = QStringLiteral("张三 13800000000\r\n李四,13900000000\r\n");
    const Entries both{{"张三", "13800000000"}, {"李四", "13900000000"}};
    // WriteBom makes the encoder put the byte-order mark before the text.
    const auto utf16 = [](const QString &text, QStringConverter::Encoding encoding) {
        return QByteArray(QStringEncoder(encoding, QStringEncoder::Flag::WriteBom).encode(text));
    };
    QTest::newRow("UTF-16 little endian (Notepad's Unicode)") << utf16(book, QStringConverter::Utf16LE) << both
                                                             << QList<int>();
    QTest::newRow("UTF-16 big endian") << utf16(book, QStringConverter::Utf16BE) << both << QList<int>();
    QTest::newRow("UTF-8 with a stray byte")
        << QStringLiteral("张三 13800000000\n").toUtf8() + "\xE6\x9D 13700000000\n"
               + QStringLiteral("李四,13900000000\n").toUtf8()
        << both << QList<int>{2};
    QTest::newRow("UTF-8 with its mark and a stray byte")
        << QByteArray("\xEF\xBB\xBF") + "a\xFF 1\n" + QStringLiteral("张三 13800000000\n").toUtf8()
        << Entries{{"张三", "13800000000"}} << QList<int>{1};
    QTest::newRow("GBK stays GBK") << Gbk::encode(book) << both << QList<int>();
}

// Files as Windows editors save them: every readable line comes in, and the
// lines that could not be read are named.
void TestPhoneBook::importEncodings()
{
    QFETCH(QByteArray, file);
    QFETCH(Entries, taken);
    QFETCH(QList<int>, unreadable);

    // Starting from an empty book, so the limit never stops these files and formatError must stay
    // false.
    const auto import = PhoneBookRules::importLines(file, 0);
    QCOMPARE(import.taken, taken);
    QCOMPARE(import.unreadableLines, unreadable);
    QVERIFY(!import.formatError);
}

// Runs with a QCoreApplication; nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestPhoneBook)
#include "test_phonebook.moc"
