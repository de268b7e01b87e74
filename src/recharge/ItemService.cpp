/*
 * Builds the catalogue request addresses from ServiceApi, runs them with HttpGet and reads their
 * replies tag by tag. Addresses without a session come from apiUrl. Those with one come from
 * sessionUrl, with parameters appended after "&". Each fetch function combines an address, the
 * request and a parser. outcomeOf then classifies the reply text: an empty reply means
 * unreachable, a session refusal means ended, anything else answered.
 */
#include "recharge/ItemService.h"

#include "core/ServiceApi.h"
#include "net/Http.h"
#include "net/Reply.h"
#include "recharge/NumberRules.h"

namespace ItemService {

namespace {

int integerOf(const std::optional<QString> &text)
{
    // A missing tag gives 0, and so does text that is not an integer, because toInt returns 0 on
    // failure.
    return text ? text->trimmed().toInt() : 0;
}

QList<Entry> entries(const QString &reply, const QString &block, const QString &textTag, const QString &idTag)
{
    QList<Entry> list;
    // Every piece split at the block's opening tag becomes an entry. A missing text tag gives an
    // empty string and a missing id gives 0.
    for (const QString &piece : splitRecords(reply, QLatin1Char('<') + block + QLatin1Char('>')))
        list.append({TagValue(piece, textTag).value_or(QString()), integerOf(TagValue(piece, idTag))});
    return list;
}

} // namespace

Outcome outcomeOf(const QString &reply)
{
    // A failed request reads as an empty reply, so emptiness is checked before the session test.
    if (reply.isEmpty())
        return Outcome::Unreachable;
    return isSessionRefused(reply) ? Outcome::SessionEnded : Outcome::Answered;
}

std::optional<QString> NumberDetail::attribution() const
{
    // Both parts are needed; for example, province "广东" and carrier "移动" give "广东移动".
    if (!province || !corp)
        return std::nullopt;
    return *province + *corp;
}

QString qqProductListUrl(const ServiceApi &api, int qqtype)
{
    return api.apiUrl(QStringLiteral("/api/item/hotlist.asp?shoptype=2&qqtype=%1").arg(qqtype));
}

QString gameListUrl(const ServiceApi &api, bool hotOnly)
{
    return api.apiUrl(hotOnly ? QStringLiteral("/api/item/hotlist.asp?shoptype=3&ishot=1")
                              : QStringLiteral("/api/item/hotlist.asp?shoptype=3"));
}

QString productDetailUrl(const ServiceApi &api, int shopid)
{
    // shopid goes after sessionUrl's result with "&", so it becomes one more parameter of that
    // query.
    return api.sessionUrl(QStringLiteral("/api/item/gamedetail.asp")) + QStringLiteral("&shopid=%1").arg(shopid);
}

QString areaListUrl(const ServiceApi &api, int shopid)
{
    return api.apiUrl(QStringLiteral("/api/item/area.asp?shopid=%1").arg(shopid));
}

QString numberDetailUrl(const ServiceApi &api, const QString &number, const QString &tail)
{
    // Typed numbers pass unchanged (digits and the landline dash); anything
    // pasted besides is percent-encoded rather than let into the query.
    return api.sessionUrl(QStringLiteral("/api/item/mbdetail.asp")) + QLatin1String("&mobile=") + UrlEncode(number)
        + tail;
}

QString numberCheckUrl(const ServiceApi &api, const QString &number)
{
    return api.sessionUrl(QStringLiteral("/api/order/mbcheck.asp")) + QLatin1String("&mobile=") + UrlEncode(number);
}

QList<Entry> productEntries(const QString &reply)
{
    return entries(reply, QStringLiteral("item"), QStringLiteral("shopname"), QStringLiteral("shopid"));
}

QList<Entry> areaEntries(const QString &reply)
{
    return entries(reply, QStringLiteral("area"), QStringLiteral("sname"), QStringLiteral("id"));
}

ProductDetail productDetail(const QString &reply)
{
    ProductDetail detail;
    detail.desc = TagValue(reply, QStringLiteral("desc"));
    detail.link = TagValue(reply, QStringLiteral("link"));
    detail.inprice = TagValue(reply, QStringLiteral("inprice"));
    // Only the exact text "1" locks the amounts; an absent tag compares as unequal and leaves
    // false.
    detail.lockamount = TagValue(reply, QStringLiteral("lockamount")) == QLatin1String("1");
    // Any non-zero integer counts: "2" is true, while "0", an unreadable value or an absent tag is
    // false.
    detail.hasarea = integerOf(TagValue(reply, QStringLiteral("hasarea"))) != 0;
    if (const auto values = TagValue(reply, QStringLiteral("rightvalue")))
        detail.rightvalue = values->split(QLatin1Char(','));
    return detail;
}

NumberDetail numberDetail(const QString &reply)
{
    NumberDetail detail;
    detail.province = TagValue(reply, QStringLiteral("province"));
    detail.corp = TagValue(reply, QStringLiteral("corp"));
    detail.city = TagValue(reply, QStringLiteral("city"));
    // The piece before the first block holds no amount and adds nothing.
    for (const QString &piece : reply.split(QStringLiteral("<item>"))) {
        const auto face = TagValue(piece, QStringLiteral("amount"));
        if (!face)
            continue;
        Amount amount{*face, 0};
        // A price is kept only when switch is "1". Otherwise fen stays 0, marking the amount not
        // on sale now. A price fenOf cannot read also gives 0.
        if (TagValue(piece, QStringLiteral("switch")) == QLatin1String("1")) {
            if (const auto price = TagValue(piece, QStringLiteral("inprice")))
                amount.fen = NumberRules::fenOf(*price).value_or(0);
        }
        detail.amounts.append(amount);
    }
    return detail;
}

ProductList fetchProducts(const QString &url)
{
    const QString reply = HttpGet(url);
    // An empty reply still parses to an empty list, and the outcome tells the caller why it is
    // empty.
    return {productEntries(reply), outcomeOf(reply)};
}

QList<Entry> fetchAreas(const ServiceApi &api, int shopid)
{
    return areaEntries(HttpGet(areaListUrl(api, shopid)));
}

ProductDetail fetchProductDetail(const ServiceApi &api, int shopid)
{
    return productDetail(HttpGet(productDetailUrl(api, shopid)));
}

NumberDetail fetchNumberDetail(const ServiceApi &api, const QString &number, const QString &tail, bool decoded)
{
    const QString reply = HttpGet(numberDetailUrl(api, number, tail));
    // Decoding comes first, so both the parser and outcomeOf read the same decoded text.
    const QString text = decoded ? UrlDecode(reply) : reply;
    NumberDetail detail = numberDetail(text);
    detail.outcome = outcomeOf(text);
    return detail;
}

} // namespace ItemService
