/*
 * Holds the service's fixed catalogue in static tables and functions: carrier and region of a
 * phone number, the face values and prices offered per sales channel and account edition, game and
 * QQ products with their areas, editions, maintenance bulletins and service agents. lookupNumber
 * gives the NumberInfo that the offer functions take, and each offer is priced through channelRate
 * and price. Nothing here touches the database, and the product list is built once on first use.
 */
#include "Catalogue.h"
#include "Wire.h"

#include <QRegularExpression>

namespace Catalogue {

namespace {

struct Prefix
{
    const char *digits;
    const char *corp;
};

// Matched against the first three digits of an eleven-digit mobile number; a number whose first
// three digits are not listed has no info.
const Prefix MobilePrefixes[] = {
    {"134", "移动"}, {"135", "移动"}, {"136", "移动"}, {"137", "移动"}, {"138", "移动"}, {"139", "移动"},
    {"147", "移动"}, {"150", "移动"}, {"151", "移动"}, {"152", "移动"}, {"157", "移动"}, {"158", "移动"},
    {"159", "移动"}, {"178", "移动"}, {"182", "移动"}, {"183", "移动"}, {"184", "移动"}, {"187", "移动"},
    {"188", "移动"}, {"198", "移动"}, {"130", "联通"}, {"131", "联通"}, {"132", "联通"}, {"145", "联通"},
    {"155", "联通"}, {"156", "联通"}, {"166", "联通"}, {"175", "联通"}, {"176", "联通"}, {"185", "联通"},
    {"186", "联通"}, {"133", "电信"}, {"149", "电信"}, {"153", "电信"}, {"173", "电信"}, {"177", "电信"},
    {"180", "电信"}, {"181", "电信"}, {"189", "电信"}, {"199", "电信"},
};

struct Region
{
    const char *province;
    const char *city;
};

// The fourth digit of a mobile number picks its region.
const Region MobileRegions[10] = {
    {"北京", "北京"}, {"上海", "上海"}, {"广东", "广州"}, {"广东", "深圳"}, {"江苏", "南京"},
    {"浙江", "杭州"}, {"四川", "成都"}, {"湖北", "武汉"}, {"山东", "济南"}, {"福建", "福州"},
};

struct AreaCode
{
    const char *code;
    const char *province;
    const char *city;
};

const AreaCode AreaCodes[] = {
    {"010", "北京", "北京"}, {"020", "广东", "广州"}, {"021", "上海", "上海"}, {"022", "天津", "天津"},
    {"023", "重庆", "重庆"}, {"024", "辽宁", "沈阳"}, {"025", "江苏", "南京"}, {"027", "湖北", "武汉"},
    {"028", "四川", "成都"}, {"029", "陕西", "西安"}, {"0571", "浙江", "杭州"}, {"0755", "广东", "深圳"},
    {"0731", "湖南", "长沙"}, {"0591", "福建", "福州"}, {"0531", "山东", "济南"},
};

// Face values in yuan; prices come out in fen.
const int PhoneFaces[] = {10, 20, 30, 50, 100, 200, 300, 500};
const int BatchOnlyFaces[] = {1, 2, 5};
const int PointsFaces[] = {10, 20, 30, 50};
const int LandlineFaces[] = {10, 20, 30, 50, 100, 200};
const int FlowFaces[] = {5, 10, 20, 30, 50};

// Purchase price per mille of the face value, by channel; each edition above
// the first takes off two more.
int channelRate(int partner)
{
    switch (partner) {
    case 0: return 985;
    case 1: return 990;
    case 2: return 995;
    case PointsChannel: return 960;
    default: return 0;
    }
}

qint64 price(int face, int ratePerMille, int level)
{
    // The level is clamped to 0 to 5 before it is applied, so level 7 takes off only 10.
    const qint64 rate = ratePerMille - 2 * qBound(0, level, 5);
    // Rounds to the nearest fen: face 100 at rate 985 and level 2 gives rate 981, then
    // (100*100*981 + 500) / 1000 = 9810 fen.
    return (qint64(face) * 100 * rate + 500) / 1000;
}

AmountOffer offer(int face, int rate, int level, const NumberInfo &number)
{
    // The price is set even for an offer that is off sale, so the list shows every face with its
    // price.
    AmountOffer o{face, price(face, rate, level), true, {}};
    // Face 500 is always off sale, and face 300 is off sale for one carrier only.
    if (face == 500) {
        o.onSale = false;
        o.offSaleReason = QStringLiteral("该面值暂停销售");
    } else if (face == 300 && number.corp == QStringLiteral("联通")) {
        o.onSale = false;
        o.offSaleReason = QStringLiteral("联通300元面值维护中,请稍后再试");
    }
    return o;
}

QList<Area> areas(std::initializer_list<const char *> names, int firstId)
{
    QList<Area> list;
    // Ids count up from firstId, so six names from 2211 take 2211 to 2216.
    for (const char *name : names)
        list.append({firstId++, QString::fromUtf8(name)});
    return list;
}

const QList<Product> &allProducts()
{
    // Built once and never changed, so the pointers that product(), qqProducts() and games() hand
    // out stay valid for the whole run.
    static const QList<Product> products = {
        {201, 2, 0, false, "腾讯Q币直充", "腾讯Q币直充,即时到账", 95, "10,30,50,100,200", false, {}},
        {202, 2, 0, false, "QQ点直充", "QQ点直充,10个QQ点兑换1个Q币", 10, "100,300,500,1000", false, {}},
        {211, 2, 1, false, "QQ会员", "QQ会员包月服务,只能按月开通", 950, "1,3,6,12", true, {}},
        {212, 2, 1, false, "QQ黄钻", "QQ空间黄钻包月服务", 930, "1,3,6,12", true, {}},
        {213, 2, 1, false, "QQ绿钻", "QQ音乐绿钻包月服务", 930, "1,3,6,12", true, {}},
        {221, 2, 2, false, "QQ点券", "腾讯游戏点券,请选择游戏区服", 1, "1000,3000,5000,10000", false,
         areas({"穿越火线 电信一区", "穿越火线 网通一区", "地下城与勇士 广东一区", "地下城与勇士 北京一区",
                "英雄联盟 艾欧尼亚", "英雄联盟 黑色玫瑰"}, 2211)},
        {301, 3, 0, true, "魔兽世界", "魔兽世界战网点卡,请填写战网通行证", 90, "15,30,50,100", false, {}},
        {302, 3, 0, true, "起凡一卡通", "起凡游戏一卡通,帐号可含任意字符", 88, "10,30,50,100", false, {}},
        {303, 3, 0, true, "盛大一卡通", "盛大游戏一卡通,直充到游戏区服", 87, "10,30,50,100", false,
         areas({"传奇世界 一区", "传奇世界 二区", "热血传奇 双线一区", "龙之谷 电信一区"}, 3031)},
        {304, 3, 0, true, "完美世界", "完美世界游戏点卡", 86, "15,30,50,100", false,
         areas({"完美国际 电信一区", "完美国际 网通一区", "诛仙 电信区", "神雕侠侣 双线区"}, 3041)},
        {305, 3, 0, false, "网易一卡通", "网易游戏一卡通,通用点数", 88, "10,15,30,50,100", false, {}},
        {306, 3, 0, false, "征途点卡", "征途游戏点卡", 85, "10,30,50", false,
         areas({"征途 电信一区", "征途 网通一区"}, 3061)},
        {307, 3, 0, false, "九阴真经", "九阴真经游戏时长", 89, "10,30,50,100", false,
         areas({"九阴真经 电信一区", "九阴真经 网通一区"}, 3071)},
        {308, 3, 0, false, "剑侠情缘网络版叁", "剑网3通宝", 90, "15,30,50,100", true,
         areas({"剑网3 电信五区", "剑网3 双线一区"}, 3081)},
    };
    return products;
}

} // namespace

std::optional<NumberInfo> lookupNumber(const QString &number)
{
    static const QRegularExpression mobile = Wire::wholeValue("1\\d{10}");
    static const QRegularExpression landline = Wire::wholeValue("(0\\d{2,3})-(\\d{7,8})");
    if (mobile.match(number).hasMatch()) {
        for (const Prefix &prefix : MobilePrefixes) {
            if (number.startsWith(QLatin1String(prefix.digits))) {
                // The number has matched eleven digits, so the fourth is always 0 to 9 and indexes
                // the ten regions; "13812345678" takes carrier prefix 138 and region 1.
                const Region &region = MobileRegions[number.at(3).digitValue()];
                return NumberInfo{QString::fromUtf8(region.province), QString::fromUtf8(region.city),
                                  QString::fromUtf8(prefix.corp), false};
            }
        }
        return std::nullopt;
    }
    const QRegularExpressionMatch match = landline.match(number);
    // The area code must be one of the listed codes; any other, even of the right shape, gives
    // nothing.
    if (match.hasMatch()) {
        for (const AreaCode &area : AreaCodes) {
            if (match.captured(1) == QLatin1String(area.code))
                return NumberInfo{QString::fromUtf8(area.province), QString::fromUtf8(area.city),
                                  QStringLiteral("固话"), true};
        }
    }
    return std::nullopt;
}

bool isChannel(int partner)
{
    return channelRate(partner) > 0;
}

QList<AmountOffer> phoneOffers(const NumberInfo &number, int partner, int level)
{
    QList<AmountOffer> offers;
    // Non-channels get an empty list.
    if (!isChannel(partner))
        return offers;
    // Landlines are priced at a fixed 990 whatever the channel, and the points channel sells them
    // nothing.
    if (number.landline) {
        if (partner == PointsChannel)
            return offers;
        for (int face : LandlineFaces)
            offers.append(offer(face, 990, level, number));
    } else if (partner == PointsChannel) {
        for (int face : PointsFaces)
            offers.append(offer(face, channelRate(partner), level, number));
    } else {
        for (int face : PhoneFaces)
            offers.append(offer(face, channelRate(partner), level, number));
    }
    return offers;
}

QList<AmountOffer> batchOnlyOffers(const NumberInfo &number, int partner, int level)
{
    QList<AmountOffer> offers;
    // Only channel 0 gets the small faces of 1, 2 and 5 yuan.
    if (partner != 0)
        return offers;
    for (int face : BatchOnlyFaces)
        offers.append(offer(face, number.landline ? 990 : channelRate(partner), level, number));
    return offers;
}

QList<AmountOffer> flowOffers(const NumberInfo &number, int level)
{
    QList<AmountOffer> offers;
    // Landlines get no flow offers; mobiles get every flow face at rate 950 on any channel.
    if (number.landline)
        return offers;
    for (int face : FlowFaces)
        offers.append(offer(face, 950, level, number));
    return offers;
}

const Product *product(int shopid)
{
    for (const Product &p : allProducts()) {
        if (p.shopid == shopid)
            return &p;
    }
    return nullptr;
}

QList<const Product *> qqProducts(int qqtype)
{
    QList<const Product *> list;
    // Picks products of shoptype 2 with the given qqtype, in table order.
    for (const Product &p : allProducts()) {
        if (p.shoptype == 2 && p.qqtype == qqtype)
            list.append(&p);
    }
    return list;
}

QList<const Product *> games(bool hotOnly)
{
    QList<const Product *> list;
    for (const Product &p : allProducts()) {
        // With hotOnly false every game of shoptype 3 is listed; with it true only those marked
        // hot.
        if (p.shoptype == 3 && (p.hot || !hotOnly))
            list.append(&p);
    }
    return list;
}

QString maintenanceReason(const Product &product, int amount)
{
    // Only face 50 of shopid 306 is under maintenance; every other product and face gives an empty
    // reason.
    if (product.shopid == 306 && amount == 50)
        return QStringLiteral("征途点卡50元面值维护中,请稍后再试");
    return {};
}

const Edition *edition(int code)
{
    static const Edition editions[] = {
        {0, "Tavo版", 0, 0},          {1, "Pelin版", 20000, 9900},   {2, "Zorin版", 50000, 29900},
        {3, "Cadra版", 100000, 59900}, {4, "Quill版", 200000, 99900}, {5, "Vexel版", 500000, 299900},
    };
    // Codes 0 to 5 are listed; any other code gives null.
    for (const Edition &e : editions) {
        if (e.code == code)
            return &e;
    }
    return nullptr;
}

QList<Bulletin> maintenance(const QDateTime &now)
{
    // Each end time is set relative to now, so the bulletins always lie ahead of the caller's
    // clock: three hours, one day and seven days.
    return {
        {"联通", "300", now.addSecs(3 * 3600), "运营商系统升级,暂停该面值充值"},
        {"征途点卡", "50", now.addDays(1), "供货渠道调整,暂停该面值"},
        {"全国移动", "500", now.addDays(7), "面值下架,恢复时间待定"},
    };
}

QList<ServiceAgent> serviceAgents()
{
    return {
        {"小美", "tovalu_kf01", true, 1},  {"小丽", "tovalu_kf02", true, 1},
        {"小雪", "tovalu_kf03", false, 1}, {"小雨", "tovalu_kf04", true, 1},
        {"小云", "tovalu_kf05", false, 1}, {"小月", "tovalu_kf06", false, 1},
        {"阿强", "1002", true, 2},         {"阿明", "1003", false, 2},
    };
}

} // namespace Catalogue
