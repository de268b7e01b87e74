#pragma once

#include "RequestGate.h"

#include <QString>
#include <QStringList>

#include <optional>

struct Listener
{
    QString host;
    int port = 0;
};

struct Options
{
    QList<Listener> listeners;
    QString dataDir;       // empty: a fresh database in memory
    QString requestLog;
    int settleMs = 15000;  // time an order stays in each of "已提交" and "充值中"
    QString updateFile;
    QString updateKey;
    GateLimits limits;        // what a connection may send, and how slowly
    int loginFailures = 10;   // failed logins an account may have within limitWindowS
    int smsSends = 5;         // SMS codes an account may be sent within limitWindowS
    int limitWindowS = 600;

    bool help = false;     // --help: print the usage and end

    // std::nullopt after printing the reason and the usage to stderr.
    static std::optional<Options> parse(const QStringList &arguments);
    static const char *usage();
};
