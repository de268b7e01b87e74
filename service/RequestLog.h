#pragma once

#include <QFile>
#include <QJsonArray>
#include <QString>

#include <httplib.h>

#include <mutex>

// Every request as it arrived (listener port, method, path, query, body
// bytes), kept in memory for /_admin/requests and, when a file is given,
// appended to it as one JSON object a line.
class RequestLog
{
public:
    explicit RequestLog(const QString &file);

    void record(const httplib::Request &request);
    QByteArray json() const;
    void clear();

private:
    mutable std::mutex m_lock;
    QJsonArray m_entries;
    QFile m_file;
    qint64 m_sequence = 0;
};
