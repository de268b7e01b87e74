#pragma once

#include <QString>

// An order-list reply as the service sends it: a header, then one "<order>"
// record per order with the list fields, texts percent-encoded in GBK.
inline QString orderListReply(int orders)
{
    const auto padded = [](int value, int width) {
        return QString::number(value).rightJustified(width, u'0');
    };
    QString reply = QLatin1String("<status>0</status><msg>%B3%C9%B9%A6</msg><count>")
        + QString::number(orders) + QLatin1String("</count>");
    reply.reserve(reply.size() + qsizetype(orders) * 320);
    for (int i = 0; i < orders; ++i) {
        const bool failed = i % 7 == 0;
        const QString serial = padded(i, 8);
        reply += QLatin1String("<order><orderid>2016121209") + serial
            + QLatin1String("</orderid><tranid>S2016121209") + serial
            + QLatin1String("</tranid><account>138") + serial
            + QLatin1String("</account><operators>%B9%E3%B6%AB%D2%C6%B6%AF%BF%A8%C3%DC%C3%EB%B3%E4"
                            "</operators><parvalue>")
            + QLatin1String(i % 3 == 0 ? "100" : "50")
            + QLatin1String("</parvalue><ostatus>") + QLatin1String(failed ? "3" : "2")
            + QLatin1String("</ostatus><addtime>2016-12-12+09%3A") + padded(i % 60, 2)
            + QLatin1String("%3A") + padded(i * 7 % 60, 2)
            + QLatin1String("</addtime><faildesc>")
            + QLatin1String(failed ? "%BA%C5%C2%EB%B4%ED%CE%F3%2C%C7%EB%BA%CB%B6%D4" : "")
            + QLatin1String("</faildesc></order>");
    }
    return reply;
}
