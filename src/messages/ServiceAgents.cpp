/*
 * Reads the customer-service agent list and picks the pictures and QQ numbers that ServicePanel
 * uses for its eight slots. parse caps the list at Slots entries. picture falls back to a slot's
 * own messenger kind when the agent's kind is unknown. The functions keep no state.
 */
#include "messages/ServiceAgents.h"

#include "net/Reply.h"

namespace {
const QString FirstQQNumber = QStringLiteral("800018866");
const QString SecondQQNumber = QStringLiteral("800018899");

// A missing tag gives an empty string; an empty "kftype" then becomes kind 0.
QString value(const QString &record, const char *name)
{
    return TagValue(record, QLatin1String(name)).value_or(QString());
}
} // namespace

QList<ServiceAgent> ServiceAgents::parse(const QString &reply)
{
    QList<ServiceAgent> agents;
    for (const QString &record : splitRecords(reply, QStringLiteral("<kf>"))) {
        // Records beyond the eighth are ignored.
        if (agents.size() == Slots)
            break;
        // Online only for a trimmed "1". toInt gives 0 for a non-number, which counts as an
        // unknown messenger.
        agents << ServiceAgent{value(record, "kfname"), value(record, "kfvalue"),
                               value(record, "kfonline").trimmed() == QLatin1String("1"),
                               value(record, "kftype").trimmed().toInt()};
    }
    return agents;
}

QString ServiceAgents::picture(int kind, int slot, Look look)
{
    // For an unknown kind, slots 0–5 take the AliWangWang picture and slots 6–7 the QQ one: kind 0
    // in slot 7, online, gives ":/pictures/kf-qq-online.svg".
    if (kind != ServiceAgent::AliWangWang && kind != ServiceAgent::QQ)
        kind = slot < FirstQQSlot ? ServiceAgent::AliWangWang : ServiceAgent::QQ;
    const QString messenger = kind == ServiceAgent::QQ ? QStringLiteral("qq") : QStringLiteral("wangwang");
    const char *state = look == Look::Online ? "online" : look == Look::Hover ? "hover" : "offline";
    return QStringLiteral(":/pictures/kf-%1-%2.svg").arg(messenger, QLatin1String(state));
}

QString ServiceAgents::qqNumber(const QString &contact)
{
    // Exact match: "1002" gives the first number, and anything else, including an empty contact,
    // gives the second.
    return contact == QLatin1String("1002") ? FirstQQNumber : SecondQQNumber;
}
