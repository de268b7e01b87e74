#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <httplib.h>

#include <mutex>

// Every request as it arrived (listener port, method, path, query, body
// bytes), kept in memory for /_admin/requests and, when a file is given,
// appended to it as one JSON object a line. Memory is bounded twice: the
// newest MaxEntries entries within MaxBytes of JSON; a body beyond
// MaxBodyBytes is kept cut, with "body_length" giving its whole length.
class RequestLog
{
public:
    static constexpr qsizetype MaxEntries = 20000;
    static constexpr qsizetype MaxBytes = 32 << 20;
    static constexpr qsizetype MaxBodyBytes = 64 << 10;

    explicit RequestLog(const QString &file);

    void record(const httplib::Request &request);
    // The entries as one JSON array, written piece by piece to the response.
    void dump(httplib::Response &response) const;
    void clear();

private:
    mutable std::mutex m_lock;
    QList<QByteArray> m_entries; // compact JSON objects
    qsizetype m_bytes = 0;
    QFile m_file;
    qint64 m_sequence = 0;
};
