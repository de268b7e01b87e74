#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What the service sells: carriers and regions of phone numbers, the amounts
// on sale per sales channel, QQ products, game cards with their areas, and
// the account editions. Fixed tables; prices depend on the account's edition.
namespace Catalogue {

struct NumberInfo
{
    QString province;
    QString city;
    QString corp; // "移动", "联通", "电信" or "固话"
    bool landline = false;
    QString attribution() const { return province + corp; }
};

// An 11-digit mobile number of a known prefix, or "area code-number" of a known area.
std::optional<NumberInfo> lookupNumber(const QString &number);

struct AmountOffer
{
    int face = 0;           // yuan
    qint64 priceFen = 0;    // purchase price
    bool onSale = true;
    QString offSaleReason;  // why it cannot be ordered
};

// Sales channels of phone credit ("partner"): 0, 1, 2 and the points channel 5.
bool isChannel(int partner);
constexpr int PointsChannel = 5;
QList<AmountOffer> phoneOffers(const NumberInfo &number, int partner, int level);
// The small amounts of the batch form (1, 2 and 5 yuan), sold through the
// channel the batch orders by (0) but not listed by the number lookup.
QList<AmountOffer> batchOnlyOffers(const NumberInfo &number, int partner, int level);
QList<AmountOffer> flowOffers(const NumberInfo &number, int level);

struct Area
{
    int id;
    QString name;
};

struct Product
{
    int shopid;
    int shoptype;       // 2 QQ, 3 game
    int qqtype;         // QQ products: 0 Q币Q点, 1 QQ服务, 2 QQ点券
    bool hot;           // games on the short list
    QString name;
    QString desc;
    qint64 unitFen;     // purchase price of one unit
    QString rightvalue; // offered amounts, "10,30,50"
    bool lockamount;    // only the offered amounts may be ordered
    QList<Area> areas;  // empty: the product has no game area
};

const Product *product(int shopid);
QList<const Product *> qqProducts(int qqtype);
QList<const Product *> games(bool hotOnly);
// Why an amount of a product cannot be ordered at present; empty when it can.
QString maintenanceReason(const Product &product, int amount);

struct Edition
{
    int code;
    QString name;
    qint64 listFen;
    qint64 offerFen;
};
const Edition *edition(int code);

struct Bulletin
{
    QString corp;
    QString amount;
    QDateTime recoverTime;
    QString reason;
};
QList<Bulletin> maintenance(const QDateTime &now);

struct ServiceAgent
{
    QString name;
    QString contact;
    bool online;
    int kind; // 1 AliWangWang, 2 QQ
};
QList<ServiceAgent> serviceAgents();

} // namespace Catalogue
