// A one-line box holds one line, however text comes in, and config.ini takes
// no value that would end its line: two lines pasted into a setting (the
// receipt header "小店\nIEForce=1") cannot add a key to the file.

#include "core/Settings.h"
#include "net/GbkValidator.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

class TestOneLineBoxes : public QObject
{
    Q_OBJECT

private slots:
    void pastedControlCharactersAreDropped_data();
    void pastedControlCharactersAreDropped();
    void settingsRefuseLineBreaks_data();
    void settingsRefuseLineBreaks();
};

// Each row pairs pasted text with what the box must keep: LF, CR, tab, NUL, DEL and escape are
// removed without a space in their place, and ordinary text with a colon and hyphen passes
// unchanged.
void TestOneLineBoxes::pastedControlCharactersAreDropped_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    QTest::newRow("LF") << QStringLiteral("小店\nIEForce=1") << QStringLiteral("小店IEForce=1");
    QTest::newRow("CR LF") << QStringLiteral("小店\r\nIEForce=1") << QStringLiteral("小店IEForce=1");
    QTest::newRow("CR") << QStringLiteral("小店\rIEForce=1") << QStringLiteral("小店IEForce=1");
    QTest::newRow("tab and NUL") << QStringLiteral("a\tb") + QChar(0) + QStringLiteral("c") << QStringLiteral("abc");
    QTest::newRow("DEL and escape") << QStringLiteral("a\x7f" "b\x1b" "c") << QStringLiteral("abc");
    QTest::newRow("ordinary text") << QStringLiteral("电话:021-62345678") << QStringLiteral("电话:021-62345678");
}

void TestOneLineBoxes::pastedControlCharactersAreDropped()
{
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    QLineEdit box;
    box.setValidator(new GbkValidator(&box));
    // The box already holds "x", so the paste must leave earlier text alone; for example "a\tb",
    // NUL, "c" becomes "xabc".
    box.insert(QStringLiteral("x"));
    box.insert(pasted); // as a paste or a drop inserts at the caret
    QCOMPARE(box.text(), QStringLiteral("x") + kept);
}

void TestOneLineBoxes::settingsRefuseLineBreaks_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("LF") << QStringLiteral("小店\nIEForce=1");
    QTest::newRow("CR LF") << QStringLiteral("小店\r\nIEForce=1");
    QTest::newRow("CR") << QStringLiteral("小店\rIEForce=1");
    // The refused values include NUL as well as the three line-break forms.
    QTest::newRow("NUL") << QStringLiteral("小店") + QChar(0) + QStringLiteral("IEForce=1");
}

void TestOneLineBoxes::settingsRefuseLineBreaks()
{
    QFETCH(QString, value);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("config.ini"));
    // The first write stores a plain value so the file exists, and its bytes are kept for
    // comparison after the refused write.
    Settings settings(path);
    QVERIFY(settings.WriteIni(IniKey::ShopName, QStringLiteral("小店")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    // A refused write must return false and leave the file byte for byte as it was.
    QVERIFY(!settings.WriteIni(IniKey::ShopName, value));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    // With the header refused, no IEForce key appears and ShopName still reads its earlier value.
    QCOMPARE(settings.ReadIni(IniKey::IEForce), QString());
    QCOMPARE(settings.ReadIni(IniKey::ShopName), QStringLiteral("小店"));
}

QTEST_MAIN(TestOneLineBoxes)
#include "test_one_line_boxes.moc"
