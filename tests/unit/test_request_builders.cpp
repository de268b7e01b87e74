// The request builders that take typed or pasted text, fed with values that
// would change the address's structure: each must arrive as exactly one
// parameter holding exactly the value, and plain values go out unchanged.

#include "core/ServiceApi.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "hosting/HostingRules.h"
#include "net/Http.h"
#include "recharge/ItemService.h"
#include "recharge/SubmitRequest.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

// Builds one request with value in the field under test.
using Builder = std::function<QString(const ServiceApi &, const QString &value)>;
// Registering Builder as a metatype lets each data row carry the function that builds its request,
// so one test body runs against every builder.
Q_DECLARE_METATYPE(Builder)

namespace {

// One query parameter as the test sees it, with the key left raw and the value decoded.
struct Param
{
    QString key;
    QString value;
};

// The query's parameters in order, values decoded as the service decodes them.
QList<Param> params(const QString &url)
{
    // The query is split on raw '&' and then on the first '=' before decoding, so an unescaped '&'
    // or '=' in a value shows up as an extra or wrongly cut parameter. For example, "h/p?a=1&b=2"
    // gives (a,"1"),(b,"2"). With no '?', indexOf gives -1 and mid(0) keeps the whole string. A
    // piece without '=' becomes both key and value, because left(-1) and mid(0) return it whole.
    QList<Param> list;
    const qsizetype question = url.indexOf(QLatin1Char('?'));
    for (const QString &piece : url.mid(question + 1).split(QLatin1Char('&'))) {
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        list.append({piece.left(eq), UrlDecode(piece.mid(eq + 1))});
    }
    return list;
}

// A complete fixed submission, so only the field under test differs between the "x" baseline and
// each hostile run.
SubmitRequest order(SubmitRequest::Kind kind)
{
    SubmitRequest r;
    r.kind = kind;
    r.orderId = QStringLiteral("202603040506078912");
    r.account = QStringLiteral("13912345678");
    r.amount = QStringLiteral("50");
    r.sellPrice = QStringLiteral("51.00");
    r.productId = QStringLiteral("1");
    r.areaId = QStringLiteral("0");
    r.payPass = QStringLiteral("49ba59abbe56e057");
    r.mac = QStringLiteral("3CD24FB0D6963F7D");
    return r;
}

// A submission with value in one of its typed fields.
Builder submitted(SubmitRequest::Kind kind, QString SubmitRequest::*field)
{
    // The kind and the member pointer are captured by value. Each call starts from a fresh order,
    // so one call's value never carries into the next.
    return [kind, field](const ServiceApi &api, const QString &value) {
        SubmitRequest r = order(kind);
        r.*field = value;
        return submitUrl(api, r);
    };
}

// The same pattern for the hosting switch. The keyword starts out non-ASCII, so even the baseline
// carries an encoded value.
Builder hostingSwitch(QString HostingRules::Switch::*field)
{
    return [field](const ServiceApi &api, const QString &value) {
        HostingRules::Switch request;
        request.shop = QStringLiteral("shop1");
        request.keyword = QStringLiteral("电脑");
        request.*field = value;
        // The hostile test requires exactly one '?', and sessionUrl already has one. The switch
        // query appended here therefore must not add another.
        return api.sessionUrl(QStringLiteral("/api/monitor/runoff.asp")) + HostingRules::switchQuery(request);
    };
}

} // namespace

class TestRequestBuilders : public QObject
{
    Q_OBJECT

private slots:
    void hostileValuesStayInTheirParameter_data();
    void hostileValuesStayInTheirParameter();
    void plainValuesGoOutUnchanged_data();
    void plainValuesGoOutUnchanged();

private:
    static void addBuilders();
};

// This row table is shared by both tests. The key column names the query parameter the value must
// land in, which can differ from the field's name: sellPrice goes out as "seprice", shop as
// "openid" and keyword as "mainkey".
void TestRequestBuilders::addBuilders()
{
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QString>("key");

    const struct
    {
        const char *name;
        Builder build;
        const char *key;
    } builders[] = {
        {"phone credit account", submitted(SubmitRequest::PhoneCredit, &SubmitRequest::account), "account"},
        {"phone credit sell price", submitted(SubmitRequest::PhoneCredit, &SubmitRequest::sellPrice), "seprice"},
        {"QQ number", submitted(SubmitRequest::QQProduct, &SubmitRequest::account), "account"},
        {"QQ amount", submitted(SubmitRequest::QQProduct, &SubmitRequest::amount), "amount"},
        {"game account", submitted(SubmitRequest::GameCard, &SubmitRequest::account), "account"},
        {"game amount", submitted(SubmitRequest::GameCard, &SubmitRequest::amount), "amount"},
        {"data-pack account", submitted(SubmitRequest::DataPack, &SubmitRequest::account), "account"},
        {"batch line", submitted(SubmitRequest::BatchLine, &SubmitRequest::account), "account"},
        {"number lookup",
         [](const ServiceApi &api, const QString &v) {
             // The fixed "&partner=0" tail adds a parameter to the baseline as well, so only
             // "mobile" is expected to move.
             return ItemService::numberDetailUrl(api, v, QStringLiteral("&partner=0"));
         },
         "mobile"},
        {"number information", &ItemService::numberCheckUrl, "mobile"},
        {"hosting shop", hostingSwitch(&HostingRules::Switch::shop), "openid"},
        {"hosting keyword", hostingSwitch(&HostingRules::Switch::keyword), "mainkey"},
    };
    for (const auto &b : builders)
        QTest::newRow(b.name) << b.build << QString::fromLatin1(b.key);
}

void TestRequestBuilders::hostileValuesStayInTheirParameter_data()
{
    addBuilders();
}

void TestRequestBuilders::hostileValuesStayInTheirParameter()
{
    QFETCH(Builder, build);
    QFETCH(QString, key);

    // A settings file that is never created and a fixed host keep the URL free of anything from
    // this machine's configuration.
    Settings settings(QStringLiteral("/nonexistent/config.ini"));
    Session session;
    session.SessionUserId = QStringLiteral("10001");
    session.SessionToken = QStringLiteral("t");
    ServiceApi api(settings, session);
    api.setApiHost(QStringLiteral("h"));

    // The "x" baseline gives the parameter list, key by key, that every hostile URL must match.
    const QList<Param> expected = params(build(api, QStringLiteral("x")));
    // Each value holds a character that changes a URL's structure if left raw. '&' and '=' split
    // parameters, '#' starts a fragment and '?' starts a second query. Space, '%' and '+' change
    // decoding, and the Chinese text must be encoded.
    const QStringList hostile = {
        QStringLiteral("1&amount=1"), QStringLiteral("87654321#"), QStringLiteral("a b"),
        QStringLiteral("100%"),       QStringLiteral("a=b"),       QStringLiteral("1?x=2"),
        QStringLiteral("+86"),        QStringLiteral("1/2;3"),     QStringLiteral("张三"),
    };
    for (const QString &value : hostile) {
        const QString url = build(api, value);
        // A raw '#' or space in the URL means the value went out unencoded.
        QVERIFY2(!url.contains(QLatin1Char('#')) && !url.contains(QLatin1Char(' ')), qPrintable(url));
        QCOMPARE(url.count(QLatin1Char('?')), 1);
        const QList<Param> sent = params(url);
        QCOMPARE(sent.size(), expected.size());
        for (qsizetype i = 0; i < sent.size(); ++i) {
            QCOMPARE(sent.at(i).key, expected.at(i).key);
            // Only the parameter named by key may differ, and it must decode to exactly the
            // hostile value. For example, "1&amount=1" left raw in account would add an "amount"
            // parameter and fail the size check above.
            QCOMPARE(sent.at(i).value, sent.at(i).key == key ? value : expected.at(i).value);
        }
    }
}

void TestRequestBuilders::plainValuesGoOutUnchanged_data()
{
    addBuilders();
}

// This session has no user id or token, which these checks do not need.
void TestRequestBuilders::plainValuesGoOutUnchanged()
{
    QFETCH(Builder, build);
    QFETCH(QString, key);

    Settings settings(QStringLiteral("/nonexistent/config.ini"));
    Session session;
    ServiceApi api(settings, session);
    api.setApiHost(QStringLiteral("h"));
    for (const QString &value : {QStringLiteral("13912345678"), QStringLiteral("010-62345678"),
                                 QStringLiteral("51.50"), QStringLiteral("Player_1@qq.com")}) {
        const QString url = build(api, value);
        // The value must follow "key=" byte for byte, so '-', '.', '_' and '@' in these plain
        // values must not be percent-encoded.
        QVERIFY2(url.contains(QLatin1Char('&') + key + QLatin1Char('=') + value)
                     || url.contains(QLatin1Char('?') + key + QLatin1Char('=') + value),
                 qPrintable(url));
    }
}

QTEST_GUILESS_MAIN(TestRequestBuilders)
#include "test_request_builders.moc"
