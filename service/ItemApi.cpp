/*
 * Answers the item catalogue requests: pricing a phone number, listing products, showing one
 * product and listing its game areas. Each handler reads request parameters, asks Catalogue and
 * writes a Tags reply, where status 0 means success and status 1 carries a refusal message.
 * numberDetail and productDetail also accept a caller without a session. The product lookups share
 * requestedProduct, which sends the refusal itself, so its callers only return. addItemApi binds
 * each handler to the service's database and registers it as a GET route.
 */
#include "Api.h"
#include "Call.h"
#include "Catalogue.h"
#include "Service.h"

namespace {

// Carrier, region and the amounts on sale of a phone number. Values go out as
// plain text: the client URL-decodes this reply on one path and not on another.
void numberDetail(Call &call, Database &db)
{
    bool refused = false;
    // A refused session check ends the handler here. With no session, the number is priced at
    // level 0 below.
    const auto account = optionalSession(call, db, refused);
    if (refused)
        return;
    const auto number = Catalogue::lookupNumber(call.param("mobile").trimmed());
    if (!number)
        return call.reply(Tags::status(1, QStringLiteral("号码格式不正确")));
    // shoptype "4" asks for flow offers, which are not tied to a sales channel, so the channel
    // check is skipped for them. A missing partner reads as 0.
    const bool flow = call.param("shoptype") == QLatin1String("4");
    const int partner = int(call.params().integer(QStringLiteral("partner")).value_or(0));
    if (!flow && !Catalogue::isChannel(partner))
        return call.reply(Tags::status(1, QStringLiteral("销售渠道不存在")));
    const int level = account ? account->level : 0;

    Tags tags = Tags::status(0);
    tags.add("province", number->province).add("corp", number->corp).add("city", number->city);
    // Each offer becomes one item. switch is 1 only while the offer is on sale, and inprice turns
    // the fen price into money text through Wire::money.
    const auto offers = flow ? Catalogue::flowOffers(*number, level) : Catalogue::phoneOffers(*number, partner, level);
    for (const Catalogue::AmountOffer &offer : offers) {
        tags.open("item")
            .add("amount", offer.face)
            .add("switch", offer.onSale ? 1 : 0)
            .add("inprice", Wire::money(offer.priceFen))
            .close("item");
    }
    call.reply(tags);
}

void productList(Call &call, Database &)
{
    QList<const Catalogue::Product *> products;
    const QString shoptype = call.param("shoptype");
    // Only shoptype 2 (QQ products, filtered by qqtype, default 0) and shoptype 3 (games, hot ones
    // only when ishot is "1") have lists. Any other value is refused.
    if (shoptype == QLatin1String("2"))
        products = Catalogue::qqProducts(int(call.params().integer(QStringLiteral("qqtype")).value_or(0)));
    else if (shoptype == QLatin1String("3"))
        products = Catalogue::games(call.param("ishot") == QLatin1String("1"));
    else
        return call.reply(Tags::status(1, QStringLiteral("商品类型不存在")));
    Tags tags = Tags::status(0);
    for (const Catalogue::Product *product : products)
        tags.open("item").add("shopname", product->name).add("shopid", product->shopid).close("item");
    call.reply(tags);
}

// Looks up the product named by shopid, where a missing value reads as 0. When no product exists
// it sends the refusal itself, so a null return tells the caller the reply is already written.
const Catalogue::Product *requestedProduct(Call &call)
{
    const Catalogue::Product *product =
        Catalogue::product(int(call.params().integer(QStringLiteral("shopid")).value_or(0)));
    if (!product)
        call.reply(Tags::status(1, QStringLiteral("商品不存在")));
    return product;
}

void productDetail(Call &call, Database &db)
{
    bool refused = false;
    optionalSession(call, db, refused);
    if (refused)
        return;
    const Catalogue::Product *product = requestedProduct(call);
    if (!product)
        return;
    Tags tags = Tags::status(0);
    tags.add("shopname", product->name)
        .add("desc", product->desc)
        .add("link", call.baseUrl() + QStringLiteral("/umc/helpcenter/detail/?id=%1").arg(product->shopid))
        .add("lockamount", product->lockamount ? 1 : 0)
        .add("hasarea", product->areas.isEmpty() ? 0 : 1)
        .add("rightvalue", product->rightvalue)
        .add("inprice", Wire::money(product->unitFen));
    call.reply(tags);
}

void areaList(Call &call, Database &)
{
    const Catalogue::Product *product = requestedProduct(call);
    if (!product)
        return;
    Tags tags = Tags::status(0);
    for (const Catalogue::Area &area : product->areas)
        tags.open("area").add("sname", area.name).add("id", area.id).close("area");
    call.reply(tags);
}

} // namespace

void addItemApi(Router &router, Service &service)
{
    Database &db = service.db();
    router.add(QStringLiteral("/api/item/mbdetail.asp"), Router::Get, withDatabase(db, numberDetail));
    router.add(QStringLiteral("/api/item/hotlist.asp"), Router::Get, withDatabase(db, productList));
    router.add(QStringLiteral("/api/item/gamedetail.asp"), Router::Get, withDatabase(db, productDetail));
    router.add(QStringLiteral("/api/item/area.asp"), Router::Get, withDatabase(db, areaList));
}
