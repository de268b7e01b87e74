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

// The request address. Only the game account is percent-encoded; every other
// value goes in as it is (a landline keeps its "-").
QString submitUrl(const ServiceApi &api, const SubmitRequest &request);
