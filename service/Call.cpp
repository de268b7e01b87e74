/*
 * Wraps one httplib request and response. The constructor gathers the query and, for POST, the
 * form body into a single parameter set, with a limit on their combined count. The other members
 * read headers and cookies or write the reply; each text reply is encoded to GBK and sent with the
 * same content type.
 */
#include "Call.h"

#include "net/GbkCodec.h"

#include <QRegularExpression>

static const char TextContentType[] = "text/html; charset=gbk";

Call::Call(const httplib::Request &request, httplib::Response &response)
    : m_request(request)
    , m_response(response)
{
    const std::string &target = request.target;
    // The query is everything after the first '?'; a target without one gives an empty query.
    const size_t question = target.find('?');
    const QByteArray queryText =
        question == std::string::npos ? QByteArray() : QByteArray::fromStdString(target.substr(question + 1));
    const auto query = Wire::Params::parse(queryText, MaxParams);
    // Non-POST requests keep only the query, and when the query alone is over the limit the
    // parameters are empty.
    if (!query || request.method != "POST") {
        m_tooManyParams = !query;
        m_params = query.value_or(Wire::Params());
        return;
    }
    // Wraps the body without copying it; the request must live as long as the parse.
    const QByteArray body = QByteArray::fromRawData(request.body.data(), qsizetype(request.body.size()));
    // The form gets only what the query left of the limit, so the sum stays within MaxParams: a
    // query with 60 parameters leaves room for 40 in the body.
    const auto form = Wire::Params::parse(body, MaxParams - query->count());
    m_tooManyParams = !form;
    if (m_tooManyParams)
        return;
    // The form is merged over the query; merge() decides which value wins for a repeated key.
    m_params = *query;
    m_params.merge(*form);
}

int Call::pageSize(int fallback, int most) const
{
    return int(m_params.integerWithin(QStringLiteral("pagesize"), fallback, 1, most));
}

std::optional<std::pair<QDateTime, QDateTime>> Call::period(int daysBack) const
{
    const QDate today = QDate::currentDate();
    // With daysBack 7 and no times given, the period runs from 00:00 seven days ago to 23:59:59
    // today.
    const auto start = param("starttime").isEmpty() ? QDateTime(today.addDays(-daysBack), QTime(0, 0))
                                                    : Wire::parseDateTime(param("starttime"));
    const auto end = param("endtime").isEmpty() ? QDateTime(today, QTime(23, 59, 59))
                                                : Wire::parseDateTime(param("endtime"));
    if (!start || !end)
        return std::nullopt;
    return std::pair(*start, *end);
}

QString Call::baseUrl() const
{
    // Accepts a host name or IPv4 address, or a bracketed IPv6 address, each with an optional port
    // of up to five digits.
    static const QRegularExpression hostShape = Wire::wholeValue("[A-Za-z0-9.\\-]+(:\\d{1,5})?|\\[[0-9A-Fa-f:.]+\\](:\\d{1,5})?");
    QString host = QString::fromStdString(m_request.get_header_value("Host"));
    // A Host header that is missing or of another shape is replaced by the address and port the
    // connection arrived on.
    if (!hostShape.match(host).hasMatch())
        host = QStringLiteral("%1:%2").arg(QString::fromStdString(m_request.local_addr)).arg(m_request.local_port);
    return QStringLiteral("http://") + host;
}

bool Call::comesFromThisSite() const
{
    const QString self = QStringLiteral("http://") + QString::fromStdString(m_request.get_header_value("Host"));
    if (m_request.has_header("Origin"))
        return QString::fromStdString(m_request.get_header_value("Origin")).compare(self, Qt::CaseInsensitive) == 0;
    if (m_request.has_header("Referer")) {
        const QString referer = QString::fromStdString(m_request.get_header_value("Referer"));
        return referer.compare(self, Qt::CaseInsensitive) == 0
               || referer.startsWith(self + QLatin1Char('/'), Qt::CaseInsensitive);
    }
    return true; // not sent by a browser's form, or the browser keeps its origin to itself
}

QString Call::cookie(const char *name) const
{
    const QString header = QString::fromStdString(m_request.get_header_value("Cookie"));
    const QString prefix = QLatin1String(name) + QLatin1Char('=');
    // Returns the value of the first part with the name; the value is not unquoted or decoded.
    for (const QString &part : header.split(QLatin1Char(';'))) {
        const QString trimmed = part.trimmed();
        if (trimmed.startsWith(prefix))
            return trimmed.mid(prefix.size());
    }
    return {};
}

void Call::reply(const Tags &tags)
{
    bytes(Gbk::encode(tags.text()), TextContentType);
}

void Call::page(const QString &title, const QString &bodyHtml, int status)
{
    // The title is escaped and used twice, while bodyHtml goes in as given, so callers must escape
    // any text inside it.
    const QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"gbk\"><title>%1</title>"
                                        "<style>body{font-family:sans-serif;margin:2em;max-width:48em}"
                                        "table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:4px 8px}"
                                        "</style></head>\n<body><h1>%1</h1>\n%2\n"
                                        "<p><a href=\"/umc/\">Tovalu用户中心</a> | <a href=\"/page/\">WEB版</a></p>"
                                        "</body></html>\n")
                             .arg(htmlEscape(title), bodyHtml);
    m_response.status = status;
    bytes(Gbk::encode(html), TextContentType);
}

void Call::redirect(const QString &location)
{
    // Sets 302 and the Location header first; the page body is only a link for clients that do not
    // follow the header.
    m_response.status = 302;
    m_response.set_header("Location", location.toStdString());
    page(QStringLiteral("正在跳转"), QStringLiteral("<p><a href=\"%1\">继续</a></p>").arg(htmlEscape(location)), 302);
}

void Call::setCookie(const char *name, const QString &value)
{
    // The value is inserted as given, so it must not contain ';' or other cookie syntax.
    m_response.set_header("Set-Cookie", QStringLiteral("%1=%2; Path=/; HttpOnly; SameSite=Lax").arg(QLatin1String(name), value).toStdString());
}

void Call::bytes(const QByteArray &data, const char *contentType)
{
    m_response.set_content(data.toStdString(), contentType);
}

QString htmlEscape(const QString &text)
{
    return text.toHtmlEscaped();
}

bool isLoopbackHost(const QString &hostHeader)
{
    QString host = hostHeader.trimmed().toLower();
    if (host.startsWith(QLatin1Char('['))) {
        // A bracketed address drops its brackets and any port after them, so "[::1]:8080" becomes
        // "::1".
        host = host.mid(1, host.indexOf(QLatin1Char(']')) - 1);
    } else if (host.count(QLatin1Char(':')) == 1) {
        host = host.left(host.indexOf(QLatin1Char(':')));
    }
    if (host == QLatin1String("localhost") || host == QLatin1String("::1"))
        return true;
    static const QRegularExpression loopbackV4 = Wire::wholeValue("127\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}");
    return loopbackV4.match(host).hasMatch();
}

bool isLocalPath(const QString &path)
{
    // Rejects "//", which browsers read as another host, backslashes, which some browsers treat
    // like slashes, and CR or LF, which could break the Location header.
    return path.startsWith(QLatin1Char('/')) && !path.startsWith(QLatin1String("//"))
           && !path.contains(QLatin1Char('\\')) && !path.contains(QLatin1Char('\r'))
           && !path.contains(QLatin1Char('\n'));
}
