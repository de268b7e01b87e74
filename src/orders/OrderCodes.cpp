/*
 * Turns the service's short order codes into the Chinese texts the details window shows, with one
 * lookup table per kind of code. Each table is a function-local static, built on the first call
 * and shared by every later one.
 */
#include "orders/OrderCodes.h"

#include <QHash>

namespace OrderCodes {

QString orderStatus(const QString &ostatus)
{
    static const QHash<QString, QString> texts = {
        {QStringLiteral("0"), QStringLiteral("等待充值")}, {QStringLiteral("1"), QStringLiteral("充值中")},
        {QStringLiteral("2"), QStringLiteral("充值成功")}, {QStringLiteral("3"), FailedText},
        {QStringLiteral("4"), QStringLiteral("部分到账")},
    };
    // QHash::value gives an empty QString for a code the table lacks, so "7" or "" reads "" and
    // the table is left unchanged.
    return texts.value(ostatus);
}

QString fundStatus(const QString &fstatus)
{
    static const QHash<QString, QString> texts = {
        {QStringLiteral("0"), QStringLiteral("未支付")}, {QStringLiteral("1"), QStringLiteral("已支付")},
        {QStringLiteral("2"), QStringLiteral("退款成功")}, {QStringLiteral("3"), QStringLiteral("退款失败")},
    };
    return texts.value(fstatus);
}

// Matching is exact and case-sensitive: "pc" reads "".
QString source(const QString &source)
{
    static const QHash<QString, QString> texts = {
        {QStringLiteral("PC"), QStringLiteral("PC客户端")},      {QStringLiteral("WEB"), QStringLiteral("WEB充值")},
        {QStringLiteral("OFFLINE"), QStringLiteral("托管订单")}, {QStringLiteral("API"), QStringLiteral("接口充值")},
        {QStringLiteral("ANDROID"), QStringLiteral("安卓客户端")}, {QStringLiteral("IOS"), QStringLiteral("IOS客户端")},
        {QStringLiteral("WEIXIN"), QStringLiteral("微信充值")},
    };
    return texts.value(source);
}

} // namespace OrderCodes
