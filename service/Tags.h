#pragma once

#include <QByteArray>
#include <QString>

// A reply of the service: values between tags, "<status>0</status><msg>…</msg>".
class Tags
{
public:
    Tags &add(const char *tag, const QString &value);
    Tags &add(const char *tag, qint64 value) { return add(tag, QString::number(value)); }
    Tags &add(const char *tag, int value) { return add(tag, QString::number(value)); }
    // The value percent-encoded as the client's URL encoding does; for replies
    // that the client URL-decodes before reading.
    Tags &addEncoded(const char *tag, const QString &value);
    Tags &open(const char *tag);
    Tags &close(const char *tag);

    QString text() const { return m_text; }

    static Tags status(int status, const QString &msg = {});

private:
    QString m_text;
};
