/*
 * Checks a running service over HTTP the way its client uses it. One service process is started
 * once in initTestCase and shared by every test, with a demo login and a key-bound login. Data
 * functions build rows of method, target, body and expected results. Each test fetches a row,
 * resolves placeholders such as {id} and {token} from a Login through fill, sends bodies encoded
 * as GBK, and reads reply fields with tag. The catalogue rows share server state, because the
 * order submitted in one row is checked, priced, remarked and listed by later rows, so the rows
 * must run in their written order.
 */
#include "ServiceTestHelpers.h"

#include <QTest>

#include <algorithm>

using namespace ServiceTest;

// Every path that the client calls answers its main case with the tags the client reads.
class TestServiceCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answersWithTheTagsTheClientReads_data();
    void answersWithTheTagsTheClientReads();
    void linksInRepliesLeadToTheirFiles_data();
    void linksInRepliesLeadToTheirFiles();
    void productNamesPickTheirTabOnDoubleClick_data();
    void productNamesPickTheirTabOnDoubleClick();
    void unknownPathsGetANotFoundPage();
    void badInputIsRefusedAndTheServiceGoesOn_data();
    void badInputIsRefusedAndTheServiceGoesOn();

private:
    // The single service process every test talks to; it lives for the whole run, so state left by
    // one test is seen by the next.
    ServiceProcess m_service;
    // Login made with the helper's default account; every row uses it unless it asks for the
    // second account.
    Login m_demo;
    // Login made with a phone number argument; only rows whose "second" column is true use it.
    Login m_keyBound;
};

void TestServiceCatalogue::initTestCase()
{
    // If this start fails, initTestCase fails and Qt runs none of the other tests.
    QVERIFY(m_service.start({QStringLiteral("--settle-ms"), QStringLiteral("60000")}));
    m_demo = login(m_service);
    m_keyBound = login(m_service, QStringLiteral("13800138000"));
    // An empty token means a login failed, and every row that fills {token} would then fail for
    // that reason alone, so the run stops here.
    QVERIFY(!m_demo.token.isEmpty());
    QVERIFY(!m_keyBound.token.isEmpty());
}

// Rows run in order against one service: the order submitted early is the one
// that later rows check, price and annotate. "tag" must be present, "tag=value"
// must match; "second" rows sign in as the key-bound account.
void TestServiceCatalogue::answersWithTheTagsTheClientReads_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("second");
    QTest::addColumn<QStringList>("expected");

    // The same order number is used by the submit row and by every later row that polls, prices,
    // remarks or lists that order.
    const QString order = QStringLiteral("202401011200000001");
    // GET rows always carry an empty body; "second" defaults to false, so only rows that pass true
    // switch accounts.
    auto get = [](const char *name, const QString &target, const QStringList &expected, bool second = false) {
        QTest::newRow(name) << QByteArray("GET") << target << QString() << second << expected;
    };
    // POST rows always sign in as the demo account.
    auto post = [](const char *name, const QString &path, const QString &body, const QStringList &expected) {
        QTest::newRow(name) << QByteArray("POST") << path << body << false << expected;
    };

    get("login", "/api/user/login.asp?loginname=demo&password=" + DemoHash + "&ver=167",
        {"status=0", "msg", "userid=10001", "token", "systime"});
    // The body has spaces around '=' and '&' and mixed-case names, so the service must accept a
    // form written that way.
    post("information at login", "/api/user/information.asp",
         "UserId = {id} & Token = {token} & MAC = 0123456789ABCDEF",
         {"loginname=demo", "mac=0", "ukey=0", "userlevel=0", "userpic", "qcount=5", "discount=3", "point=1280"});
    get("information refresh", "/api/user/information.asp?userid={id}&token={token}", {"point=1280", "qcount=5", "discount=3"});
    // Balance before the order. The submit row then expects 450.50, which is 500.00 less the 49.50
    // inprice that the details row reports.
    post("balance", "/api/user/balance.asp", "UserId = {id} & Token = {token}", {"balance=500.00"});
    get("number detail", "/api/item/mbdetail.asp?userid={id}&token={token}&mobile=13912345678&partner=0",
        {"province=上海", "corp=移动", "city=上海", "item", "amount=10", "switch=1", "inprice=9.85"});
    get("data pack detail", "/api/item/mbdetail.asp?userid={id}&token={token}&mobile=13912345678&partner=0&shoptype=4",
        {"corp=移动", "amount=5", "inprice=4.75"});
    get("QQ products", "/api/item/hotlist.asp?shoptype=2&qqtype=0", {"item", "shopname=腾讯Q币直充", "shopid=201"});
    get("hot games", "/api/item/hotlist.asp?shoptype=3&ishot=1", {"shopname=魔兽世界", "shopid=301"});
    get("product detail", "/api/item/gamedetail.asp?userid={id}&token={token}&shopid=221",
        {"desc", "link", "lockamount=0", "hasarea=1", "rightvalue=1000,3000,5000,10000", "inprice=0.01"});
    get("areas", "/api/item/area.asp?shopid=303", {"area", "sname=传奇世界 一区", "id=3031"});
    get("submit", "/api/order/submit.asp?userid={id}&token={token}&orderid=" + order
                      + "&shoptype=1&account=13912345678&amount=50&seprice=51.00&partner=1&paypass=" + DemoHash
                      + "&source=PC&mac=0123456789ABCDEF&ukey=",
        {"status=0", "orderid=" + order, "operator=上海移动", "tranid", "balance=450.50"});
    // This runs right after submit, so the order is still pending: ostatus=0 and an empty
    // faildesc.
    post("poll", "/api/order/check.asp", "UserId = {id}&token={token}&orderid=" + order + "&tranid=",
         {"status=0", "ostatus=0", "faildesc="});
    // Same path as the poll row, but with history=0 and no tranid the reply carries the order's
    // full record instead.
    post("details", "/api/order/check.asp", "userid={id}&token={token}&orderid=" + order + "&history=0",
         {"orderid=" + order, "operators=上海移动", "account=13912345678", "parvalue=50", "inprice=49.50",
          "seprice=51.00", "fstatus=1", "addtime", "rcvtime=", "source=PC", "remark="});
    get("sell price", "/api/order/seprice.asp?userid={id}&token={token}&orderid=" + order + "&history=0&seprice=52.5",
        {"status=0"});
    get("remark", "/api/order/remark.asp?userid={id}&token={token}&orderid=" + order + "&history=0&remark=%BA%C3",
        {"status=0"});
    // Times are URL-encoded with '+' for the space and %3A for the colon. The range from yesterday
    // to today must cover the order submitted above, still at ostatus=0.
    post("order list", "/api/order/list.asp",
         "userid={id}&token={token}&pagesize=2000&account=&starttime={yesterday}+00%3A00%3A00&endtime={today}+23%3A59%3A59",
         {"status=0", "order", "orderid=" + order, "ostatus=0"});
    // Starting in 2000 puts every stored past order in range; the ostatus read from the reply must
    // be 2.
    post("history list", "/api/order/listhis.asp",
         "userid={id}&token={token}&pagesize=2000&account=&starttime=2000-01-01+00%3A00%3A00&endtime={today}+23%3A59%3A59",
         {"order", "account", "operators", "parvalue", "ostatus=2", "addtime", "orderid", "tranid", "faildesc"});
    get("orders per day", "/api/order/listcount.asp?userid={id}&token={token}&showmonth={month}",
        {"order", "orderdate", "ordercount"});
    get("number information", "/api/order/mbcheck.asp?userid={id}&token={token}&mobile=13912345671",
        {"status=0", "qcount=4", "realname=张**", "balance=56.71"});
    get("points pick-up", "/api/user/pickjf.asp?userid={id}&token={token}", {"status=0", "point=35", "picktime"});
    get("send SMS code", "/api/user/smscheck.asp?userid={id}&token={token}", {"status=0", "mobile=139****9000"});
    // The same path was called by GET just above, so it must answer both methods.
    post("send SMS code by POST", "/api/user/smscheck.asp", "UserId={id}&token={token}", {"status=0"});
    get("bind machine", "/api/user/safebind.asp?userid={id}&token={token}&bindtype=1&binddata=0123456789ABCDEF",
        {"status=0"}, true);
    post("phone book", "/api/user/phonebook.asp", "userid={id}&token={token}&optype=1",
         {"status=0", "msg=张三/13912345678 李四/13012345678 王五/010-62345678"});
    post("hosting state", "/api/monitor/third.asp", "userid={id}&token={token}",
         {"info", "bindaccount=tovalu旗舰店", "openid=TB10001", "mainkey=电脑", "ostatus=0", "tbname", "lasttime",
          "norepeat=0", "noloss=0", "onlysix=0", "autoclose=0", "autorate=0"});
    // Here the space before the time is %20 rather than '+', so the service must read both
    // encodings.
    post("hosting records", "/api/monitor/offlist.asp",
         "userid={id}&token={token}&pagesize=100&starttime={yesterday}%2000:00:00&endtime={today}%2023:59:59",
         {"order", "tid", "buyer", "paytime", "dealtime", "orderflag", "orderdesc"});
    get("start hosting", "/api/monitor/runoff.asp?userid={id}&token={token}&openid=TB10001&mainkey=%B5%E7%C4%D4"
                         "&switch=1&norepeat=1&noloss=0&onlysix=0&autoclose=0&autorate=1&paypass=" + DemoHash,
        {"status=0"});
    get("version", "/api/sys/version.asp?verflag=0", {"status=0", "verid=167", "verdesc", "verurl", "vertime"});
    get("server test", "/api/sys/vtest.asp", {"body=ok"});
    get("shop links", "/api/sys/buyurl.asp", {"printurl", "vdurl"});
    get("maintenance", "/api/sys/maintenance.asp?matype=1", {"ma", "corp=联通", "amount=300", "recovertime", "mlevel"});
    get("promotion", "/api/sys/popwindow.asp", {"imgurl", "clickurl"});
    get("edition prices", "/api/sys/levelinfo.asp?userid={id}&levelid=3",
        {"levelprice=1000.00", "levelactprice=599.00", "levelimg", "levelactlink"});
    get("survey", "/api/sys/feedback.asp?userid={id}&isopen=0", {"status=0"});
    get("coupon", "/api/soft/actcheck.asp?coupon=TOVALU2024SPRING", {"status=0", "acttype", "actstatus"});
    get("customer service", "/api/sys/kflist.asp?sysid=2", {"kf", "kfname", "kfvalue", "kfonline=1", "kftype=1"});
    get("notices", "/page/common/noticelist.asp?sysid=2&pagesize=5", {"notice", "noticeid", "title", "istop", "addtime"});
    get("upgrade payment page", "/api/user/newup.asp?userid={id}&token={token}&tolevel=3&coupon=", {"page=确认支付"});
}

// Each expectation takes one of four forms: "body=x" compares the raw body, "page=x" searches the
// decoded page, "name=value" compares one tag's value, and a bare "name" only requires the tag.
void TestServiceCatalogue::answersWithTheTagsTheClientReads()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, target);
    QFETCH(QString, body);
    QFETCH(bool, second);
    QFETCH(QStringList, expected);

    // Only the bind machine row sets "second", so it alone runs as the key-bound account.
    const Login &who = second ? m_keyBound : m_demo;
    const ServiceProcess::Response response =
        m_service.request(method, fill(target, who), Gbk::encode(fill(body, who)));
    QCOMPARE(response.status, 200);
    // The GBK content type is required unless the row checks the raw body, as the server test row
    // does with its plain "ok".
    QVERIFY(response.headers.contains("Content-Type: text/html; charset=gbk") || expected.first().startsWith("body="));

    for (const QString &expectation : expected) {
        // section(…, 0, 0) keeps the text before the first '=', and section(…, 1) below keeps
        // everything after it. For "rightvalue=1000,3000,5000,10000" the name is rightvalue and
        // the value is the full list.
        const QString name = expectation.section(QLatin1Char('='), 0, 0);
        if (name == QLatin1String("body")) {
            QCOMPARE(response.body, expectation.section(QLatin1Char('='), 1).toLatin1());
        } else if (name == QLatin1String("page")) {
            QVERIFY2(Gbk::decode(response.body).contains(expectation.section(QLatin1Char('='), 1)), response.body);
        } else if (expectation.contains(QLatin1Char('='))) {
            // A row such as "faildesc=" expects an empty value, and QString equality treats null
            // and empty alike.
            QCOMPARE(tag(response.body, name), expectation.section(QLatin1Char('='), 1));
        } else {
            // A null result means the tag is absent; a tag that is present but empty still passes.
            QVERIFY2(!tag(response.body, name).isNull(), qPrintable(name + QLatin1String(" missing in ") + Gbk::decode(response.body)));
        }
    }
}

// Pictures and downloads named in replies are served with real content.
void TestServiceCatalogue::linksInRepliesLeadToTheirFiles_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("urlTag");
    QTest::addColumn<QByteArray>("startsWith");

    // The expected prefixes are the standard leading bytes of PNG, GIF and ELF files.
    QTest::newRow("avatar") << "/api/user/information.asp?userid={id}&token={token}" << "userpic" << QByteArray("\x89PNG");
    QTest::newRow("edition picture") << "/api/sys/levelinfo.asp?userid={id}&levelid=5" << "levelimg" << QByteArray("\x89PNG");
    QTest::newRow("promotion") << "/api/sys/popwindow.asp" << "imgurl" << QByteArray("GIF89a");
    QTest::newRow("update") << "/api/sys/version.asp?verflag=1" << "verurl" << QByteArray("\x7f" "ELF");
}

void TestServiceCatalogue::linksInRepliesLeadToTheirFiles()
{
    QFETCH(QString, target);
    QFETCH(QString, urlTag);
    QFETCH(QByteArray, startsWith);

    // The link must be absolute and point at this same service, so it can be fetched through
    // m_service.
    const QString url = tag(m_service.get(fill(target, m_demo)), urlTag);
    const QString prefix = QStringLiteral("http://") + m_service.host();
    QVERIFY2(url.startsWith(prefix), qPrintable(url));
    const ServiceProcess::Response file = m_service.request("GET", url.mid(prefix.size()));
    QCOMPARE(file.status, 200);
    QVERIFY(file.body.startsWith(startsWith));
}

void TestServiceCatalogue::unknownPathsGetANotFoundPage()
{
    const ServiceProcess::Response response = m_service.request("GET", QStringLiteral("/api/user/nothing.asp"));
    // An unknown path gets 404 with a page in GBK, while an unknown method on a known path gets
    // 405.
    QCOMPARE(response.status, 404);
    QVERIFY(Gbk::decode(response.body).contains(QStringLiteral("页面不存在")));
    QCOMPARE(m_service.request("PUT", QStringLiteral("/api/user/login.asp")).status, 405);
}

void TestServiceCatalogue::badInputIsRefusedAndTheServiceGoesOn_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("msg");

    // 2 << 20 is 2,097,152 bytes. This row has an empty msg, so only the 413 status is checked.
    QTest::newRow("oversized body") << QByteArray("POST") << "/api/user/balance.asp" << QByteArray(2 << 20, 'a') << 413
                                    << QString();
    QTest::newRow("broken escapes") << QByteArray("GET") << "/api/item/mbdetail.asp?mobile=%ZZ%&partner=%" << QByteArray()
                                    << 200 << "号码格式不正确";
    QTest::newRow("letters for numbers") << QByteArray("GET") << "/api/item/gamedetail.asp?shopid=abc" << QByteArray() << 200
                                         << "商品不存在";
    // {identity} is replaced with the demo account's identity, so the month alone is missing.
    QTest::newRow("missing month") << QByteArray("GET") << "/api/order/listcount.asp?{identity}" << QByteArray() << 200
                                   << "月份格式不正确";
    QTest::newRow("missing order number") << QByteArray("GET") << "/api/order/submit.asp?{identity}" << QByteArray() << 200
                                          << "订单号格式不正确";
    QTest::newRow("bad list time") << QByteArray("POST") << "/api/order/list.asp" << QByteArray("{identity}&starttime=yesterday")
                                   << 200 << "时间格式不正确";
    QTest::newRow("unknown version channel") << QByteArray("GET") << "/api/sys/version.asp?verflag=9" << QByteArray() << 200
                                             << "版本通道不存在";
}

void TestServiceCatalogue::badInputIsRefusedAndTheServiceGoesOn()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, target);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, msg);

    // The identity is put into both target and body, the body as Latin-1 bytes because the request
    // body is a QByteArray.
    const QString identity = m_demo.identity();
    const ServiceProcess::Response response = m_service.request(
        method, QString(target).replace("{identity}", identity), QByteArray(body).replace("{identity}", identity.toLatin1()));
    QCOMPARE(response.status, status);
    // An empty msg skips the tag checks; otherwise status must be anything but "0" and msg must
    // match exactly.
    if (!msg.isEmpty()) {
        QVERIFY(tag(response.body, "status") != QLatin1String("0"));
        QCOMPARE(tag(response.body, "msg"), msg);
    }
    // After every refusal the server test call must still answer "ok", proving the service keeps
    // serving.
    QCOMPARE(m_service.get(QStringLiteral("/api/sys/vtest.asp")), QByteArray("ok"));
}

// A double click on an order row picks the recharge tab by words of the
// product name: phone words first, then "盛大"/"完美" (games), then QQ words;
// anything else goes to the game tab. Every product must land on its own tab.
static QString tabOf(const QString &product)
{
    // Each word is converted from UTF-8, so the Chinese literals match the decoded product names.
    const auto holdsAny = [&](std::initializer_list<const char *> words) {
        return std::any_of(words.begin(), words.end(), [&](const char *w) { return product.contains(QString::fromUtf8(w)); });
    };
    if (holdsAny({"移动", "联通", "电信", "固话"}))
        return QStringLiteral("phone");
    // This check runs before the QQ words, so a game name that also holds "点券" or "钻" still goes
    // to the game tab.
    if (holdsAny({"盛大", "完美"}))
        return QStringLiteral("game");
    if (holdsAny({"腾讯", "钻", "QQ", "点券"}))
        return QStringLiteral("QQ");
    // Anything matching no list falls through to game, so the "all games" rows pass without naming
    // any word.
    return QStringLiteral("game");
}

void TestServiceCatalogue::productNamesPickTheirTabOnDoubleClick_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("tab");
    QTest::newRow("Q币Q点") << "shoptype=2&qqtype=0" << "QQ";
    QTest::newRow("QQ服务") << "shoptype=2&qqtype=1" << "QQ";
    QTest::newRow("QQ点券") << "shoptype=2&qqtype=2" << "QQ";
    QTest::newRow("all games") << "shoptype=3" << "game";
}

void TestServiceCatalogue::productNamesPickTheirTabOnDoubleClick()
{
    QFETCH(QString, list);
    QFETCH(QString, tab);
    // Splitting on "<item>" and dropping the text before the first one leaves one piece per
    // product; an empty list fails, so the loop cannot pass by doing nothing.
    const QStringList records = Gbk::decode(m_service.get("/api/item/hotlist.asp?" + list)).split(QStringLiteral("<item>")).mid(1);
    QVERIFY(!records.isEmpty());
    for (const QString &record : records) {
        // tag reads bytes, so each decoded record is encoded back to GBK before the name is read.
        const QString name = tag(Gbk::encode(record), QStringLiteral("shopname"));
        // The product name is printed on failure to show which one landed on the wrong tab.
        QVERIFY2(tabOf(name) == tab, qPrintable(name));
    }
}

// Builds main with a QCoreApplication, so the tests run without a GUI.
QTEST_GUILESS_MAIN(TestServiceCatalogue)
#include "test_service_catalogue.moc"
