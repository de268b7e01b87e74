#pragma once

#include <QFile>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <httplib.h>

#include <mutex>

// Every request as it arrived (listener port, method, path, query, body
// bytes), kept in memory for /_admin/requests (the newest MaxEntries) and,
// when a file is given, appended to it as one JSON object a line.
class RequestLog
{
public:
    static constexpr qsizetype MaxEntries = 20000;

    explicit RequestLog(const QString &file);

    void record(const httplib::Request &request);
    QByteArray json() const;
    void clear();

private:
    mutable std::mutex m_lock;
    QList<QJsonObject> m_entries;
    QFile m_file;
    qint64 m_sequence = 0;
};
