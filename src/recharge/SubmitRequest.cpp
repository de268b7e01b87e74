#include "recharge/SubmitRequest.h"

#include "core/ServiceApi.h"
#include "net/Http.h"

QString submitUrl(const ServiceApi &api, const SubmitRequest &r)
{
    QString url = api.sessionUrl(QStringLiteral("/api/order/submit.asp")) + QLatin1String("&orderid=") + r.orderId;
    const QString identity = QLatin1String("&source=PC&mac=") + r.mac + QLatin1String("&ukey=") + r.ukey;
    switch (r.kind) {
    case SubmitRequest::PhoneCredit:
        return url + QLatin1String("&shoptype=1&account=") + r.account + QLatin1String("&amount=") + r.amount
            + QLatin1String("&seprice=") + r.sellPrice + QLatin1String("&partner=") + r.productId
            + QLatin1String("&paypass=") + r.payPass + identity;
    case SubmitRequest::QQProduct:
        return url + QLatin1String("&shoptype=2&account=") + r.account + QLatin1String("&amount=") + r.amount
            + QLatin1String("&seprice=") + r.sellPrice + QLatin1String("&shopid=") + r.productId
            + QLatin1String("&paypass=") + r.payPass + QLatin1String("&area=") + r.areaId + identity;
    case SubmitRequest::GameCard:
        return url + QLatin1String("&shoptype=3&account=") + UrlEncode(r.account) + QLatin1String("&amount=")
            + r.amount + QLatin1String("&seprice=") + r.sellPrice + QLatin1String("&shopid=") + r.productId
            + QLatin1String("&paypass=") + r.payPass + QLatin1String("&area=") + r.areaId + identity;
    case SubmitRequest::DataPack:
        return url + QLatin1String("&shoptype=4&account=") + r.account + QLatin1String("&amount=") + r.amount
            + QLatin1String("&seprice=") + r.sellPrice + QLatin1String("&partner=0&paypass=") + r.payPass
            + identity;
    case SubmitRequest::BatchLine:
        return url + QLatin1String("&shoptype=1&account=") + r.account + QLatin1String("&amount=") + r.amount
            + QLatin1String("&partner=0&paypass=") + r.payPass + identity;
    }
    return url;
}
