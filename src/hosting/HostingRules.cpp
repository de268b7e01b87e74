/*
 * Turns the hosting service's tagged replies into plain values, and builds the query strings sent
 * back to it. parseState reads the hosting state and bound shops, and parseRecords reads the order
 * records. recordsQuery and switchQuery build request parameters, with the five options always
 * taken in OptionKeys order. keywordValid checks a keyword before it goes into a switch request.
 * The functions keep no state and may be called in any order.
 */
#include "hosting/HostingRules.h"

#include "core/ListTime.h"
#include "net/Http.h"
#include "net/Reply.h"

namespace {
// A tag missing from the text gives an empty string, so the callers never handle an empty
// optional.
QString value(const QString &text, const char *name)
{
    return TagValue(text, QLatin1String(name)).value_or(QString());
}

// Encodes a flag as the "1" or "0" the service uses in both replies and queries.
QString bit(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

QString HostingRules::withoutBlanks(const QString &keyword)
{
    // Works on a copy, because QString::remove changes its object. Only CR, LF and the plain space
    // are dropped, so tabs stay: "ab c\r\n" becomes "abc".
    QString text = keyword;
    return text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char(' '));
}

bool HostingRules::keywordValid(const QString &keyword)
{
    static const QString forbidden = QStringLiteral(",.|/!()-_");
    // Length is counted in QChar units. With the bounds 2 and 10, "a" fails, "ab" passes and an
    // 11-character keyword fails.
    if (keyword.size() < KeywordMinLength || keyword.size() > KeywordMaxLength)
        return false;
    // Any single forbidden character rejects the keyword: "ab-c" fails on '-'.
    for (const QChar c : keyword) {
        if (forbidden.contains(c))
            return false;
    }
    return true;
}

HostingRules::State HostingRules::parseState(const QString &reply)
{
    State state;
    // Each "<info>" record gives one shop, kept in reply order. The other state values are read
    // from the whole reply, not from a record.
    for (const QString &record : splitRecords(reply, QStringLiteral("<info>")))
        state.shops << Shop{value(record, "bindaccount"), value(record, "openid")};
    state.keyword = value(reply, "mainkey");
    // Only "1" after trimming means hosting is on; an empty or missing tag reads as off.
    state.hosting = value(reply, "ostatus").trimmed() == QLatin1String("1");
    state.hostedShop = value(reply, "tbname");
    state.lastTime = value(reply, "lasttime");
    // The option flags follow OptionKeys by index, and each is on only for a trimmed "1".
    for (int i = 0; i < Options; ++i)
        state.options[size_t(i)] = value(reply, OptionKeys[size_t(i)]).trimmed() == QLatin1String("1");
    return state;
}

QString HostingRules::recordStatus(const QString &flag)
{
    // Compares the exact string, so callers trim first. An empty, missing or unknown flag falls
    // through to "无需抓单".
    if (flag == QLatin1String("1"))
        return QStringLiteral("提单成功");
    if (flag == QLatin1String("2"))
        return QStringLiteral("提单失败");
    return QStringLiteral("无需抓单");
}

QList<HostingRules::Record> HostingRules::parseRecords(const QString &decodedReply)
{
    QList<Record> records;
    for (const QString &record : splitRecords(decodedReply, QStringLiteral("<order>"))) {
        // Both times pass through ListTime::monthDayTime for display. The flag is trimmed before
        // recordStatus, whose match is exact.
        records << Record{value(record, "tid"),
                          value(record, "buyer"),
                          ListTime::monthDayTime(value(record, "paytime")),
                          ListTime::monthDayTime(value(record, "dealtime")),
                          recordStatus(value(record, "orderflag").trimmed()),
                          value(record, "orderdesc")};
    }
    return records;
}

QString HostingRules::recordsQuery(const QDate &today)
{
    // "%20" is the encoded blank between date and time, sent as written.
    const QString format = QStringLiteral("yyyy-MM-dd");
    // Covers seven calendar days: from six days before today at 00:00:00 to today at 23:59:59,
    // with one page of 100 records.
    return QLatin1String("&pagesize=100&starttime=") + today.addDays(-6).toString(format)
        + QLatin1String("%2000:00:00&endtime=") + today.toString(format) + QLatin1String("%2023:59:59");
}

QString HostingRules::switchQuery(const Switch &request)
{
    // A stop request sends openid=1 whatever shop is set. The shop and keyword are URL-encoded,
    // but the password digest is appended as it is. For example, start with shop "x", keyword "ab"
    // and all options off gives
    // "&openid=x&mainkey=ab&switch=1&norepeat=0&noloss=0&onlysix=0&autoclose=0&autorate=0&paypass="
    // followed by the digest.
    QString query = QStringLiteral("&openid=") + (request.start ? UrlEncode(request.shop) : QStringLiteral("1"))
        + QStringLiteral("&mainkey=") + UrlEncode(request.keyword) + QStringLiteral("&switch=") + bit(request.start);
    for (int i = 0; i < Options; ++i)
        query += QStringLiteral("&%1=%2").arg(QLatin1String(OptionKeys[size_t(i)]), bit(request.options[size_t(i)]));
    return query + QStringLiteral("&paypass=") + request.passwordDigest;
}
