/*
 * Checks the reply readers. TagValue returns the text between the first opening tag and the first
 * closing tag after it, or no value when either is missing. splitRecords cuts a reply at each
 * record tag, keeping the pieces after it and dropping what comes before the first. recordFields
 * reads the named fields of every record in one pass, and must give exactly what TagValue gives
 * when run on each record separately.
 */
#include "net/RecordFields.h"
#include "net/Reply.h"

#include <QTest>

using OptionalText = std::optional<QString>;
// Lets std::optional<QString> serve as a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(OptionalText)

class TestReply : public QObject
{
    Q_OBJECT

private slots:
    void tagValue_data();
    void tagValue();
    void tagValueByName();
    void splitRecords_data();
    void splitRecords();
    void readsAnOrderList();
    void recordFieldsReadAsTagValue_data();
    void recordFieldsReadAsTagValue();
};

// The closing tag counts only after the first opening tag. "</status><status>5" has no value,
// while a stray closing tag before a complete pair still gives "7". An empty value is an empty
// string, not a missing value. Tags match case-sensitively, and a reply that is only opened or
// only closed gives no value.
void TestReply::tagValue_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("openTag");
    QTest::addColumn<QString>("closeTag");
    QTest::addColumn<OptionalText>("value");

    const QString open = "<status>";
    const QString close = "</status>";
    QTest::newRow("value") << "<status>0</status><msg>ok</msg>" << open << close << OptionalText("0");
    QTest::newRow("twice gives the first") << "<status>0</status><status>1</status>" << open << close
                                           << OptionalText("0");
    QTest::newRow("empty value") << "<status></status>" << open << close << OptionalText("");
    QTest::newRow("only closing") << "0</status>" << open << close << OptionalText();
    QTest::newRow("only opening") << "<status>0" << open << close << OptionalText();
    QTest::newRow("closing before opening") << "</status><status>5" << open << close
                                            << OptionalText();
    QTest::newRow("stray closing first") << "</status>x<status>7</status>" << open << close
                                         << OptionalText("7");
    QTest::newRow("case-sensitive") << "<STATUS>0</STATUS>" << open << close << OptionalText();
    QTest::newRow("empty reply") << "" << open << close << OptionalText();
    QTest::newRow("html error page") << "<html><title>500</title></html>" << open << close
                                     << OptionalText();
    QTest::newRow("other tags") << QStringLiteral("<msg>余额不足</msg>") << "<msg>" << "</msg>"
                                << OptionalText(QStringLiteral("余额不足"));
}

// This form takes the opening and closing tags as literal strings.
void TestReply::tagValue()
{
    QFETCH(QString, reply);
    QFETCH(QString, openTag);
    QFETCH(QString, closeTag);
    QFETCH(OptionalText, value);
    QCOMPARE(TagValue(reply, openTag, closeTag), value);
}

// The name form builds the two tags itself; of two balance tags the first, "12.50", is returned.
void TestReply::tagValueByName()
{
    const QString reply = "<status>0</status><balance>12.50</balance><balance>9</balance>";
    QCOMPARE(TagValue(reply, "balance"), OptionalText("12.50"));
    QCOMPARE(TagValue(reply, "msg"), OptionalText());
}

// Each piece runs from just after one record tag to the next record tag, so its closing </order>
// stays in. Adjacent tags give empty pieces: "x<order><order>" gives two. A reply without the
// opening record tag, even one holding </order>, gives no pieces.
void TestReply::splitRecords_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("records");

    QTest::newRow("no record tag") << "<status>0</status>" << QStringList();
    QTest::newRow("empty reply") << "" << QStringList();
    QTest::newRow("header discarded") << "<status>0</status><order>a</order><order>b</order>"
                                      << QStringList({"a</order>", "b</order>"});
    QTest::newRow("begins with record tag") << "<order>a</order><order>b</order>"
                                            << QStringList({"a</order>", "b</order>"});
    QTest::newRow("adjacent tags") << "x<order><order>" << QStringList({"", ""});
    QTest::newRow("closing tag alone") << "</order>" << QStringList();
}

void TestReply::splitRecords()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, records);
    // The :: prefix reaches the free function, which the slot of the same name hides inside the
    // class.
    QCOMPARE(::splitRecords(reply, "<order>"), records);
}

void TestReply::readsAnOrderList()
{
    // Each record's fields are read from its own piece only.
    const QString reply = QStringLiteral(
        "<status>0</status><orderid>header</orderid>"
        "<order><orderid>201612120900000001</orderid><account>13800138000</account>"
        "<faildesc></faildesc></order>"
        "<order><orderid>201612120900000002</orderid><account>10001</account></order>");
    // The header's orderid lies before the first record tag and is dropped with it.
    const QStringList records = ::splitRecords(reply, "<order>");
    QCOMPARE(records.size(), 2);
    QCOMPARE(TagValue(records[0], "orderid"), OptionalText("201612120900000001"));
    // A present but empty tag gives "", while the second record, which lacks faildesc, gives no
    // value.
    QCOMPARE(TagValue(records[0], "faildesc"), OptionalText(""));
    QCOMPARE(TagValue(records[1], "account"), OptionalText("10001"));
    QCOMPARE(TagValue(records[1], "faildesc"), OptionalText());
}

// Cases where the two readers could part ways: names that are prefixes of one another (a, ab, abc,
// "a "), values cut off by the next record, repeated, nested, overlapping or unclosed tags, and a
// tag at the very end.
void TestReply::recordFieldsReadAsTagValue_data()
{
    QTest::addColumn<QString>("reply");

    QTest::newRow("an order list") << "<status>0</status><a>header</a><order><a>1</a><ab>2</ab></order>"
                                      "<order><ab>3</ab><a></a></order>";
    QTest::newRow("no record") << "<a>1</a><ab>2</ab>";
    QTest::newRow("empty record") << "<order>";
    QTest::newRow("adjacent records") << "x<order><order><a>1</a>";
    QTest::newRow("missing close") << "<order><a>1<ab>2</ab>";
    QTest::newRow("close cut off by the next record") << "<order><a>1<order>2</a>";
    QTest::newRow("first open wins") << "<order><a>1<a>2</a></a>";
    QTest::newRow("first open without close wins") << "<order><a>1</ab><a>2";
    QTest::newRow("close before open") << "<order></a><a>1</a>";
    QTest::newRow("value holds another field") << "<order><a>x<ab>2</ab>y</a>";
    QTest::newRow("overlapping values") << "<order><a>1<ab>2</a>3</ab>";
    QTest::newRow("prefix names") << "<order><abc>0</abc><ab>1</ab><a >2</a ><a>3</a>";
    QTest::newRow("stray brackets") << "<order><<a>>1<</a>><ab/><ab>";
    QTest::newRow("tag at the end") << "<order><a>1</a";
}

// One pass over the reply reads what TagValue reads in each record.
void TestReply::recordFieldsReadAsTagValue()
{
    QFETCH(QString, reply);
    // ab is asked before a; results are flattened record by record, in this name order within each
    // record.
    const QStringView names[] = {u"ab", u"a"};

    QList<OptionalText> expected;
    for (const QStringView record : splitRecordViews(reply, u"<order>")) {
        for (const QStringView name : names)
            expected.append(TagValue(record, name));
    }
    QList<OptionalText> read;
    // recordFields yields one view per name per record. A null view marks a missing field, while a
    // present empty field is an empty but non-null view, which keeps "" apart from no value.
    for (const QStringView field : recordFields(reply, u"<order>", names))
        read.append(field.isNull() ? OptionalText() : OptionalText(field.toString()));
    QCOMPARE(read, expected);
}

QTEST_MAIN(TestReply)
#include "test_reply.moc"
