#pragma once

#include "ServiceProcess.h"
#include "net/GbkCodec.h"

#include <QDate>
#include <QString>

// Shared by the service tests: reading replies and signing in.
namespace ServiceTest {

// The short MD5 form of the demo passwords "123456".
inline const QString DemoHash = QStringLiteral("49ba59abbe56e057");

// The value between <name> and </name> of a GBK reply; a null string when absent.
inline QString tag(const QByteArray &reply, const QString &name)
{
    const QString text = Gbk::decode(reply);
    const QString open = QLatin1Char('<') + name + QLatin1Char('>');
    const qsizetype start = text.indexOf(open);
    if (start < 0)
        return {};
    const qsizetype end = text.indexOf(QLatin1String("</") + name + QLatin1Char('>'), start);
    if (end < 0)
        return {};
    const QString value = text.mid(start + open.size(), end - start - open.size());
    return value.isNull() ? QStringLiteral("") : value; // present but empty is not absent
}

struct Login
{
    QString userid;
    QString token;
    // "userid=..&token=.." for queries and bodies.
    QString identity() const { return QStringLiteral("userid=%1&token=%2").arg(userid, token); }
};

inline Login login(ServiceProcess &service, const QString &loginname = QStringLiteral("demo"))
{
    const QByteArray reply = service.get(
        QStringLiteral("/api/user/login.asp?loginname=%1&password=%2&ver=167").arg(loginname, DemoHash));
    return {tag(reply, QStringLiteral("userid")), tag(reply, QStringLiteral("token"))};
}

// Replaces {id}, {token}, {today}, {yesterday} and {month} in a request template.
inline QString fill(QString text, const Login &login)
{
    const QDate today = QDate::currentDate();
    return text.replace(QLatin1String("{id}"), login.userid)
        .replace(QLatin1String("{token}"), login.token)
        .replace(QLatin1String("{today}"), today.toString(Qt::ISODate))
        .replace(QLatin1String("{yesterday}"), today.addDays(-1).toString(Qt::ISODate))
        .replace(QLatin1String("{month}"), today.toString(QStringLiteral("yyyy-M")));
}

} // namespace ServiceTest
