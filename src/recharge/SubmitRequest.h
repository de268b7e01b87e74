#pragma once

#include <QString>

class ServiceApi;

// One order as it goes to the service's "/api/order/submit.asp".
struct SubmitRequest
{
    enum Kind { PhoneCredit = 1, QQProduct = 2, GameCard = 3, DataPack = 4, BatchLine = 5 };

    Kind kind = PhoneCredit;
    QString orderId;
    QString account;   // the number, QQ number or game account, as typed
    QString amount;
    QString sellPrice; // not sent for a batch line
    QString productId; // the sales channel (phone credit) or the product (QQ, games)
    QString areaId;    // QQ and games: "0" for "无区服", "" when none is chosen
    QString payPass;
    QString mac;
    QString ukey;
};

// The request address. Every value is percent-encoded over its GBK bytes:
// what can be typed (digits, letters, a landline's "-", a price's ".") goes
// out unchanged, and whatever a paste brings stays inside its own value.
QString submitUrl(const ServiceApi &api, const SubmitRequest &request);
