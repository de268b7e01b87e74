/*
 * Renders the HTML pages that browsers opened from the client see, and registers them in
 * addWebPages. Browsers come in through the jump handlers, which check the client's userid and
 * token with Accounts::session, store the token in the tvlsid cookie and redirect. The portal and
 * web pages later find the account from that cookie through browserAccount, and most show
 * signInFirst without it. The upgrade payment and complaint pages take userid and token as
 * parameters instead, and carry them in hidden form fields. Routes whose forms change data are
 * wrapped so that posts from other sites get a 403.
 */
#include "Api.h"
#include "Assets.h"
#include "Call.h"
#include "Catalogue.h"
#include "Service.h"

#include <QRegularExpression>
#include <QUrl>

// The web side of the service that the client opens in a browser: the
// signed-in jumps, the account portal, the web version, the upgrade payment
// and the complaint page. A browser is signed in by a cookie that holds the
// session token of the client that opened it.
namespace {

// The cookie name is shared by signedInJump, which sets it, and by browserAccount and security,
// which read it.
const char SessionCookie[] = "tvlsid";

// The client appends its page address unencoded as the last parameter
// ("&jumplink=/umc/notice/?id=3"), so it is everything after "name=".
QString trailingParam(const Call &call, const char *name)
{
    // The raw request target is read instead of parsed parameters, so "&" and "=" inside the page
    // address stay part of the value.
    const QString target = QString::fromLatin1(call.request().target);
    const qsizetype question = target.indexOf(QLatin1Char('?'));
    if (question < 0)
        return {};
    const QString query = target.mid(question + 1);
    const QString key = QLatin1String(name) + QLatin1Char('=');
    if (query.startsWith(key, Qt::CaseInsensitive))
        return query.mid(key.size());
    const qsizetype at = query.indexOf(QLatin1Char('&') + key, 0, Qt::CaseInsensitive);
    // The key matches ignoring case, at the start of the query or after "&". For
    // "a=1&jumplink=/x?id=3", at is 3 and the value starts at 3 + 9 + 1, giving "/x?id=3".
    return at < 0 ? QString() : query.mid(at + key.size() + 1);
}

std::optional<Account> browserAccount(Call &call, Database &db)
{
    return Accounts::sessionByToken(db, call.cookie(SessionCookie));
}

QString link(const QString &href, const QString &text)
{
    // Both href and text are escaped, so addresses taken from requests can be passed in directly.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(htmlEscape(href), htmlEscape(text));
}

void signInFirst(Call &call)
{
    call.page(QStringLiteral("请先登录"), QStringLiteral("<p>请在Tovalu客户端登录后,从客户端打开本页面。</p>"));
}

// Signs the browser in with the client's session and sends it on.
void signedInJump(Call &call, Database &db, const QString &target, const QString &fallback)
{
    // The session comes from the userid and token parameters. The cookie is set only after that
    // check succeeds.
    const auto account = Accounts::session(db, call.param("userid"), call.param("token"));
    if (!account)
        return call.page(QStringLiteral("登录已失效"),
                         QStringLiteral("<p>登录信息已失效,请在客户端重新登录。</p><p>%1</p>")
                             .arg(link(QStringLiteral("/umc/"), QStringLiteral("进入用户中心"))));
    call.setCookie(SessionCookie, call.param("token"));
    // Any target that isLocalPath rejects, including an empty one, goes to the fallback page
    // instead.
    call.redirect(isLocalPath(target) ? target : fallback);
}

void portalJump(Call &call, Database &db)
{
    // The two jumps differ only in the parameter they read and their fallback page.
    signedInJump(call, db, trailingParam(call, "jumplink"), QStringLiteral("/umc/"));
}

void webQuickLogin(Call &call, Database &db)
{
    signedInJump(call, db, trailingParam(call, "url"), QStringLiteral("/page/"));
}

void subLogin(Call &call, Database &)
{
    // Local paths are redirected directly. Other addresses are never redirected: a valid http or
    // https URL with a host is shown as a link, and anything else gets a 400 page.
    const QString target = trailingParam(call, "jumpurl");
    if (isLocalPath(target))
        return call.redirect(target);
    const QUrl url(target, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return call.page(QStringLiteral("地址无效"), QStringLiteral("<p>跳转地址无效。</p>"), 400);
    call.page(QStringLiteral("即将离开Tovalu"), QStringLiteral("<p>您将前往: %1</p>").arg(link(target, target)));
}

QString accountSummary(const Account &account)
{
    // A level with no catalogue edition is shown as its number.
    const Catalogue::Edition *edition = Catalogue::edition(account.level);
    return QStringLiteral("<table><tr><th>帐号</th><td>%1</td></tr><tr><th>版本</th><td>%2</td></tr>"
                          "<tr><th>余额</th><td>%3 元</td></tr><tr><th>积分</th><td>%4</td></tr></table>")
        .arg(htmlEscape(account.loginname), edition ? edition->name : QString::number(account.level),
             Wire::money(account.balance), QString::number(account.points));
}

void portalHome(Call &call, Database &db)
{
    // Without a cookie session, the home page shows registration and recovery links instead of
    // signInFirst.
    const auto account = browserAccount(call, db);
    if (!account)
        return call.page(QStringLiteral("Tovalu用户中心"),
                         QStringLiteral("<p>请在客户端登录后进入用户中心。</p><p>%1 | %2</p>")
                             .arg(link(QStringLiteral("/umc/reg/phone/"), QStringLiteral("注册帐号")),
                                  link(QStringLiteral("/umc/forgot/password/"), QStringLiteral("找回密码"))));
    call.page(QStringLiteral("Tovalu用户中心"),
              accountSummary(*account)
                  + QStringLiteral("<ul><li>%1</li><li>%2</li><li>%3</li><li>%4</li></ul>")
                        .arg(link(QStringLiteral("/umc/fund/deposit/"), QStringLiteral("资金储值")),
                             link(QStringLiteral("/umc/security/"), QStringLiteral("安全设置")),
                             link(QStringLiteral("/umc/bind/?cc=1"), QStringLiteral("绑定淘宝店铺")),
                             link(QStringLiteral("/umc/helpcenter/"), QStringLiteral("帮助中心"))));
}

// In fen: 1000000 fen is the 10000-yuan cap.
constexpr qint64 MaxDepositFen = 1000000;

// Demo funds: the agent tops up the balance with any amount up to 10000 yuan.
void deposit(Call &call, Database &db)
{
    const auto account = browserAccount(call, db);
    if (!account)
        return signInFirst(call);
    QString message;
    qint64 balance = account->balance;
    if (call.isPost()) {
        const auto amount = Wire::parseMoney(call.param("amount"));
        // parseMoney yields fen. A missing, zero, negative or over-cap amount only sets an error
        // message and leaves the balance alone.
        if (!amount || *amount <= 0 || *amount > MaxDepositFen) {
            message = QStringLiteral("<p style=\"color:red\">储值金额须在0.01至10000元之间。</p>");
        } else {
            Accounts::addBalance(db, account->id, *amount);
            // The shown balance adds the amount locally rather than rereading the account.
            balance += *amount;
            message = QStringLiteral("<p style=\"color:green\">储值成功,到账%1元。</p>").arg(Wire::money(*amount));
        }
    }
    // GET and POST both render the form. A POST adds its result message above it.
    call.page(QStringLiteral("资金储值"),
              message
                  + QStringLiteral("<p>当前余额: %1 元</p><form method=\"post\" action=\"/umc/fund/deposit/\">"
                                   "储值金额: <input name=\"amount\" value=\"100\"> 元 "
                                   "<button type=\"submit\">立即储值(演示资金)</button></form>")
                        .arg(Wire::money(balance)));
}

QString helpText(int id)
{
    // A few fixed ids come first, then the product catalogue. An unknown id gives an empty text,
    // which makes helpCenter show the index.
    switch (id) {
    case 134: return QStringLiteral("号码信息由运营商提供,部分号码(如新入网、携号转网号码)查询不到姓名或余额。");
    case 150: return QStringLiteral("升级折扣券可在活动中领取,或联系在线客服获取。");
    case 151: return QStringLiteral("折扣券为16位代码,升级时填写,按升级原价七折计费,每张限用一次。");
    case 155: return QStringLiteral("流量包按面值的95%计算进价,版本越高进价越低。");
    default: break;
    }
    if (const Catalogue::Product *product = Catalogue::product(id))
        return product->name + QStringLiteral(": ") + product->desc;
    return {};
}

void helpCenter(Call &call, Database &)
{
    // A missing or non-numeric id becomes 0, which has no text and shows the link list. Both help
    // routes use this handler.
    const int id = int(call.params().integer(QStringLiteral("id")).value_or(0));
    const QString text = helpText(id);
    if (text.isEmpty())
        return call.page(QStringLiteral("帮助中心"),
                         QStringLiteral("<ul><li>%1</li><li>%2</li><li>%3</li></ul>")
                             .arg(link(QStringLiteral("/umc/helpcenter/detail/?id=134"), QStringLiteral("为什么查不到号码信息?")),
                                  link(QStringLiteral("/umc/helpcenter/detail/?id=150"), QStringLiteral("如何获取折扣券?")),
                                  link(QStringLiteral("/umc/helpcenter/detail/?id=155"), QStringLiteral("流量价格表"))));
    call.page(QStringLiteral("帮助中心"), QStringLiteral("<p>%1</p>").arg(htmlEscape(text)));
}

struct MallItem
{
    int id;
    const char *title;
    const char *text;
};

// Looked up by id in mallItem. Only 20007 and 20008 have a purchase form.
const MallItem MallItems[] = {
    {20007, "号码查询次数", "10次号码信息查询,花费1.00元余额。"},
    {20008, "积分特惠次数", "5次积分特惠充值机会,花费500积分。"},
    {20009, "Marbel快充活动", "活动期间Marbel快充通道每笔返积分翻倍。"},
    {30001, "小票打印机", "58mm热敏小票打印机,支持USB连接。"},
    {30002, "Vardo安全锁", "USB安全锁,绑定后只有插入Vardo的电脑才能下单。"},
};

void mallItem(Call &call, Database &db)
{
    const int id = int(call.params().integer(QStringLiteral("id")).value_or(0));
    const MallItem *item = nullptr;
    // A linear scan over the table. The last match would win, but the ids here are distinct.
    for (const MallItem &candidate : MallItems) {
        if (candidate.id == id)
            item = &candidate;
    }
    // Ids 20101 to 20105 map to edition levels 1 to 5 and are answered before the item lookup. For
    // example, 20103 shows edition 3's offer price.
    if (id > 20100 && id <= 20105) {
        const Catalogue::Edition *edition = Catalogue::edition(id - 20100);
        return call.page(edition->name, QStringLiteral("<p>%1 优惠价 %2 元,请在客户端点击“点此升级”办理。</p>")
                                            .arg(edition->name, Wire::money(edition->offerFen)));
    }
    if (!item)
        return call.page(QStringLiteral("商品不存在"), QStringLiteral("<p>该商品已下架。</p>"), 404);

    QString message;
    // Other items get no form, and a POST to them just shows the page.
    const bool buyable = id == 20007 || id == 20008;
    if (buyable && call.isPost()) {
        const auto account = browserAccount(call, db);
        if (!account)
            return signInFirst(call);
        // Each purchase is a single UPDATE whose WHERE clause also requires 100 fen of balance or
        // 500 points. The check and the deduction are therefore one statement, and done requires
        // db.run to return 1.
        const bool done = id == 20007 ? db.run("UPDATE accounts SET qcount = qcount + 10, balance = balance - 100"
                                               " WHERE id = ? AND balance >= 100", account->id) == 1
                                      : db.run("UPDATE accounts SET discount = discount + 5, points = points - 500"
                                               " WHERE id = ? AND points >= 500", account->id) == 1;
        message = done ? QStringLiteral("<p style=\"color:green\">兑换成功。</p>")
                       : QStringLiteral("<p style=\"color:red\">余额或积分不足。</p>");
    }
    const QString form = buyable ? QStringLiteral("<form method=\"post\"><button type=\"submit\">立即兑换</button></form>")
                                 : QString();
    call.page(QString::fromUtf8(item->title), message + QStringLiteral("<p>%1</p>").arg(QString::fromUtf8(item->text)) + form);
}

void notice(Call &call, Database &db)
{
    Database::Query q = db.query("SELECT title, addtime, content FROM notices WHERE id = ?",
                                 call.params().integer(QStringLiteral("id")).value_or(0));
    if (!q.next())
        return call.page(QStringLiteral("公告不存在"), QStringLiteral("<p>该公告不存在或已删除。</p>"), 404);
    // The date and content are escaped. The title goes to call.page as the page title.
    call.page(q.text(0), QStringLiteral("<p><small>%1</small></p><p>%2</p>").arg(htmlEscape(q.text(1)), htmlEscape(q.text(2))));
}

// The login and payment passwords are changed here, from their current value.
// Wrong current values count as failed logins or wrong transaction passwords.
// A changed password ends the account's other sessions.
void security(Call &call, Service &service)
{
    Database &db = service.db();
    const auto account = browserAccount(call, db);
    if (!account)
        return signInFirst(call);
    QString message;
    if (call.isPost()) {
        const bool payment = call.param("kind") == QLatin1String("pay");
        // The stored value is compared with Wire::shortMd5 of the submitted old password.
        const QString current = payment ? account->paypass : account->password;
        const QString fresh = call.param("new");
        // Payment and login passwords have separate throttles. A wrong old login password here
        // counts like a failed login.
        FailureThrottle &tries = payment ? service.payPasswords() : service.loginThrottle();
        const auto refusal = [](const QString &text) { return QStringLiteral("<p style=\"color:red\">%1</p>").arg(text); };
        // Every POST with a wrong old password counts against the throttle. The length of the new
        // password is checked only after the old one is right.
        switch (tries.check(account->id, Wire::shortMd5(call.param("old")) == current, Wire::nowMs())) {
        case FailureThrottle::Verdict::Locked:
            message = refusal(payment ? payPasswordLocked(tries) : loginLocked(tries));
            break;
        case FailureThrottle::Verdict::Wrong: message = refusal(QStringLiteral("原密码不正确。")); break;
        case FailureThrottle::Verdict::Right:
            if (fresh.size() < 6 || fresh.size() > 20) {
                message = refusal(QStringLiteral("新密码须为6-20位。"));
                break;
            }
            db.run(payment ? "UPDATE accounts SET paypass = ? WHERE id = ?" : "UPDATE accounts SET password = ? WHERE id = ?",
                   Wire::shortMd5(fresh), account->id);
            // The current cookie's token is passed along, so this browser's session is the one
            // kept.
            Accounts::closeSessions(db, account->id, call.cookie(SessionCookie));
            message = QStringLiteral("<p style=\"color:green\">密码已修改。</p>");
        }
    }
    const QString form = QStringLiteral(
        "<form method=\"post\" action=\"/umc/security/\"><select name=\"kind\"><option value=\"login\">登录密码</option>"
        "<option value=\"pay\">交易密码</option></select> 原密码 <input type=\"password\" name=\"old\"> "
        "新密码 <input type=\"password\" name=\"new\"> <button type=\"submit\">修改</button></form>");
    // Bindings show only as bound or not, and the mobile number is masked.
    call.page(QStringLiteral("安全设置"),
              message + QStringLiteral("<p>硬件绑定: %1; Vardo绑定: %2; 绑定手机: %3</p>")
                            .arg(account->mac.isEmpty() ? QStringLiteral("未绑定") : QStringLiteral("已绑定"),
                                 account->ukey.isEmpty() ? QStringLiteral("未绑定") : QStringLiteral("已绑定"),
                                 htmlEscape(account->maskedMobile()))
                  + form);
}

constexpr int MaxShops = 20;

// Taobao shops are bound here, up to MaxShops; the hosting window then finds them.
void bindShop(Call &call, Database &db)
{
    const auto account = browserAccount(call, db);
    if (!account)
        return signInFirst(call);
    QString message;
    if (call.isPost()) {
        const QString name = call.param("bindaccount").trimmed();
        // The count is read before validation. The block ends the count query before the writes
        // below.
        qint64 bound = 0;
        {
            Database::Query count = db.query("SELECT COUNT(*) FROM shops WHERE account_id = ?", account->id);
            bound = count.next() ? count.integer(0) : 0;
        }
        // A name of 1 to 30 characters after trimming is accepted. The count taken before this
        // insert is compared, so with 20 shops already bound the next one is refused.
        if (name.isEmpty() || name.size() > 30) {
            message = QStringLiteral("<p style=\"color:red\">请填写1-30个字符的淘宝帐号。</p>");
        } else if (bound >= MaxShops) {
            message = QStringLiteral("<p style=\"color:red\">每个帐号最多绑定%1个淘宝店铺。</p>").arg(MaxShops);
        } else {
            db.run("INSERT INTO shops (account_id, bindaccount, openid) VALUES (?, ?, '')", account->id, name);
            // The openid is derived from the new row id: row 7 gets 'TB10007'.
            db.run("UPDATE shops SET openid = 'TB' || (10000 + id) WHERE id = ?", db.lastInsertId());
            message = QStringLiteral("<p style=\"color:green\">店铺已绑定。</p>");
        }
    }
    QString rows;
    // The list is read after any insert, so a new shop shows in the same response.
    Database::Query q = db.query("SELECT bindaccount, openid FROM shops WHERE account_id = ? ORDER BY id", account->id);
    while (q.next())
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(htmlEscape(q.text(0)), htmlEscape(q.text(1)));
    call.page(QStringLiteral("绑定淘宝店铺"),
              message + QStringLiteral("<table><tr><th>淘宝帐号</th><th>店铺编号</th></tr>%1</table>"
                                       "<form method=\"post\" action=\"/umc/bind/\">淘宝帐号: <input name=\"bindaccount\"> "
                                       "<button type=\"submit\">绑定店铺</button></form>")
                            .arg(rows));
}

void registration(Call &call, Database &)
{
    call.page(QStringLiteral("注册帐号"), QStringLiteral("<p>演示环境不开放注册,请使用演示帐号 demo 登录。</p>"));
}

void forgotPassword(Call &call, Database &)
{
    call.page(QStringLiteral("找回密码"), QStringLiteral("<p>演示帐号的登录密码与交易密码均为 123456。</p>"));
}

// The client's "Ruvik" button opens the operator's customer-management tool
// here. This service has no such tool, and its page says so.
void ruvik(Call &call, Database &)
{
    call.page(QStringLiteral("Ruvik客户管理"),
              QStringLiteral("<p>Ruvik是运营方的客户管理工具。</p>"
                             "<p>本服务是Tovalu的参考服务,不包含Ruvik。常用客户的号码可以保存在客户端的电话簿中。</p>"
                             "<p>%1</p>")
                  .arg(link(QStringLiteral("/umc/helpcenter/"), QStringLiteral("帮助中心"))));
}

void webHome(Call &call, Database &db)
{
    const auto account = browserAccount(call, db);
    if (!account)
        return signInFirst(call);
    call.page(QStringLiteral("Tovalu WEB版"),
              accountSummary(*account)
                  + QStringLiteral("<ul><li>%1</li><li>%2</li><li>%3</li><li>%4</li></ul>")
                        .arg(link(QStringLiteral("/page/order/"), QStringLiteral("订单查询")),
                             link(QStringLiteral("/page/reports/"), QStringLiteral("利润统计")),
                             link(QStringLiteral("/page/personal/"), QStringLiteral("个人信息")),
                             link(QStringLiteral("/page/offline/query/"), QStringLiteral("托管记录"))));
}

void webPersonal(Call &call, Database &db)
{
    const auto account = browserAccount(call, db);
    if (!account)
        return signInFirst(call);
    call.page(QStringLiteral("个人信息"), accountSummary(*account)
                                          + QStringLiteral("<p>升级版本可以获得更低的进价,请在客户端点击“点此升级”。</p>"));
}

void webOrders(Call &call, Database &db)
{
    const auto account = browserAccount(call, db);
    if (!account)
        return signInFirst(call);
    // The indexes match ostatus 0 to 4. Any other value is printed as its number.
    static const char *const states[] = {"等待充值", "充值中", "充值成功", "充值失败", "部分到账"};
    QString rows;
    Database::Query q = db.query("SELECT addtime, account, operators, parvalue, inprice, seprice, ostatus, tranid"
                                 " FROM orders WHERE account_id = ? ORDER BY addtime DESC LIMIT 200",
                                 account->id);
    while (q.next()) {
        const qint64 state = q.integer(6);
        // inprice is in fen and formatted by Wire::money. seprice is printed as stored, and the
        // system order number gets a TVL prefix.
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td><td>%7</td>"
                               "<td>TVL%8</td></tr>")
                    .arg(htmlEscape(q.text(0)), htmlEscape(q.text(1)), htmlEscape(q.text(2)), htmlEscape(q.text(3)),
                         Wire::money(q.integer(4)), htmlEscape(q.text(5)),
                         state >= 0 && state <= 4 ? QString::fromUtf8(states[state]) : QString::number(state),
                         htmlEscape(q.text(7)));
    }
    call.page(QStringLiteral("订单查询"),
              QStringLiteral("<table><tr><th>时间</th><th>帐号</th><th>产品</th><th>面值</th><th>进价</th><th>售价</th>"
                             "<th>状态</th><th>系统订单</th></tr>%1</table>")
                  .arg(rows));
}

// Profit per day: sell price less purchase price of the successful orders.
void webReports(Call &call, Database &db)
{
    const auto account = browserAccount(call, db);
    if (!account)
        return signInFirst(call);
    QString rows;
    // Days are the first ten characters of addtime. Only ostatus 2 orders count, and at most the
    // 31 latest days. seprice is converted to integer hundredths so both sums are in fen: '12.34'
    // becomes 1234.
    Database::Query q = db.query("SELECT substr(addtime, 1, 10), COUNT(*), SUM(inprice),"
                                 " SUM(CAST(ROUND(CAST(seprice AS REAL) * 100) AS INTEGER))"
                                 " FROM orders WHERE account_id = ? AND ostatus = 2 GROUP BY 1 ORDER BY 1 DESC LIMIT 31",
                                 account->id);
    while (q.next()) {
        // Profit is the sell total minus the purchase total: 1234 and 1000 give 234 fen.
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td></tr>")
                    .arg(q.text(0), QString::number(q.integer(1)), Wire::money(q.integer(2)),
                         Wire::money(q.integer(3)), Wire::money(q.integer(3) - q.integer(2)));
    }
    call.page(QStringLiteral("利润统计"),
              QStringLiteral("<table><tr><th>日期</th><th>成功笔数</th><th>进价合计</th><th>售价合计</th><th>利润</th></tr>"
                             "%1</table>")
                  .arg(rows));
}

void webHostingRecords(Call &call, Database &db)
{
    const auto account = browserAccount(call, db);
    if (!account)
        return signInFirst(call);
    QString rows;
    Database::Query q = db.query("SELECT tid, buyer, paytime, dealtime, orderdesc FROM hosting_records"
                                 " WHERE account_id = ? ORDER BY paytime DESC",
                                 account->id);
    while (q.next()) {
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td></tr>")
                    .arg(htmlEscape(q.text(0)), htmlEscape(q.text(1)), htmlEscape(q.text(2)), htmlEscape(q.text(3)),
                         htmlEscape(q.text(4)));
    }
    call.page(QStringLiteral("托管记录"),
              QStringLiteral("<table><tr><th>淘宝订单号</th><th>买家</th><th>支付时间</th><th>处理时间</th><th>描述</th></tr>"
                             "%1</table>")
                  .arg(rows));
}

// One computed upgrade: the current and target editions, the price in fen, and whether a coupon
// set that price.
struct UpgradeOffer
{
    const Catalogue::Edition *from = nullptr;
    const Catalogue::Edition *to = nullptr;
    qint64 priceFen = 0;
    bool coupon = false;
};

// The price of an upgrade is the difference of the offer prices, or 70 % of
// the difference of the list prices with a valid coupon.
std::optional<UpgradeOffer> upgradeOffer(Database &db, const Account &account, int target, const QString &coupon)
{
    UpgradeOffer offer;
    offer.from = Catalogue::edition(account.level);
    offer.to = Catalogue::edition(target);
    // Unknown levels, and targets not above the current level, give no offer.
    if (!offer.from || !offer.to || target <= account.level)
        return std::nullopt;
    // Without a coupon, offer prices of 5000 and 20000 fen give 15000.
    offer.priceFen = offer.to->offerFen - offer.from->offerFen;
    if (!coupon.isEmpty()) {
        // The coupon is only checked here. It is marked used after payment, in upgradePayment.
        Database::Query q = db.query("SELECT 1 FROM coupons WHERE code = ? AND used = 0", coupon);
        if (q.next()) {
            offer.coupon = true;
            // With an unused coupon, list prices of 10000 and 30000 fen give 14000. Integer
            // division drops any fraction of a fen.
            offer.priceFen = (offer.to->listFen - offer.from->listFen) * 7 / 10;
        }
    }
    return offer;
}

void upgradePayment(Call &call, Database &db)
{
    // The session comes from parameters rather than the cookie, because the client opens this page
    // itself and the form posts them back.
    const auto account = Accounts::session(db, call.param("userid"), call.param("token"));
    if (!account)
        return call.page(QStringLiteral("登录已失效"), QStringLiteral("<p>登录信息已失效,请在客户端重新登录。</p>"));
    const int target = int(call.params().integer(QStringLiteral("tolevel")).value_or(-1));
    const QString coupon = call.param("coupon").trimmed();
    const auto offer = upgradeOffer(db, *account, target, coupon);
    if (!offer)
        return call.page(QStringLiteral("无法升级"), QStringLiteral("<p>当前版本不能升级到所选版本。</p>"));

    // GET shows the price and a confirmation form, and POST pays. The offer is recomputed on every
    // request, so a coupon used in the meantime no longer lowers the price.
    if (call.isPost()) {
        if (account->balance < offer->priceFen)
            return call.page(QStringLiteral("余额不足"),
                             QStringLiteral("<p>账户余额不足,请先%1。</p>")
                                 .arg(link(QStringLiteral("/umc/fund/deposit/"), QStringLiteral("储值"))));
        // Level and balance change in one statement. The coupon is marked used afterwards, in a
        // second one.
        db.run("UPDATE accounts SET level = ?, balance = balance - ? WHERE id = ?", target, offer->priceFen,
               account->id);
        if (offer->coupon)
            db.run("UPDATE coupons SET used = 1 WHERE code = ?", coupon);
        return call.page(QStringLiteral("升级成功"),
                         QStringLiteral("<p>已升级到%1,花费%2元。请在客户端重新登录。</p>")
                             .arg(offer->to->name, Wire::money(offer->priceFen)));
    }
    // Hidden fields carry userid, token, tolevel and coupon back, so the POST can resolve the
    // session and recompute the same offer.
    const QString hidden = QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">");
    call.page(QStringLiteral("版本升级支付"),
              QStringLiteral("<p>%1 → %2</p><p>应付金额: <b>%3</b> 元%4</p><p>账户余额: %5 元</p>"
                             "<form method=\"post\" action=\"/api/user/newup.asp\">%6%7%8%9"
                             "<button type=\"submit\">确认支付</button></form>")
                  .arg(offer->from->name, offer->to->name, Wire::money(offer->priceFen),
                       offer->coupon ? QStringLiteral("(已使用折扣券)") : QString(), Wire::money(account->balance),
                       hidden.arg(QStringLiteral("userid"), QString::number(account->id)),
                       hidden.arg(QStringLiteral("token"), htmlEscape(call.param("token"))),
                       hidden.arg(QStringLiteral("tolevel"), QString::number(target)),
                       hidden.arg(QStringLiteral("coupon"), htmlEscape(coupon))));
}

void complaint(Call &call, Database &db)
{
    const auto account = Accounts::session(db, call.param("userid"), call.param("token"));
    if (!account)
        return call.page(QStringLiteral("登录已失效"), QStringLiteral("<p>登录信息已失效,请在客户端重新登录。</p>"));
    // The order number is accepted with or without a TVL prefix in any case, matching how the
    // order pages display it.
    QString tranid = call.param("orderid");
    if (tranid.startsWith(QLatin1String("TVL"), Qt::CaseInsensitive))
        tranid = tranid.mid(3);
    Database::Query q = db.query("SELECT orderid, account, operators, parvalue, addtime FROM orders"
                                 " WHERE account_id = ? AND tranid = ?",
                                 account->id, tranid);
    // An empty number is refused even though the query has already run.
    if (tranid.isEmpty() || !q.next())
        return call.page(QStringLiteral("订单不存在"), QStringLiteral("<p>找不到该订单,无法投诉。</p>"));

    if (call.isPost()) {
        const QString content = call.param("content").trimmed();
        // Content must be 1 to 500 characters after trimming. Nothing is stored otherwise.
        if (content.isEmpty() || content.size() > 500)
            return call.page(QStringLiteral("订单投诉"), QStringLiteral("<p>请填写1-500字的投诉内容。</p>"));
        db.run("INSERT INTO complaints (account_id, tranid, content, addtime) VALUES (?, ?, ?, ?)", account->id,
               tranid, content, Wire::dateTime(QDateTime::currentDateTime()));
        return call.page(QStringLiteral("投诉已受理"), QStringLiteral("<p>您的投诉已提交,客服将尽快处理。</p>"));
    }
    const QString hidden = QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">");
    call.page(QStringLiteral("订单投诉"),
              QStringLiteral("<table><tr><th>系统订单</th><td>TVL%1</td></tr><tr><th>客户订单</th><td>%2</td></tr>"
                             "<tr><th>充值号码</th><td>%3</td></tr><tr><th>产品</th><td>%4</td></tr>"
                             "<tr><th>面值</th><td>%5</td></tr><tr><th>提交时间</th><td>%6</td></tr></table>"
                             "<form method=\"post\" action=\"/api/order/ts.asp\">%7%8%9"
                             "<p><textarea name=\"content\" rows=\"5\" cols=\"50\"></textarea></p>"
                             "<button type=\"submit\">提交投诉</button></form>")
                  .arg(htmlEscape(tranid), htmlEscape(q.text(0)), htmlEscape(q.text(1)), htmlEscape(q.text(2)),
                       htmlEscape(q.text(3)), htmlEscape(q.text(4)),
                       hidden.arg(QStringLiteral("userid"), QString::number(account->id)),
                       hidden.arg(QStringLiteral("token"), htmlEscape(call.param("token"))),
                       hidden.arg(QStringLiteral("orderid"), QStringLiteral("TVL") + htmlEscape(tranid))));
}

void staticFile(Call &call, Database &)
{
    // Only the last path segment names the asset, so '/static/img/a.png' looks up 'a.png'.
    const QString name = QString::fromStdString(call.request().path).section(QLatin1Char('/'), -1);
    const EmbeddedAsset *asset = findAsset(name);
    if (!asset)
        return call.page(QStringLiteral("404 页面不存在"), QStringLiteral("<p>您访问的文件不存在。</p>"), 404);
    // fromRawData wraps the embedded bytes without copying them.
    call.bytes(QByteArray::fromRawData(reinterpret_cast<const char *>(asset->data), qsizetype(asset->size)),
               assetContentType(name));
}

} // namespace

void addWebPages(Router &router, Service &service)
{
    Database &db = service.db();
    const int both = Router::GetOrPost;
    // Pages whose form changes something take posts from this site's own pages only.
    const auto form = [](Router::Handler handler) -> Router::Handler {
        return [handler](Call &call) {
            // A GET always passes. A POST for which comesFromThisSite fails gets a 403 page before
            // the handler runs.
            if (call.isPost() && !call.comesFromThisSite())
                return call.page(QStringLiteral("403 禁止访问"), QStringLiteral("<p>请从本站页面提交表单。</p>"), 403);
            handler(call);
        };
    };
    // Jumps and the sub-login take GET only. The upgrade payment and complaint pages take both,
    // because their forms post back to themselves.
    router.add(QStringLiteral("/api/user/gotxz.asp"), Router::Get, withDatabase(db, portalJump));
    router.add(QStringLiteral("/page/Quicklogin/"), Router::Get, withDatabase(db, webQuickLogin));
    router.add(QStringLiteral("/page/login/sublogin.asp"), Router::Get, withDatabase(db, subLogin));
    router.add(QStringLiteral("/api/user/newup.asp"), both, form(withDatabase(db, upgradePayment)));
    router.add(QStringLiteral("/api/order/ts.asp"), both, form(withDatabase(db, complaint)));

    router.add(QStringLiteral("/umc/"), Router::Get, withDatabase(db, portalHome));
    router.add(QStringLiteral("/umc/fund/deposit/"), both, form(withDatabase(db, deposit)));
    router.add(QStringLiteral("/umc/helpcenter/"), Router::Get, withDatabase(db, helpCenter));
    router.add(QStringLiteral("/umc/helpcenter/detail/"), Router::Get, withDatabase(db, helpCenter));
    router.add(QStringLiteral("/umc/mall/detail/index.html"), both, form(withDatabase(db, mallItem)));
    router.add(QStringLiteral("/umc/notice/"), Router::Get, withDatabase(db, notice));
    // security needs Service for its throttles, so it is wrapped directly rather than through
    // withDatabase.
    router.add(QStringLiteral("/umc/security/"), both, form([&service](Call &call) { security(call, service); }));
    router.add(QStringLiteral("/umc/bind/"), both, form(withDatabase(db, bindShop)));
    router.add(QStringLiteral("/umc/reg/phone/"), Router::Get, withDatabase(db, registration));
    router.add(QStringLiteral("/umc/forgot/password/"), Router::Get, withDatabase(db, forgotPassword));

    router.add(QStringLiteral("/ruvik/"), Router::Get, withDatabase(db, ruvik));

    router.add(QStringLiteral("/page/"), Router::Get, withDatabase(db, webHome));
    router.add(QStringLiteral("/page/personal/"), Router::Get, withDatabase(db, webPersonal));
    router.add(QStringLiteral("/page/order/"), Router::Get, withDatabase(db, webOrders));
    router.add(QStringLiteral("/page/reports/"), Router::Get, withDatabase(db, webReports));
    router.add(QStringLiteral("/page/offline/query/"), Router::Get, withDatabase(db, webHostingRecords));

    // Every path under /static/ matches by prefix and is served from embedded assets.
    router.addPrefix(QStringLiteral("/static/"), Router::Get, withDatabase(db, staticFile));
}
