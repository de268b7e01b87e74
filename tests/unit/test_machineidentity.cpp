/*
 * Tests how the client derives its machine and USB key identities. Md5ShortForm and
 * ataSerialNumber are checked on fixed inputs. HardwareAddress is fed by FakeSources, whose disk
 * readings and adapters show the order in which a disk serial or a network address is picked.
 * VardoKeyId is checked first with FakeKey, which also records the find code it was asked with,
 * and then with UsbKeyLibrary loading a private copy of libNT88.so that reads a key file next to
 * it. A last case checks that SystemMachineSources flags the real "lo" adapter as loopback.
 */
#include "account/MachineIdentity.h"
#include "account/Md5.h"
#include "core/Settings.h"
#include "platform/AtaIdentify.h"
#include "platform/MachineSources.h"
#include "platform/UsbKey.h"
#include "platform/UsbKeyFindCode.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using DiskReading = MachineSources::DiskReading;
using NetworkAdapter = MachineSources::NetworkAdapter;

// Lets std::optional<QByteArray> be used as a QTest data column and read back with QFETCH.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {
// A 32-character key id, the length the buffer tests treat as full.
const QString kDemoKeyId = QStringLiteral("TOVALU-DEMO-KEY-0000000000000001");

// Replaces the platform's disk and adapter readings with the lists set by each row.
class FakeSources final : public MachineSources
{
public:
    QList<DiskReading> disks; // by drive number; drives beyond the list give nothing
    QList<NetworkAdapter> adapterList;

    DiskReading disk(int drive) const override
    {
        return drive < disks.size() ? disks.at(drive) : DiskReading{};
    }
    QList<NetworkAdapter> adapters() const override { return adapterList; }
};

// Returns a fixed buffer in place of a real key and records the find code it was asked with.
class FakeKey final : public UsbKey
{
public:
    std::optional<QByteArray> buffer;
    // mutable because readHardwareId is const yet must record its argument.
    mutable QByteArray askedFindCode;

    std::optional<QByteArray> readHardwareId(const QByteArray &findCode) const override
    {
        askedFindCode = findCode;
        return buffer;
    }
};

DiskReading serial(const QString &text)
{
    // A reading that carries a serial, with the second field set to true.
    return DiskReading{text, true};
}

const DiskReading kNoSerial{};
// The second field false is what stops the disk scan in the "identify unsupported" row; kNoSerial,
// by contrast, lets the scan move on to the next drive.
const DiskReading kIdentifyUnsupported{QString(), false};

NetworkAdapter adapter(const QString &name, const char *hex, bool loopback = false)
{
    return NetworkAdapter{name, QByteArray::fromHex(hex), loopback};
}

const NetworkAdapter kLoopback = adapter(QStringLiteral("lo"), "000000000000", true);
const NetworkAdapter kEthernet = adapter(QStringLiteral("eth0"), "001a2b3c4d5e");
// MD5 short form of "00-1A-2B-3C-4D-5E", upper-cased.
const QString kEthernetId = QStringLiteral("3B6EC293A0013A94");

// 512 bytes of identify data with the 20-byte serial field at byte 20.
QByteArray identifyData(const QByteArray &serialField)
{
    // 20 filler bytes, the 20-byte serial field at bytes 20–39, then filler up to 512 bytes.
    return QByteArray(20, 'x') + serialField + QByteArray(512 - 40, 'y');
}
} // namespace

class TestMachineIdentity : public QObject
{
    Q_OBJECT

private slots:
    void md5ShortForm_data();
    void md5ShortForm();

    void ataSerialNumber_data();
    void ataSerialNumber();

    void hardwareAddress_data();
    void hardwareAddress();

    void vardoKeyIdReadsTheBuffer_data();
    void vardoKeyIdReadsTheBuffer();
    void vardoKeyIdAsksWithTheFindCode_data();
    void vardoKeyIdAsksWithTheFindCode();

    void simulatedKey_data();
    void simulatedKey();
    void simulatedKeyIsReadAfreshAtEveryCall();

    void systemAdaptersMarkLoopback();

private:
    QTemporaryDir m_dir;
};

void TestMachineIdentity::md5ShortForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Expected values from an independent MD5 over the GBK bytes.
    QTest::newRow("abc") << "abc" << "3cd24fb0d6963f7d";
    QTest::newRow("empty") << "" << "8f00b204e9800998";
    QTest::newRow("digits") << "123456" << "49ba59abbe56e057";
    QTest::newRow("chinese") << QStringLiteral("充值") << "3c5da451b2c22b3e";
    QTest::newRow("chinese and digits") << QStringLiteral("话费充值123") << "129d1c186c9796f6";
}

void TestMachineIdentity::md5ShortForm()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Md5ShortForm(text), expected);
}

void TestMachineIdentity::ataSerialNumber_data()
{
    QTest::addColumn<QByteArray>("identify");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("expected");

    // The enum is passed through the data column as int and cast back in ataSerialNumber.
    const int swapped = int(AtaTextOrder::SwappedWords);
    const int reading = int(AtaTextOrder::Reading);

    // "  WD-WCAV12345678   " as the drive sends it, two bytes of each word swapped.
    QTest::newRow("swapped words, blanks trimmed")
        << identifyData(QByteArray("  DWW-AC1V325476 8  ", 20)) << swapped << "WD-WCAV12345678";
    QTest::newRow("reading order")
        << identifyData(QByteArray("      S3Z9NB0K123456", 20)) << reading << "S3Z9NB0K123456";
    QTest::newRow("reading order ends at NUL")
        << identifyData(QByteArray("S3Z9NB0K\0garbage1234", 20)) << reading << "S3Z9NB0K";
    // The NUL is looked for after swapping: sent as "BAC\0", read as "AB\0C".
    QTest::newRow("swapped words end at NUL")
        << identifyData(QByteArray("BAC\0zzzzzzzzzzzzzzzz", 20)) << swapped << "AB";
    QTest::newRow("blank serial") << identifyData(QByteArray(20, ' ')) << swapped << "";
    // 39 bytes stop one short of the serial field's end, so no serial is read.
    QTest::newRow("data too short") << QByteArray(39, 'A') << reading << "";
}

void TestMachineIdentity::ataSerialNumber()
{
    QFETCH(QByteArray, identify);
    QFETCH(int, order);
    QFETCH(QString, expected);
    QCOMPARE(::ataSerialNumber(identify, AtaTextOrder(order)), expected);
}

void TestMachineIdentity::hardwareAddress_data()
{
    QTest::addColumn<QList<DiskReading>>("disks");
    QTest::addColumn<QList<NetworkAdapter>>("adapters");
    QTest::addColumn<QString>("expected");

    const QList<NetworkAdapter> lanOnly{kEthernet};
    const QList<NetworkAdapter> typicalLinux{
        kLoopback, adapter(QStringLiteral("tun0"), ""),
        adapter(QStringLiteral("dummy0"), "000000000000"), kEthernet,
        adapter(QStringLiteral("wlan0"), "aabbccddeeff")};

    // A disk serial wins over any adapter; "abc" gives the short form in the md5 rows,
    // "3cd24fb0d6963f7d", upper-cased.
    QTest::newRow("serial on drive 0")
        << QList<DiskReading>{serial("abc")} << lanOnly << "3CD24FB0D6963F7D";
    // Drives are asked in order, and the first serial found wins, so drive 2 is used ahead of
    // drive 3.
    QTest::newRow("empty drive 0, serial on drive 2")
        << QList<DiskReading>{kNoSerial, kNoSerial, serial("WD-WCAV12345678"), serial("abc")}
        << lanOnly << "E7AE28203C212330";
    QTest::newRow("serial on the last drive asked")
        << QList<DiskReading>{kNoSerial, kNoSerial, kNoSerial, serial("abc")} << lanOnly
        << "3CD24FB0D6963F7D";
    // Only drives 0 to 3 are asked; a serial on drive 4 is never read, so the adapter is used.
    QTest::newRow("no drive beyond the fourth")
        << QList<DiskReading>{kNoSerial, kNoSerial, kNoSerial, kNoSerial, serial("abc")} << lanOnly
        << kEthernetId;
    // Drive 1 reports identify as unsupported, which ends the scan before drive 2's serial, so the
    // adapter is used.
    QTest::newRow("identify unsupported stops the disk scan")
        << QList<DiskReading>{kNoSerial, kIdentifyUnsupported, serial("abc")} << lanOnly
        << kEthernetId;
    // With no disk serial, the adapters are taken in order: loopback, an empty address and dummy0
    // are passed over, and eth0 wins ahead of wlan0.
    QTest::newRow("no serial: first adapter with a real address")
        << QList<DiskReading>{} << typicalLinux << kEthernetId;
    QTest::newRow("short address padded with zeros")
        << QList<DiskReading>{} << QList<NetworkAdapter>{adapter("arc0", "abcdef")}
        << "50A9AE79E362EC86"; // AB-CD-EF-00-00-00
    // Only the first six bytes count, which are eth0's address, so the id matches kEthernetId.
    QTest::newRow("long address cut to six bytes")
        << QList<DiskReading>{} << QList<NetworkAdapter>{adapter("fw0", "001a2b3c4d5e7788")}
        << kEthernetId;
    // With only loopback or no adapter at all, the identity is empty.
    QTest::newRow("loopback only") << QList<DiskReading>{} << QList<NetworkAdapter>{kLoopback}
                                   << "";
    QTest::newRow("nothing at all") << QList<DiskReading>{} << QList<NetworkAdapter>{} << "";
}

void TestMachineIdentity::hardwareAddress()
{
    QFETCH(QList<DiskReading>, disks);
    QFETCH(QList<NetworkAdapter>, adapters);
    QFETCH(QString, expected);

    FakeSources sources;
    sources.disks = disks;
    sources.adapterList = adapters;
    QCOMPARE(HardwareAddress(sources), expected);
}

void TestMachineIdentity::vardoKeyIdReadsTheBuffer_data()
{
    QTest::addColumn<std::optional<QByteArray>>("buffer");
    QTest::addColumn<QString>("expected");

    const QByteArray demo = kDemoKeyId.toLatin1();
    QTest::newRow("no key") << std::optional<QByteArray>() << "";
    // The id is read up to the first NUL and is at most 32 characters, so an unterminated buffer
    // is cut and a short id comes back without padding; the bytes are read as GBK.
    QTest::newRow("32 characters and NUL") << std::optional(demo + '\0') << kDemoKeyId;
    QTest::newRow("shorter id is not padded")
        << std::optional(QByteArray("SHORTID").leftJustified(33, '\0')) << "SHORTID";
    QTest::newRow("unterminated buffer cut to 32")
        << std::optional(demo + 'X') << kDemoKeyId;
    QTest::newRow("GBK text") << std::optional(QByteArray("\xd4\xbf\xb3\xd7-01\0", 8))
                              << QStringLiteral("钥匙-01");
}

void TestMachineIdentity::vardoKeyIdReadsTheBuffer()
{
    QFETCH(std::optional<QByteArray>, buffer);
    QFETCH(QString, expected);

    FakeKey key;
    key.buffer = buffer;
    // The settings file does not exist, so the key is asked with the default find code.
    const Settings settings(m_dir.filePath(QStringLiteral("absent.ini")));
    QCOMPARE(VardoKeyId(key, settings), expected);
}

void TestMachineIdentity::vardoKeyIdAsksWithTheFindCode_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QByteArray>("expected");

    // An empty or blank setting falls back to DefaultVardoFindCode; any other value is passed to
    // the key as it stands.
    QTest::newRow("compiled-in code") << "" << QByteArray(DefaultVardoFindCode);
    QTest::newRow("blank setting") << "   " << QByteArray(DefaultVardoFindCode);
    QTest::newRow("configured code") << "0123456789ABCDEF" << QByteArray("0123456789ABCDEF");
}

void TestMachineIdentity::vardoKeyIdAsksWithTheFindCode()
{
    QFETCH(QString, configured);
    QFETCH(QByteArray, expected);

    const Settings settings(m_dir.filePath(QStringLiteral("findcode.ini")));
    QVERIFY(settings.WriteIni(IniKey::VardoFindCode, configured));
    FakeKey key;
    key.buffer = kDemoKeyId.toLatin1();
    QCOMPARE(VardoKeyId(key, settings), kDemoKeyId);
    QCOMPARE(key.askedFindCode, expected);
}

void TestMachineIdentity::simulatedKey_data()
{
    QTest::addColumn<bool>("libraryPresent");
    QTest::addColumn<QByteArray>("keyFile"); // null: no file, no key plugged in
    QTest::addColumn<QString>("findCode");
    QTest::addColumn<QString>("expected");

    const QByteArray demo = kDemoKeyId.toLatin1();
    // Without the library there is no key; a trailing line end in the key file is dropped, while
    // an id of 31 characters or a find code other than the default gives no id.
    QTest::newRow("no library") << false << demo << "" << "";
    QTest::newRow("key plugged in") << true << demo << "" << kDemoKeyId;
    QTest::newRow("key file with line end") << true << demo + "\r\n" << "" << kDemoKeyId;
    QTest::newRow("no key file") << true << QByteArray() << "" << "";
    QTest::newRow("id of the wrong length") << true << demo.left(31) << "" << "";
    QTest::newRow("other maker's find code") << true << demo << "0123456789ABCDEF" << "";
    QTest::newRow("find code set to ours") << true << demo << DefaultVardoFindCode << kDemoKeyId;
}

void TestMachineIdentity::simulatedKey()
{
    QFETCH(bool, libraryPresent);
    QFETCH(QByteArray, keyFile);
    QFETCH(QString, findCode);
    QFETCH(QString, expected);

    // A private copy of the library, so its key file is seen by this test alone.
    QTemporaryDir folder;
    const QString library = folder.filePath(QStringLiteral("libNT88.so"));
    if (libraryPresent)
        QVERIFY(QFile::copy(QStringLiteral(TOVALU_BIN_DIR "/libNT88.so"), library));
    if (!keyFile.isNull()) {
        QFile file(folder.filePath(QStringLiteral("vardo-key.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(keyFile);
    }
    const Settings settings(folder.filePath(QStringLiteral("config.ini")));
    QVERIFY(settings.WriteIni(IniKey::VardoFindCode, findCode));

    // The library is loaded from the temporary folder, so it reads this row's key file and not one
    // left by another case.
    QCOMPARE(VardoKeyId(UsbKeyLibrary(library), settings), expected);
}

// The key file is read again on each call: no id before it exists, the id once written, and none
// again after it is removed.
void TestMachineIdentity::simulatedKeyIsReadAfreshAtEveryCall()
{
    QTemporaryDir folder;
    const QString library = folder.filePath(QStringLiteral("libNT88.so"));
    QVERIFY(QFile::copy(QStringLiteral(TOVALU_BIN_DIR "/libNT88.so"), library));
    const Settings settings(folder.filePath(QStringLiteral("config.ini")));
    const UsbKeyLibrary key(library);
    QFile keyFile(folder.filePath(QStringLiteral("vardo-key.txt")));

    QCOMPARE(VardoKeyId(key, settings), QString());
    QVERIFY(keyFile.open(QIODevice::WriteOnly));
    keyFile.write(kDemoKeyId.toLatin1());
    keyFile.close();
    QCOMPARE(VardoKeyId(key, settings), kDemoKeyId);
    QVERIFY(keyFile.remove());
    QCOMPARE(VardoKeyId(key, settings), QString());
}

void TestMachineIdentity::systemAdaptersMarkLoopback()
{
    const QList<NetworkAdapter> adapters = SystemMachineSources().adapters();
    const auto loopback = std::find_if(adapters.cbegin(), adapters.cend(), [](const NetworkAdapter &a) {
        return a.name == QLatin1String("lo");
    });
    // Skipped rather than failed on machines whose loopback adapter has another name.
    if (loopback == adapters.cend())
        QSKIP("this machine has no loopback device named lo");
    QVERIFY(loopback->loopback);
}

QTEST_GUILESS_MAIN(TestMachineIdentity)
#include "test_machineidentity.moc"
