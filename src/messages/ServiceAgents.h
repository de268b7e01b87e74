#pragma once

#include <QList>
#include <QString>

// The operator's customer-service agents as the service lists them.
struct ServiceAgent
{
    enum Kind { AliWangWang = 1, QQ = 2 };

    QString name;
    QString contact; // the AliWangWang account, or the code of one of the operator's QQ numbers
    bool online = false;
    int kind = 0;    // another value than 1 and 2: a messenger the client does not know
};

namespace ServiceAgents {

constexpr int Slots = 8;
// The first slots are meant for AliWangWang agents, the last two for QQ agents.
constexpr int FirstQQSlot = 6;

enum class Look { Online, Offline, Hover };

// One agent per "<kf>" element, at most the eight the panel has slots for.
QList<ServiceAgent> parse(const QString &reply);

// The picture of an agent of a kind in a state; for a kind the client does
// not know, the picture of the slot's own kind.
QString picture(int kind, int slot, Look look);

// The operator's QQ number behind a contact code: the first for "1002", the second for any other.
QString qqNumber(const QString &contact);

} // namespace ServiceAgents
