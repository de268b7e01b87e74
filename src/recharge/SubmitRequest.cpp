/*
 * Builds the order submission URL. It starts from the session URL and the order number, adds the
 * kind's shoptype and product parameters, and ends with the source, machine and key identity. For
 * example, phone credit gives
 * "…&orderid=…&shoptype=1&account=…&amount=…&seprice=…&partner=…&paypass=…&source=PC&mac=…&ukey=…".
 */
#include "recharge/SubmitRequest.h"

#include "core/ServiceApi.h"
#include "net/Http.h"

namespace {
// One parameter; its value percent-encoded, so that a pasted "&", "#" or "="
// stays inside it.
QString param(const char *key, const QString &value)
{
    // Each value goes through UrlEncode, so its "&", "=" or "#" cannot start another parameter.
    return QLatin1Char('&') + QLatin1String(key) + QLatin1Char('=') + UrlEncode(value);
}
} // namespace

QString submitUrl(const ServiceApi &api, const SubmitRequest &r)
{
    const QString url = api.sessionUrl(QStringLiteral("/api/order/submit.asp")) + param("orderid", r.orderId);
    const QString order = param("account", r.account) + param("amount", r.amount);
    const QString identity = QLatin1String("&source=PC") + param("mac", r.mac) + param("ukey", r.ukey);
    // Phone credit sends its channel as "partner". QQ and game orders send "shopid" and "area".
    // Data packs and batch lines fix "partner=0", and only batch lines leave out "seprice".
    switch (r.kind) {
    case SubmitRequest::PhoneCredit:
        return url + QLatin1String("&shoptype=1") + order + param("seprice", r.sellPrice)
            + param("partner", r.productId) + param("paypass", r.payPass) + identity;
    case SubmitRequest::QQProduct:
        return url + QLatin1String("&shoptype=2") + order + param("seprice", r.sellPrice)
            + param("shopid", r.productId) + param("paypass", r.payPass) + param("area", r.areaId) + identity;
    case SubmitRequest::GameCard:
        return url + QLatin1String("&shoptype=3") + order + param("seprice", r.sellPrice)
            + param("shopid", r.productId) + param("paypass", r.payPass) + param("area", r.areaId) + identity;
    case SubmitRequest::DataPack:
        return url + QLatin1String("&shoptype=4") + order + param("seprice", r.sellPrice)
            + QLatin1String("&partner=0") + param("paypass", r.payPass) + identity;
    case SubmitRequest::BatchLine:
        return url + QLatin1String("&shoptype=1") + order + QLatin1String("&partner=0") + param("paypass", r.payPass)
            + identity;
    }
    // A kind outside the enumerators gets only the order number.
    return url;
}
