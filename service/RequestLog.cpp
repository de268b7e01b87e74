/*
 * Records each HTTP request as one compact JSON entry and serves the kept entries back as a JSON
 * array. Cookie and Referer headers, the query and the form body are masked through SecretMask
 * before anything is stored. Entries live in a list bounded by MaxEntries and MaxBytes and, when a
 * file name was given, are also appended to that file, which rotates to FILE.1. m_lock guards the
 * list, its byte count, the sequence number and the file. dump copies the list under the lock and
 * then streams it without holding the lock.
 */
#include "RequestLog.h"

#include "SecretMask.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include <strings.h>

namespace {

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Header names are compared without regard to case; every other header is kept as sent.
QByteArray maskedHeader(const std::string &name, const std::string &value)
{
    if (strcasecmp(name.c_str(), "Cookie") == 0)
        return SecretMask::cookie(value);
    if (strcasecmp(name.c_str(), "Referer") == 0)
        return SecretMask::address(value);
    return QByteArray::fromStdString(value);
}

} // namespace

RequestLog::RequestLog(const QString &file)
    : m_file(file)
{
    // An empty name keeps the log in memory only, and a file that cannot be opened stops
    // construction.
    if (!file.isEmpty() && !openFile())
        throw std::runtime_error("cannot write the request log " + file.toStdString());
}

// Readable by this user alone: the log holds what clients sent.
bool RequestLog::openFile()
{
    // The permissions given to open apply only when the file is created, so setPermissions also
    // tightens a file that already exists.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append, OwnerOnly) || !m_file.setPermissions(OwnerOnly))
        return false;
    // Starts from the existing size, so lines appended to an older file still count toward
    // rotation.
    m_fileBytes = m_file.size();
    return true;
}

// The file keeps at least the newest MaxBytes: beyond that it moves to FILE.1
// (replacing the one before) and a new one begins.
void RequestLog::appendToFile(const QByteArray &line)
{
    // The m_fileBytes > 0 test lets a line longer than MaxBytes go into an empty file instead of
    // rotating again before every such line.
    if (m_fileBytes > 0 && m_fileBytes + line.size() > MaxBytes) {
        const QString older = m_file.fileName() + QStringLiteral(".1");
        m_file.close();
        QFile::remove(older);
        QFile::rename(m_file.fileName(), older);
        // If reopening fails, this line is dropped.
        if (!openFile())
            return;
    }
    m_file.write(line);
    m_file.flush();
    m_fileBytes += line.size();
}

void RequestLog::record(const httplib::Request &request)
{
    const QByteArray target = QByteArray::fromStdString(request.target);
    const qsizetype question = target.indexOf('?');
    // The body is cut to MaxBodyBytes before masking; body_length then keeps the real size.
    const QByteArray body = SecretMask::form(
        QByteArrayView(request.body.data(), qsizetype(std::min<size_t>(request.body.size(), MaxBodyBytes))));

    QJsonObject headers;
    for (const auto &header : request.headers)
        headers.insert(QString::fromLatin1(header.first), QString::fromLatin1(maskedHeader(header.first, header.second)));

    QJsonObject entry{
        {"time", QDateTime::currentDateTime().toString(Qt::ISODateWithMs)},
        {"port", request.local_port},
        {"method", QString::fromLatin1(request.method)},
        {"path", QString::fromLatin1(question < 0 ? target : target.left(question))},
        {"query", QString::fromLatin1(question < 0 ? QByteArray() : SecretMask::form(target.sliced(question + 1)))},
        {"body_base64", QString::fromLatin1(body.toBase64())},
        // Latin-1 keeps every byte as one character: toLatin1() gives the bytes back.
        {"body", QString::fromLatin1(body)},
        {"headers", headers},
    };
    if (request.body.size() > size_t(MaxBodyBytes))
        entry.insert("body_length", qint64(request.body.size()));

    std::lock_guard guard(m_lock);
    // The number is taken under the lock, so list order matches seq.
    entry.insert("seq", ++m_sequence);
    const QByteArray json = QJsonDocument(entry).toJson(QJsonDocument::Compact);
    m_entries.append(json);
    m_bytes += json.size();
    // The oldest entries go first until both limits hold.
    while (m_entries.size() > MaxEntries || m_bytes > MaxBytes) {
        m_bytes -= m_entries.first().size();
        m_entries.removeFirst();
    }
    if (m_file.isOpen())
        appendToFile(json + '\n');
}

namespace {

// The array "[e1,e2,…]" made in blocks of about 64 KiB as the response is written.
struct DumpCursor
{
    QList<QByteArray> entries; // shares the entries' bytes; later records do not touch them
    qsizetype next = 0;
    bool closed = false;
    size_t blockStart = 0;
    QByteArray block;

    static size_t length(const QList<QByteArray> &entries)
    {
        // Two brackets plus a comma between neighbours: three entries of 10 bytes give 2 + 2 + 30
        // = 34, and none gives 2 for "[]".
        size_t total = 2 + size_t(std::max<qsizetype>(0, entries.size() - 1));
        for (const QByteArray &entry : entries)
            total += size_t(entry.size());
        return total;
    }

    void nextBlock()
    {
        blockStart += size_t(block.size());
        block = blockStart == 0 ? QByteArray("[") : QByteArray();
        while (next < entries.size() && block.size() < (64 << 10)) {
            if (next > 0)
                block += ',';
            block += entries.at(next++);
        }
        // With no entries, the first block is already the whole "[]".
        if (next == entries.size() && !closed) {
            block += ']';
            closed = true;
        }
    }
};

} // namespace

void RequestLog::dump(httplib::Response &response) const
{
    auto cursor = std::make_shared<DumpCursor>();
    {
        std::lock_guard guard(m_lock);
        cursor->entries = m_entries;
    }
    cursor->nextBlock();
    response.set_content_provider(
        DumpCursor::length(cursor->entries), "application/json",
        [cursor](size_t offset, size_t length, httplib::DataSink &sink) {
            // Moves forward block by block until offset falls inside one; an offset past the
            // closed array ends the stream.
            while (offset >= cursor->blockStart + size_t(cursor->block.size())) {
                if (cursor->closed)
                    return false;
                cursor->nextBlock();
            }
            const size_t at = offset - cursor->blockStart;
            // Writes no further than the current block's end; the library asks again for the rest.
            return sink.write(cursor->block.constData() + at, std::min(length, size_t(cursor->block.size()) - at));
        });
}

void RequestLog::clear()
{
    // Only memory is emptied: the file and the sequence number carry on.
    std::lock_guard guard(m_lock);
    m_entries.clear();
    m_bytes = 0;
}
