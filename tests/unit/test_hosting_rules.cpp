// What the hosting window reads from the service and sends to it: the keyword
// rules, the option encoding, the records period and the replies.

#include "hosting/HostingRules.h"

#include <QTest>

// Each slot is a Qt Test case; each _data slot supplies the rows that the slot of the same name
// runs once per row.
class TestHostingRules : public QObject
{
    Q_OBJECT

private slots:
    void keyword_data();
    void keyword();
    void blanksVanish_data();
    void blanksVanish();
    void switchQuery_data();
    void switchQuery();
    void recordsQuery();
    void state_data();
    void state();
    void records();
};

void TestHostingRules::keyword_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("valid");
    QTest::newRow("default") << "电脑" << true;
    QTest::newRow("one character") << "电" << false;
    QTest::newRow("empty") << "" << false;
    // Ten characters is the longest keyword accepted, and two the shortest, as the
    // eleven-character and one-character rows show.
    QTest::newRow("ten characters") << "0123456789" << true;
    QTest::newRow("eleven characters") << "0123456789a" << false;
    // Each of these punctuation marks makes a keyword invalid wherever it appears in it.
    for (const char *special : {",", ".", "|", "/", "!", "(", ")", "-", "_"})
        QTest::addRow("with %s", special) << QStringLiteral("话费%1充值").arg(QLatin1String(special)) << false;
    // Punctuation outside that set, such as "+" and "#", is allowed.
    QTest::newRow("other punctuation") << "话费+充值#" << true;
}

void TestHostingRules::keyword()
{
    QFETCH(QString, keyword);
    QFETCH(bool, valid);
    QCOMPARE(HostingRules::keywordValid(keyword), valid);
}

void TestHostingRules::blanksVanish_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("spaces") << " 话 费 " << "话费";
    QTest::newRow("pasted lines") << "话费\r\n充值\n" << "话费充值";
    // Spaces and line breaks are removed, but a tab is kept.
    QTest::newRow("tab stays") << "a\tb" << "a\tb";
}

void TestHostingRules::blanksVanish()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QCOMPARE(HostingRules::withoutBlanks(typed), kept);
}

void TestHostingRules::switchQuery_data()
{
    QTest::addColumn<bool>("start");
    QTest::addColumn<QString>("shop");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QList<bool>>("options");
    QTest::addColumn<QString>("query");
    // The options map, in order, to norepeat, noloss, onlysix, autoclose and autorate, written as
    // 1 or 0; the keyword is percent-encoded as GBK bytes, not UTF-8.
    QTest::newRow("start, GBK keyword")
        << true << "TB10001" << "电脑" << QList<bool>{true, false, true, false, true}
        << "&openid=TB10001&mainkey=%B5%E7%C4%D4&switch=1&norepeat=1&noloss=0&onlysix=1&autoclose=0&autorate=1"
           "&paypass=49e6a85884a37d91";
    // Stopping sends openid=1 whatever shop was chosen, while the keyword and options are still
    // sent.
    QTest::newRow("stop sends shop 1")
        << false << "TB10002" << "ab" << QList<bool>{false, false, false, false, false}
        << "&openid=1&mainkey=ab&switch=0&norepeat=0&noloss=0&onlysix=0&autoclose=0&autorate=0"
           "&paypass=49e6a85884a37d91";
    // The shop identifier is percent-encoded, so "&" and "=" cannot split the query.
    QTest::newRow("shop identifier encoded")
        << true << "a&b=c" << "ab" << QList<bool>{false, true, false, true, false}
        << "&openid=a%26b%3Dc&mainkey=ab&switch=1&norepeat=0&noloss=1&onlysix=0&autoclose=1&autorate=0"
           "&paypass=49e6a85884a37d91";
}

void TestHostingRules::switchQuery()
{
    QFETCH(bool, start);
    QFETCH(QString, shop);
    QFETCH(QString, keyword);
    QFETCH(QList<bool>, options);
    QFETCH(QString, query);
    HostingRules::Switch request;
    request.start = start;
    request.shop = shop;
    request.keyword = keyword;
    // HostingRules::Options is the number of option flags; request.options is indexed with size_t,
    // the way std::array is.
    for (int i = 0; i < HostingRules::Options; ++i)
        request.options[size_t(i)] = options[i];
    request.passwordDigest = QStringLiteral("49e6a85884a37d91");
    QCOMPARE(HostingRules::switchQuery(request), query);
}

void TestHostingRules::recordsQuery()
{
    // 2024-03-03 gives the seven days ending on it: from six days earlier at 00:00:00 to 23:59:59
    // on that day, with the space written as %20.
    QCOMPARE(HostingRules::recordsQuery(QDate(2024, 3, 3)),
             QStringLiteral("&pagesize=100&starttime=2024-02-26%2000:00:00&endtime=2024-03-03%2023:59:59"));
}

void TestHostingRules::state_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("shops");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<bool>("hosting");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QList<bool>>("options");

    // ostatus 1 sets hosting. Options are read by tag, in the same order as in switchQuery: "x"
    // for autoclose reads as false, and the missing autorate tag also gives false.
    QTest::newRow("two shops, hosting")
        << "<status>0</status><infolist><info><bindaccount>甲店</bindaccount><openid>T1</openid></info><info>"
           "<bindaccount>乙店</bindaccount><openid>T2</openid></info></infolist><mainkey>话费</mainkey>"
           "<ostatus>1</ostatus><tbname>甲店</tbname><lasttime>2024-03-01 10:00:00</lasttime><norepeat>1</norepeat>"
           "<noloss>0</noloss><onlysix>1</onlysix><autoclose>x</autoclose>"
        << QStringList{"甲店", "乙店"} << QStringList{"T1", "T2"} << true << "话费"
        << QList<bool>{true, false, true, false, false};
    QTest::newRow("no shop")
        << "<status>0</status><infolist></infolist><mainkey></mainkey><ostatus>0</ostatus>" << QStringList{}
        << QStringList{} << false << "" << QList<bool>{false, false, false, false, false};
    // An empty reply gives no shops, no hosting, an empty keyword and every option false.
    QTest::newRow("no answer") << "" << QStringList{} << QStringList{} << false << ""
                               << QList<bool>{false, false, false, false, false};
}

void TestHostingRules::state()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, shops);
    QFETCH(QStringList, ids);
    QFETCH(bool, hosting);
    QFETCH(QString, keyword);
    QFETCH(QList<bool>, options);
    const HostingRules::State state = HostingRules::parseState(reply);
    QStringList names, openIds;
    for (const HostingRules::Shop &shop : state.shops) {
        names << shop.name;
        openIds << shop.openId;
    }
    QCOMPARE(names, shops);
    QCOMPARE(openIds, ids);
    QCOMPARE(state.hosting, hosting);
    QCOMPARE(state.keyword, keyword);
    for (int i = 0; i < HostingRules::Options; ++i)
        QCOMPARE(state.options[size_t(i)], options[i]);
}

void TestHostingRules::records()
{
    // Times lose the year and the seconds; orderflag 1 reads as success, 2 as failure, and 0 or a
    // non-number as no grab needed; missing tags give empty fields.
    const QList<HostingRules::Record> records = HostingRules::parseRecords(QStringLiteral(
        "<order><tid>1001</tid><buyer>买家</buyer><paytime>2024-03-01 09:05:00</paytime><dealtime>2024-03-01 09:06:30"
        "</dealtime><orderflag>1</orderflag><orderdesc>成功</orderdesc></order><order><tid>1002</tid>"
        "<orderflag>2</orderflag></order><order><orderflag>0</orderflag></order><order><orderflag>x</orderflag></order>"));
    QCOMPARE(records.size(), 4);
    QCOMPARE(records[0].tradeId, QStringLiteral("1001"));
    QCOMPARE(records[0].buyer, QStringLiteral("买家"));
    QCOMPARE(records[0].payTime, QStringLiteral("03/01 09:05"));
    QCOMPARE(records[0].dealTime, QStringLiteral("03/01 09:06"));
    QCOMPARE(records[0].status, QStringLiteral("提单成功"));
    QCOMPARE(records[1].status, QStringLiteral("提单失败"));
    QCOMPARE(records[1].payTime, QString());
    QCOMPARE(records[2].status, QStringLiteral("无需抓单"));
    QCOMPARE(records[3].status, QStringLiteral("无需抓单"));
}

QTEST_GUILESS_MAIN(TestHostingRules)
#include "test_hosting_rules.moc"
