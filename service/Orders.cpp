/*
 * OrderBook takes a submitted order from its checks to a charged row, then settles it over time.
 * submit checks the order id, the forced account status, the transaction password, the machine
 * binding and the key. It then prices the order through priceOrder into a Priced value and, in one
 * transaction, inserts the row, sets its tranid and charges the balance. advance moves rows from
 * ostatus 0 (submitted) to 1 (recharging) after settleMs and finishes them at twice settleMs. It
 * is cheap to call often, because pending keeps m_nextDueMs at the earliest time anything is due.
 * finish is the one place that writes a final status, refunds and rebates, and setStatus and
 * settleAll reach it for manual changes.
 */
#include "Orders.h"

#include "Accounts.h"
#include "Catalogue.h"
#include "Database.h"
#include "FailureThrottle.h"
#include "MachineBinding.h"

#include <QRegularExpression>

#include <limits>

namespace {

// The largest time, so any real due time wins qMin against it.
constexpr qint64 Never = std::numeric_limits<qint64>::max();

// Holds a refusal text, or the priced order when that text is empty. Fields that do not apply stay
// 0: shopid and area for phone orders, partner for products.
struct Priced
{
    QString refusal;
    QString operators;
    QString parvalue;
    qint64 priceFen = 0;
    int partner = 0;
    int shopid = 0;
    int area = 0;
};

Priced refuse(const QString &why)
{
    Priced p;
    p.refusal = why;
    return p;
}

Priced pricePhone(const Account &account, const Wire::Params &params, bool flow)
{
    const QString number = params.value(QStringLiteral("account"));
    const auto info = Catalogue::lookupNumber(number);
    // Flow orders need a mobile number, so landlines are refused for them.
    if (!info || (flow && info->landline))
        return refuse(QStringLiteral("充值号码格式不正确"));
    // A missing partner reads as -1. Flow orders accept partner 0 only.
    const int partner = int(params.integer(QStringLiteral("partner")).value_or(-1));
    if (!Catalogue::isChannel(partner) || (flow && partner != 0))
        return refuse(QStringLiteral("销售渠道不存在"));
    // The points channel also needs a remaining discount credit, which submit spends.
    if (partner == Catalogue::PointsChannel && account.discount <= 0)
        return refuse(QStringLiteral("积分特惠次数已用完,请先兑换"));

    const auto amount = params.integer(QStringLiteral("amount"));
    auto offers = flow ? Catalogue::flowOffers(*info, account.level)
                       : Catalogue::phoneOffers(*info, partner, account.level);
    // Phone orders may also pick faces sold only in batches, which are appended after the regular
    // offers.
    if (!flow)
        offers += Catalogue::batchOnlyOffers(*info, partner, account.level);
    for (const Catalogue::AmountOffer &offer : offers) {
        // A missing amount skips every offer and ends in the "充值面值不存在" refusal. Otherwise the
        // first offer with the requested face decides, and an off-sale one refuses with its own
        // reason.
        if (!amount || offer.face != *amount)
            continue;
        if (!offer.onSale)
            return refuse(offer.offSaleReason);
        Priced p;
        // operators is the number's attribution, with "流量" appended for flow orders.
        p.operators = info->attribution() + (flow ? QStringLiteral("流量") : QString());
        p.parvalue = QString::number(offer.face);
        p.priceFen = offer.priceFen;
        p.partner = partner;
        return p;
    }
    return refuse(QStringLiteral("充值面值不存在"));
}

Priced priceProduct(const Wire::Params &params, int shoptype)
{
    const Catalogue::Product *product = Catalogue::product(int(params.integer(QStringLiteral("shopid")).value_or(0)));
    if (!product || product->shoptype != shoptype)
        return refuse(QStringLiteral("充值产品不存在"));

    // QQ numbers are 5 to 11 digits without a leading 0. Game accounts are 1 to 120 characters
    // with no control characters.
    static const QRegularExpression qqNumber = Wire::wholeValue("[1-9]\\d{4,10}");
    const QString target = params.value(QStringLiteral("account"));
    // A game account is free text, within one line.
    static const QRegularExpression gameAccount = Wire::wholeValue("[^\\x00-\\x1f\\x7f]{1,120}");
    if (!(shoptype == 2 ? qqNumber : gameAccount).match(target).hasMatch())
        return refuse(QStringLiteral("充值帐号格式不正确"));

    const auto amount = params.integer(QStringLiteral("amount"));
    if (!amount || *amount <= 0 || *amount > 10000)
        return refuse(QStringLiteral("充值金额超出范围"));
    // With lockamount set, only the faces in the comma list rightvalue pass. For "10,30,50",
    // amount 30 passes and amount 20 is refused.
    if (product->lockamount && !product->rightvalue.split(QLatin1Char(',')).contains(QString::number(*amount)))
        return refuse(QStringLiteral("该商品只能按指定面值充值"));
    const QString maintenance = Catalogue::maintenanceReason(*product, int(*amount));
    if (!maintenance.isEmpty())
        return refuse(maintenance);

    const int area = int(params.integer(QStringLiteral("area")).value_or(0));
    // Products with areas require one of their ids. For products without areas, any area value is
    // stored as given.
    if (!product->areas.isEmpty()
        && std::none_of(product->areas.begin(), product->areas.end(), [&](const auto &a) { return a.id == area; }))
        return refuse(QStringLiteral("请选择游戏区服"));

    Priced p;
    p.operators = product->name;
    p.parvalue = QString::number(*amount);
    // The price scales with the amount: unitFen 95 and amount 100 give 9500 fen.
    p.priceFen = product->unitFen * *amount;
    p.shopid = product->shopid;
    p.area = area;
    return p;
}

Priced priceOrder(const Account &account, const Wire::Params &params)
{
    // Shoptypes 1 and 4 are phone and flow recharges priced by pricePhone. Shoptypes 2 and 3 are
    // QQ and game products priced by priceProduct. Any other value, a missing one included, is
    // refused.
    switch (params.integer(QStringLiteral("shoptype")).value_or(0)) {
    case 1: return pricePhone(account, params, false);
    case 4: return pricePhone(account, params, true);
    case 2: return priceProduct(params, 2);
    case 3: return priceProduct(params, 3);
    default: return refuse(QStringLiteral("充值类型不存在"));
    }
}

QString forcedRefusal(int status)
{
    switch (status) {
    case 205: return QStringLiteral("帐号存在安全风险,请先在安全设置中绑定本机或Vardo");
    case 222: return QStringLiteral("您的手机验证已过期,请先进行手机验证");
    default: return QStringLiteral("订单暂时无法受理,请稍后再试");
    }
}

} // namespace

OrderBook::OrderBook(Database &db, MachineBinding &machines, FailureThrottle &payPasswords, FailureThrottle &keys,
                     int settleMs)
    : m_db(db)
    , m_machines(machines)
    , m_payPasswords(payPasswords)
    , m_keys(keys)
    , m_settleMs(qMax(1, settleMs))
{
}

OrderBook::Answer OrderBook::submit(const Account &account, const Wire::Params &params)
{
    Answer answer;
    // The orderid and the balance before charging are echoed in every answer, refusals included.
    answer.orderid = params.value(QStringLiteral("orderid"));
    answer.balance = account.balance;
    auto refused = [&](int status, const QString &msg) {
        answer.status = status;
        answer.msg = msg;
        return answer;
    };

    static const QRegularExpression orderidShape = Wire::wholeValue("[0-9A-Za-z]{1,32}");
    if (!orderidShape.match(answer.orderid).hasMatch())
        return refused(1, QStringLiteral("订单号格式不正确"));
    {
        // An orderid may be used once per account. A second submit with it is refused before
        // anything is charged.
        Database::Query existing = m_db.query("SELECT 1 FROM orders WHERE account_id = ? AND orderid = ?",
                                              account.id, answer.orderid);
        if (existing.next())
            return refused(1, QStringLiteral("订单号重复,请勿重复提交"));
    }
    if (account.forceStatus == 222) {
        // The client keeps the row of an order refused this way and polls it,
        // so the order is kept as failed and unpaid to let the row settle.
        recordUnpaidFailure(account, params, forcedRefusal(222));
        return refused(222, forcedRefusal(222));
    }
    // Status 230 falls through and is accepted with a notice. Every other non-zero forced status
    // refuses with its text from forcedRefusal.
    if (account.forceStatus != 0 && account.forceStatus != 230)
        return refused(account.forceStatus, forcedRefusal(account.forceStatus));
    const qint64 now = Wire::nowMs();
    switch (m_payPasswords.check(account.id, params.value(QStringLiteral("paypass")) == account.paypass, now)) {
    case FailureThrottle::Verdict::Right: break;
    case FailureThrottle::Verdict::Wrong: return refused(1, QStringLiteral("交易密码错误"));
    case FailureThrottle::Verdict::Locked: return refused(1, payPasswordLocked(m_payPasswords));
    }
    // The machine check runs only for bound accounts, and a wrong address answers 205.
    if (!account.mac.isEmpty() && !m_machines.matches(account, params.value(QStringLiteral("mac"))))
        return refused(205, QStringLiteral("本帐号已绑定其他电脑,不能在本机下单"));
    if (!account.ukey.isEmpty()) {
        const QString key = params.value(QStringLiteral("ukey"));
        // No key inserted is no guess.
        const auto verdict = key.isEmpty() ? FailureThrottle::Verdict::Wrong
                                           : m_keys.check(account.id, key == account.ukey, now);
        // Locked and wrong keys both refuse with 205, each with its own message.
        if (verdict == FailureThrottle::Verdict::Locked)
            return refused(205, keyLocked(m_keys));
        if (verdict == FailureThrottle::Verdict::Wrong)
            return refused(205, QStringLiteral("未插入本帐号绑定的Vardo,不能下单"));
    }

    const int shoptype = int(params.integer(QStringLiteral("shoptype")).value_or(0));
    const Priced priced = priceOrder(account, params);
    if (!priced.refusal.isEmpty())
        return refused(1, priced.refusal);

    // With no sale price given, it defaults to the face value: parvalue "50" becomes 5000 fen
    // formatted through Wire::money.
    QString seprice = params.value(QStringLiteral("seprice"));
    if (seprice.isEmpty())
        seprice = Wire::money(priced.parvalue.toLongLong() * 100);
    else if (!Wire::parseMoney(seprice))
        return refused(1, QStringLiteral("销售价格格式不正确"));
    // The balance test uses the account as read for this request, while the charge itself
    // subtracts in SQL.
    if (account.balance < priced.priceFen)
        return refused(1, QStringLiteral("账户余额不足,请先储值"));

    static const QStringList sources = {"PC", "WEB", "OFFLINE", "API", "ANDROID", "IOS", "WEIXIN"};
    // The source is upper-cased and stored only when it is in the list. Anything else, an empty
    // value included, is stored as PC.
    const QString source = params.value(QStringLiteral("source")).toUpper();
    // The insert, the tranid and the charge commit together. Any exception rolls all three back
    // and is rethrown to the caller.
    m_db.begin();
    try {
        m_db.run("INSERT INTO orders (account_id, orderid, shoptype, shopid, partner, area, account, operators,"
                 " parvalue, inprice, seprice, addtime, source, submit_ms) VALUES"
                 " (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 account.id, answer.orderid, shoptype, priced.shopid, priced.partner, priced.area,
                 params.value(QStringLiteral("account")), priced.operators, priced.parvalue, priced.priceFen,
                 seprice, Wire::dateTime(QDateTime::fromMSecsSinceEpoch(now)),
                 sources.contains(source) ? source : QStringLiteral("PC"), now);
        const qint64 row = m_db.lastInsertId();
        // The tranid is the row id offset by 10000000, so row 42 gets "10000042".
        answer.tranid = QString::number(10000000 + row);
        m_db.run("UPDATE orders SET tranid = ? WHERE id = ?", answer.tranid, row);
        // The discount credit is spent only when the partner is 5.
        m_db.run("UPDATE accounts SET balance = balance - ?,"
                 " discount = discount - CASE WHEN ? = 5 THEN 1 ELSE 0 END WHERE id = ?",
                 priced.priceFen, priced.partner, account.id);
        m_db.commit();
    } catch (...) {
        m_db.rollback();
        throw;
    }
    // Makes advance look at the new row no later than settleMs from now.
    pending(now);

    answer.operators = priced.operators;
    // The reply balance is computed from the snapshot rather than read again.
    answer.balance = account.balance - priced.priceFen;
    if (account.forceStatus == 230) {
        answer.status = 230;
        answer.msg = QStringLiteral("订单已受理,请刷新余额");
    } else {
        answer.msg = QStringLiteral("订单提交成功");
    }
    return answer;
}

void OrderBook::recordUnpaidFailure(const Account &account, const Wire::Params &params, const QString &reason)
{
    const Priced priced = priceOrder(account, params);
    // The row is recorded even when pricing refuses. parvalue then falls back to the raw amount,
    // and inprice, shopid, partner and area stay 0.
    const QString parvalue = priced.refusal.isEmpty() ? priced.parvalue : params.value(QStringLiteral("amount"));
    const qint64 now = Wire::nowMs();
    const QString when = Wire::dateTime(QDateTime::fromMSecsSinceEpoch(now));
    // The row is stored as finished and failed (ostatus 3), with fstatus 0 and an empty sale
    // price. The balance is left unchanged, and no transaction is used.
    m_db.run("INSERT INTO orders (account_id, orderid, shoptype, shopid, partner, area, account, operators, parvalue,"
             " inprice, seprice, ostatus, fstatus, faildesc, addtime, rcvtime, submit_ms) VALUES"
             " (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', 3, 0, ?, ?, ?, ?)",
             account.id, params.value(QStringLiteral("orderid")),
             params.integer(QStringLiteral("shoptype")).value_or(0), priced.shopid, priced.partner, priced.area,
             params.value(QStringLiteral("account")), priced.operators, parvalue, priced.priceFen, reason, when, when,
             now);
    const qint64 row = m_db.lastInsertId();
    m_db.run("UPDATE orders SET tranid = ? WHERE id = ?", QString::number(10000000 + row), row);
}

void OrderBook::pending(qint64 submitMs)
{
    // Only ever lowers the due time, so a later submit never delays an earlier one.
    m_nextDueMs = qMin(m_nextDueMs, submitMs + m_settleMs);
}

void OrderBook::advance()
{
    const qint64 now = Wire::nowMs();
    // Nothing is due yet, so the table scan is skipped.
    if (now < m_nextDueMs)
        return;
    struct Due
    {
        qint64 row;
        int ostatus;
        qint64 submitMs;
        QString account;
    };
    QList<Due> due;
    {
        Database::Query q = m_db.query("SELECT id, ostatus, submit_ms, account FROM orders"
                                       " WHERE ostatus IN (0, 1) AND frozen = 0");
        while (q.next())
            due.append({q.integer(0), int(q.integer(1)), q.integer(2), q.text(3)});
    }
    // The due time is rebuilt from the rows still waiting. Finished rows add nothing, so with none
    // left it stays Never until pending lowers it.
    m_nextDueMs = Never;
    for (const Due &order : due) {
        // Take settleMs 15000 and a submit at time T. A scan at T+20000 moves the row to 1 and
        // plans T+30000, and a scan at or after T+30000 finishes it.
        if (now >= order.submitMs + 2 * m_settleMs) {
            finish(order.row, outcomeFor(order.account));
        } else if (now >= order.submitMs + m_settleMs) {
            if (order.ostatus == 0)
                m_db.run("UPDATE orders SET ostatus = 1 WHERE id = ?", order.row);
            m_nextDueMs = qMin(m_nextDueMs, order.submitMs + 2 * m_settleMs);
        } else {
            m_nextDueMs = qMin(m_nextDueMs, order.submitMs + m_settleMs);
        }
    }
}

int OrderBook::settleAll()
{
    QList<QPair<qint64, QString>> due;
    {
        // Unlike advance, this also settles frozen rows and ignores their times.
        Database::Query q = m_db.query("SELECT id, account FROM orders WHERE ostatus IN (0, 1)");
        while (q.next())
            due.append({q.integer(0), q.text(1)});
    }
    for (const auto &order : due)
        finish(order.first, outcomeFor(order.second));
    return int(due.size());
}

int OrderBook::setStatus(const QString &orderid, int ostatus)
{
    QList<qint64> rows;
    {
        Database::Query q = m_db.query("SELECT id FROM orders WHERE orderid = ? OR tranid = ?", orderid, orderid);
        while (q.next())
            rows.append(q.integer(0));
    }
    for (qint64 row : rows) {
        // Setting 0 or 1 freezes the row so that advance does not move it on, and any other status
        // finishes it. Every row whose orderid or tranid equals the argument is changed, whatever
        // its account.
        if (ostatus == 0 || ostatus == 1)
            m_db.run("UPDATE orders SET ostatus = ?, frozen = 1 WHERE id = ?", ostatus, row);
        else
            finish(row, ostatus);
    }
    return int(rows.size());
}

// The outcome follows the number's last digit: 4 fails with a full refund, 7 is partly delivered,
// and anything else succeeds.
int OrderBook::outcomeFor(const QString &account)
{
    if (account.endsWith(QLatin1Char('4')))
        return 3;
    if (account.endsWith(QLatin1Char('7')))
        return 4;
    return 2;
}

void OrderBook::finish(qint64 orderRow, int ostatus)
{
    qint64 accountId = 0;
    qint64 price = 0;
    bool refunded = false;
    {
        Database::Query q = m_db.query("SELECT account_id, inprice, fstatus FROM orders WHERE id = ?", orderRow);
        if (!q.next())
            return;
        accountId = q.integer(0);
        price = q.integer(1);
        // fstatus 2 marks a row that has already been refunded.
        refunded = q.integer(2) == 2;
    }
    qint64 refund = 0;
    QString faildesc;
    qint64 rebate = 0;
    switch (ostatus) {
    // Success credits a 1% rebate to pending points, so 1000 fen gives 10. A failure refunds the
    // whole price, and a partial result refunds half by integer division, so 1001 fen gives 500.
    case 2: rebate = price / 100; break;
    case 3:
        refund = price;
        faildesc = QStringLiteral("运营商系统繁忙,充值失败,款项已退回");
        break;
    case 4:
        refund = price / 2;
        faildesc = QStringLiteral("部分到账,未到账部分已退回");
        break;
    default: break;
    }
    // A refund is paid once per row, so an earlier refund zeroes this one.
    if (refunded)
        refund = 0;

    m_db.begin();
    try {
        // The status, refund flag and balance change commit together. fstatus turns to 2 when this
        // call refunds and stays 2 once set.
        m_db.run("UPDATE orders SET ostatus = ?, faildesc = ?, rcvtime = ?, frozen = 0,"
                 " fstatus = CASE WHEN ? > 0 OR fstatus = 2 THEN 2 ELSE fstatus END WHERE id = ?",
                 ostatus, faildesc, Wire::dateTime(QDateTime::currentDateTime()), refund, orderRow);
        m_db.run("UPDATE accounts SET balance = balance + ?, pending_points = pending_points + ? WHERE id = ?",
                 refund, rebate, accountId);
        m_db.commit();
    } catch (...) {
        m_db.rollback();
        throw;
    }
}
