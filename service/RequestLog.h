#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <httplib.h>

#include <mutex>

// Every request as it arrived (listener port, method, path, query, body
// bytes), kept in memory for /_admin/requests and, when a file is given,
// appended to it as one JSON object a line (the file readable by this user
// alone). Secret values are kept masked (SecretMask): in the query, the body,
// the Cookie and the Referer. Memory is bounded twice: the newest MaxEntries
// entries within MaxBytes of JSON; a body beyond MaxBodyBytes is kept cut,
// with "body_length" giving its whole length. The file holds at most MaxBytes
// before it moves to FILE.1 and a new one begins.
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
    bool openFile();
    void appendToFile(const QByteArray &line);

    mutable std::mutex m_lock;
    QList<QByteArray> m_entries; // compact JSON objects
    qsizetype m_bytes = 0;
    QFile m_file;
    qint64 m_fileBytes = 0;
    qint64 m_sequence = 0;
};
