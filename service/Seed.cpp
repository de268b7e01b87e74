/*
 * Fills a fresh database with demo accounts, order history, shops, hosting records, notices,
 * coupons and version offers. Every time is set relative to the clock at seeding, so lists that
 * filter by date show rows on any day. seedDemoWorld makes three accounts, then feeds DemoOrders
 * through addPastOrder. addPastOrder prices each order from Catalogue and derives its orderid,
 * times and failure text. prepareDatabase runs all of this inside its transaction, so a throw
 * anywhere here undoes the whole seed.
 */
#include "Seed.h"

#include "Catalogue.h"
#include "Database.h"
#include "Wire.h"

#include <QDateTime>

namespace {

// Each account gets the demo login and payment passwords in Wire::shortMd5 form, under an explicit
// id. A repeated id, or a loginname repeated without regard to case, fails on the table's
// constraints.
qint64 addAccount(Database &db, qint64 id, const char *loginname, int level, qint64 balanceFen, const char *mobile)
{
    db.run("INSERT INTO accounts (id, loginname, password, paypass, level, balance, mobile) VALUES (?, ?, ?, ?, ?, ?, ?)",
           id, QString::fromUtf8(loginname), Wire::shortMd5(QLatin1String(Demo::Password)),
           Wire::shortMd5(QLatin1String(Demo::PayPassword)), level, balanceFen, QString::fromUtf8(mobile));
    // With an explicit INTEGER PRIMARY KEY the row id is the id passed in, so this returns id.
    return db.lastInsertId();
}

// One historical order. face is a face value in whole yuan. shopid is read only for shoptypes
// other than 1 and 4, where it picks the catalogue product.
struct PastOrder
{
    int daysAgo;
    int minutesIntoDay; // capped at the present for today's orders
    int shoptype;
    int shopid;
    const char *account;
    int face;
    int ostatus;
};

// Enough history for the default list (yesterday and today), the recent
// store (three days) and the history store further back.
const PastOrder DemoOrders[] = {
    {0, 9 * 60 + 5, 1, 0, "13912345678", 50, 2},       {0, 8 * 60 + 40, 1, 0, "13012345674", 30, 3},
    {0, 8 * 60 + 12, 2, 201, "10001", 30, 2},           {1, 21 * 60 + 30, 1, 0, "18912345677", 100, 4},
    {1, 15 * 60, 3, 301, "wow@example.com$player01", 30, 2},
    {1, 11 * 60 + 20, 4, 0, "13812345670", 10, 2},      {1, 10 * 60, 1, 0, "010-62345678", 50, 2},
    {2, 19 * 60, 1, 0, "13512345678", 20, 2},           {2, 9 * 60 + 45, 3, 303, "sd_player", 30, 2},
    {3, 16 * 60 + 10, 1, 0, "13612345678", 100, 2},    {3, 14 * 60 + 5, 2, 211, "123456789", 3, 2},
    {4, 12 * 60, 1, 0, "15912345674", 50, 3},          {5, 10 * 60 + 30, 3, 304, "wm_player", 50, 2},
    {6, 18 * 60, 1, 0, "18612345678", 30, 2},          {8, 9 * 60, 1, 0, "13912345678", 100, 2},
    {9, 20 * 60 + 15, 2, 221, "223344556", 1000, 2},   {11, 13 * 60, 1, 0, "13312345678", 50, 2},
    {13, 17 * 60 + 40, 3, 302, "qf#player", 10, 2},    {16, 11 * 60, 1, 0, "13712345678", 200, 2},
    {20, 15 * 60 + 30, 1, 0, "13912345678", 50, 2},    {27, 10 * 60, 1, 0, "13812345678", 30, 2},
    {40, 10 * 60, 1, 0, "13812345678", 20, 2},
};

void addPastOrder(Database &db, qint64 accountId, const PastOrder &order, int sequence, const QDateTime &now)
{
    // Midnight of the day daysAgo days back, plus minutesIntoDay. For example, daysAgo 1 with 21 *
    // 60 + 30 gives yesterday at 21:30.
    QDateTime added(now.date().addDays(-order.daysAgo), QTime(0, 0));
    added = added.addSecs(order.minutesIntoDay * 60);
    // A time still ahead of now is pulled back to sequence + 1 minutes before now. If seeding at
    // 08:00, sequence 0 set for 09:05 becomes 07:59, and sequence 1 set for 08:40 becomes 07:58.
    if (added > now)
        added = now.addSecs(-60 * (sequence + 1));

    QString operators;
    qint64 priceFen = 0;
    // Shoptypes 1 and 4 are priced from the catalogue offers for the number, with flowOffers for 4
    // and phoneOffers for 1. They take the offer whose face matches. Other shoptypes take the
    // product's unit price times face.
    if (order.shoptype == 1 || order.shoptype == 4) {
        // The lookup result is dereferenced, so every account used with shoptype 1 or 4 must be
        // one that lookupNumber recognises.
        const auto number = Catalogue::lookupNumber(QString::fromUtf8(order.account));
        operators = number->attribution() + (order.shoptype == 4 ? QStringLiteral("流量") : QString());
        const auto offers = order.shoptype == 4 ? Catalogue::flowOffers(*number, 0)
                                                : Catalogue::phoneOffers(*number, 0, 0);
        // If no offer has this face, priceFen stays 0; if several do, the last one wins.
        for (const auto &offer : offers) {
            if (offer.face == order.face)
                priceFen = offer.priceFen;
        }
    } else {
        // The product is dereferenced, so every shopid used with other shoptypes must exist in the
        // catalogue.
        const Catalogue::Product *product = Catalogue::product(order.shopid);
        operators = product->name;
        priceFen = product->unitFen * order.face;
    }

    // The orderid is the added time to the second, followed by the sequence padded to four digits.
    // For sequence 7 added at 09:05:00 it ends in '0905000007'. The sequence keeps ids apart when
    // two orders share a second, as the UNIQUE pair on orders requires.
    const QString orderid = added.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral("%1").arg(sequence, 4, 10, QLatin1Char('0'));
    // ostatus 3 gets fstatus 2 and a refund message, and ostatus 4 a partial-credit message. Every
    // other status keeps fstatus 1 and an empty faildesc.
    const int fstatus = order.ostatus == 3 ? 2 : 1;
    const QString faildesc = order.ostatus == 3   ? QStringLiteral("运营商系统繁忙,充值失败,款项已退回")
                             : order.ostatus == 4 ? QStringLiteral("部分到账,未到账部分已退款")
                                                  : QString();
    // seprice is the face turned into fen and formatted by Wire::money. rcvtime is 95 seconds
    // after addtime. Every fifth sequence (4, 9, 14 and so on) has its source set to WEB.
    db.run("INSERT INTO orders (account_id, orderid, shoptype, shopid, account, operators, parvalue, inprice,"
           " seprice, ostatus, fstatus, faildesc, addtime, rcvtime, source) VALUES"
           " (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           accountId, orderid, order.shoptype, order.shopid, QString::fromUtf8(order.account), operators,
           QString::number(order.face), priceFen, Wire::money(qint64(order.face) * 100), order.ostatus, fstatus,
           faildesc, Wire::dateTime(added), Wire::dateTime(added.addSecs(95)),
           sequence % 5 == 4 ? QStringLiteral("WEB") : QStringLiteral("PC"));
    // tranid needs the new row id, so a second statement sets it to 10000000 plus that id; id 3
    // gives '10000003'. An UPDATE does not change SQLite's last insert id, so both arguments name
    // the row just inserted.
    db.run("UPDATE orders SET tranid = ? WHERE id = ?", QString::number(10000000 + db.lastInsertId()),
           db.lastInsertId());
}

void addNotices(Database &db, const QDateTime &now)
{
    // Today's notice is dated 08:00, or now if seeding runs earlier, so it never lies in the
    // future.
    const QDateTime today = qMin(QDateTime(now.date(), QTime(8, 0)), now);
    struct Notice
    {
        const char *title;
        bool pinned;
        QDateTime added;
        const char *content;
    };
    // Only the maintenance notice is pinned; the rest are dated today and 3, 6 and 15 days back.
    const Notice notices[] = {
        {"今日充值业务安排通知", false, today, "今日各项充值业务正常开放,Marbel快充通道到账提速。"},
        {"新增游戏点卡产品上线", false, now.addDays(-3), "九阴真经、剑网3通宝已上线,欢迎选购。"},
        {"谨防诈骗,保护资金安全", false, now.addDays(-6), "请勿向任何人透露交易密码与短信验证码。"},
        {"关于系统升级维护的通知", true, now.addDays(-10), "系统将于每周二凌晨2点至4点例行维护。"},
        {"Marbel快充价格调整公告", false, now.addDays(-15), "自即日起Marbel快充通道进价下调。"},
    };
    for (const Notice &n : notices) {
        db.run("INSERT INTO notices (title, istop, addtime, content) VALUES (?, ?, ?, ?)",
               QString::fromUtf8(n.title), int(n.pinned), Wire::dateTime(n.added), QString::fromUtf8(n.content));
    }
}

void addHostingRecords(Database &db, qint64 accountId, const QDateTime &now)
{
    struct Record
    {
        int daysAgo;
        const char *buyer;
        int orderflag;
        const char *desc;
    };
    const Record records[] = {
        {0, "快乐小猪", 1, "话费50元 13912345678 已提交"},   {1, "tb_buyer88", 1, "Q币30个 已提交"},
        {1, "阳光男孩", 2, "余额不足,提单失败"},             {2, "小小鱼儿", 0, "非充值商品,无需抓单"},
        {3, "tb_buyer88", 1, "话费100元 13812345678 已提交"}, {5, "月亮湾", 1, "流量10元 已提交"},
        {6, "星星点灯", 2, "商品维护,提单失败"},              {8, "老顾客王", 1, "话费30元 已提交"},
        {12, "tb_buyer01", 1, "话费20元 已提交"},
    };
    int sequence = 0;
    for (const Record &r : records) {
        // Each record is paid daysAgo days back, then 10 minutes and 0 to 4 hours earlier
        // according to sequence. The third record (sequence 2 at this point) is paid 2 hours 10
        // minutes before the time one day ago.
        const QDateTime paid = now.addDays(-r.daysAgo).addSecs(-3600 * (sequence % 5) - 600);
        // The increment happens once per record, so tid is 3800000000000 plus 7919 times the
        // record's 1-based number. dealtime is 40 seconds after paytime.
        db.run("INSERT INTO hosting_records (account_id, tid, buyer, paytime, dealtime, orderflag, orderdesc)"
               " VALUES (?, ?, ?, ?, ?, ?, ?)",
               accountId, QString::number(3800000000000LL + 7919 * ++sequence), QString::fromUtf8(r.buyer),
               Wire::dateTime(paid), Wire::dateTime(paid.addSecs(40)), r.orderflag, QString::fromUtf8(r.desc));
    }
}

} // namespace

void seedDemoWorld(Database &db)
{
    // One clock reading is shared by every helper, so all relative times agree with one another.
    const QDateTime now = QDateTime::currentDateTime();

    const qint64 demo = addAccount(db, 10001, "demo", 0, 50000, "13900139000");
    // addAccount fills only the common columns, so the demo account's extra fields are set
    // afterwards by this UPDATE.
    db.run("UPDATE accounts SET points = 1280, pending_points = 35, qcount = 5, discount = 3, last_pick = ?,"
           " mainkey = '电脑', phonebook = ? WHERE id = ?",
           Wire::dateTime(now.addDays(-2)), QStringLiteral("张三/13912345678 李四/13012345678 王五/010-62345678"),
           demo);
    // This account's loginname is its mobile number, and it carries Demo::KeyId in ukey.
    const qint64 keyBound = addAccount(db, 10002, "13800138000", 3, 12000, "13800138000");
    db.run("UPDATE accounts SET ukey = ?, points = 300, qcount = 2 WHERE id = ?", QLatin1String(Demo::KeyId),
           keyBound);
    const qint64 frozen = addAccount(db, 10003, "frozen", 0, 10000, "13700137000");
    db.run("UPDATE accounts SET refused = '该帐号已被冻结,请联系客服处理' WHERE id = ?", frozen);

    // sequence runs on across both accounts. The 22 demo orders take 0 to 21 and the two key-bound
    // ones take 22 and 23, so orderids and the WEB marking stay distinct.
    int sequence = 0;
    for (const PastOrder &order : DemoOrders)
        addPastOrder(db, demo, order, sequence++, now);
    addPastOrder(db, keyBound, {0, 7 * 60, 1, 0, "13800138000", 20, 2}, sequence++, now);
    addPastOrder(db, keyBound, {4, 9 * 60, 1, 0, "13800138000", 50, 2}, sequence++, now);

    // The two shops need distinct openids because of the UNIQUE constraint on that column.
    db.run("INSERT INTO shops (account_id, bindaccount, openid) VALUES (?, 'tovalu旗舰店', 'TB10001')", demo);
    db.run("INSERT INTO shops (account_id, bindaccount, openid) VALUES (?, '话费小铺', 'TB10002')", demo);
    addHostingRecords(db, demo, now);
    addNotices(db, now);

    // The two coupons share an acttype: one is unused, and one is already marked used.
    db.run("INSERT INTO coupons (code, acttype) VALUES (?, '七折券')", QLatin1String(Demo::Coupon));
    db.run("INSERT INTO coupons (code, acttype, used) VALUES (?, '七折券', 1)", QLatin1String(Demo::UsedCoupon));

    // verflag 0 carries the stable offer and 1 the test offer; sign is left at its column default.
    db.run("INSERT INTO versions (verflag, verid, verdesc, vertime) VALUES (0, ?, ?, ?)", Demo::StableVersion,
           QStringLiteral("稳定版:修正已知问题"), Wire::dateTime(now.addDays(-30)));
    db.run("INSERT INTO versions (verflag, verid, verdesc, vertime) VALUES (1, ?, ?, ?)", Demo::TestVersion,
           QStringLiteral("测试版:订单列表加载提速;新增流量充值面值"), Wire::dateTime(now.addDays(-2)));
}
