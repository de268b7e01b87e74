#pragma once

// A tovalu-service for one test, and reading what the client sent it.

#include "ServiceProcess.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QTest>

struct SentRequest
{
    QString method;
    QString path;
    QString query;
    QByteArray body;
};

inline QList<SentRequest> sentTo(ServiceProcess &service, const QString &path)
{
    QList<SentRequest> sent;
    for (const QJsonValue &entry : service.requests()) {
        const QJsonObject request = entry.toObject();
        if (request.value(QStringLiteral("path")).toString() != path)
            continue;
        sent.append({request.value(QStringLiteral("method")).toString(), path,
                     request.value(QStringLiteral("query")).toString(),
                     QByteArray::fromBase64(request.value(QStringLiteral("body_base64")).toString().toLatin1())});
    }
    return sent;
}

inline QByteArray setAccount(ServiceProcess &service, const QString &loginName, const QString &assignments)
{
    return service.admin(QStringLiteral("accounts/flags?loginname=%1&%2").arg(loginName, assignments));
}
