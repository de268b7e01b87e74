#pragma once

#include <QString>

// How the details window reads an order's codes; an unknown code reads "".
namespace OrderCodes {

inline const QString FailedText = QStringLiteral("充值失败");

// ostatus "0" to "4": 等待充值, 充值中, 充值成功, 充值失败, 部分到账.
QString orderStatus(const QString &ostatus);
// fstatus "0" to "3": 未支付, 已支付, 退款成功, 退款失败.
QString fundStatus(const QString &fstatus);
// Where the order came from: PC客户端, WEB充值, 托管订单 ...
QString source(const QString &source);

} // namespace OrderCodes
