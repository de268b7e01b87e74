#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ServiceApi;

// The catalogue requests under "/api/item/" and what their replies hold.
namespace ItemService {

// How a request ended: an answer, no answer at all (the service could not be
// reached), or a refusal of the session it carried (status 100 or 101).
enum class Outcome { Answered, Unreachable, SessionEnded };
Outcome outcomeOf(const QString &reply);

// An entry of a product, game or area list: its text and its number.
struct Entry
{
    QString text;
    int id = 0;
};

struct ProductDetail
{
    std::optional<QString> desc;
    std::optional<QString> link;
    std::optional<QString> inprice;   // yuan per unit
    bool lockamount = false;          // only the offered amounts may be used
    bool hasarea = false;
    QStringList rightvalue;           // the offered amounts
};

// One amount on sale for a number: face value as written, purchase price in
// fen, 0 when it is not on sale at present.
struct Amount
{
    QString face;
    qint64 fen = 0;
};

struct NumberDetail
{
    std::optional<QString> province;
    std::optional<QString> corp;
    std::optional<QString> city;
    QList<Amount> amounts;
    Outcome outcome = Outcome::Answered;
    // Province followed by carrier; nothing unless the reply holds both.
    std::optional<QString> attribution() const;
};

// The addresses, "http://" + ApiHost + path and query.
QString qqProductListUrl(const ServiceApi &api, int qqtype);
QString gameListUrl(const ServiceApi &api, bool hotOnly);
QString productDetailUrl(const ServiceApi &api, int shopid);
QString areaListUrl(const ServiceApi &api, int shopid);
// tail: "&partner=<channel>" for phone credit, "&partner=0&shoptype=4" for data packs.
QString numberDetailUrl(const ServiceApi &api, const QString &number, const QString &tail);
// The confirmation's number-information query, for the number without its dashes.
QString numberCheckUrl(const ServiceApi &api, const QString &number);

QList<Entry> productEntries(const QString &reply);
QList<Entry> areaEntries(const QString &reply);
ProductDetail productDetail(const QString &reply);
NumberDetail numberDetail(const QString &reply);

// The requests themselves; each blocks while it pumps the event loop, and a
// failure reads as an empty reply.
struct ProductList
{
    QList<Entry> entries;
    Outcome outcome = Outcome::Answered;
};
ProductList fetchProducts(const QString &url);
QList<Entry> fetchAreas(const ServiceApi &api, int shopid);
ProductDetail fetchProductDetail(const ServiceApi &api, int shopid);
// decoded: the reply passes through UrlDecode before it is read.
NumberDetail fetchNumberDetail(const ServiceApi &api, const QString &number, const QString &tail, bool decoded);

} // namespace ItemService
