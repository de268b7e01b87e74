#include "RequestLog.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

RequestLog::RequestLog(const QString &file)
    : m_file(file)
{
    if (!file.isEmpty() && !m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw std::runtime_error("cannot write the request log " + file.toStdString());
}

void RequestLog::record(const httplib::Request &request)
{
    const QByteArray target = QByteArray::fromStdString(request.target);
    const qsizetype question = target.indexOf('?');
    const QByteArray body = QByteArray::fromStdString(request.body);

    QJsonObject headers;
    for (const auto &header : request.headers)
        headers.insert(QString::fromLatin1(header.first), QString::fromLatin1(header.second));

    QJsonObject entry{
        {"time", QDateTime::currentDateTime().toString(Qt::ISODateWithMs)},
        {"port", request.local_port},
        {"method", QString::fromLatin1(request.method)},
        {"path", QString::fromLatin1(question < 0 ? target : target.left(question))},
        {"query", QString::fromLatin1(question < 0 ? QByteArray() : target.mid(question + 1))},
        {"body_base64", QString::fromLatin1(body.toBase64())},
        // Latin-1 keeps every byte as one character: toLatin1() gives the bytes back.
        {"body", QString::fromLatin1(body)},
        {"headers", headers},
    };

    std::lock_guard guard(m_lock);
    entry.insert("seq", ++m_sequence);
    if (m_entries.size() >= MaxEntries)
        m_entries.removeFirst();
    m_entries.append(entry);
    if (m_file.isOpen()) {
        m_file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
        m_file.flush();
    }
}

QByteArray RequestLog::json() const
{
    QJsonArray entries;
    std::lock_guard guard(m_lock);
    for (const QJsonObject &entry : m_entries)
        entries.append(entry);
    return QJsonDocument(entries).toJson(QJsonDocument::Compact);
}

void RequestLog::clear()
{
    std::lock_guard guard(m_lock);
    m_entries.clear();
}
