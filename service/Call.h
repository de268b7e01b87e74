#pragma once

#include "Tags.h"
#include "Wire.h"

#include <httplib.h>

#include <optional>
#include <utility>

// One request being answered: its parameters (query and form body together)
// and the ways to answer it. Every text leaves as GBK.
class Call
{
public:
    // The real forms carry a few dozen parameters at most.
    static constexpr qsizetype MaxParams = 100;

    // Reads the parameters; a request with more than MaxParams has none (tooManyParams()).
    Call(const httplib::Request &request, httplib::Response &response);

    bool tooManyParams() const { return m_tooManyParams; }

    const Wire::Params &params() const { return m_params; }
    QString param(const char *key) const { return m_params.value(QLatin1String(key)); }
    // "pagesize" within 1 to most; fallback when missing or not a number.
    int pageSize(int fallback, int most) const;
    // "starttime" to "endtime"; from the start of the day daysBack before
    // today to the end of today where either is missing. Nothing when a given
    // time cannot be read.
    std::optional<std::pair<QDateTime, QDateTime>> period(int daysBack) const;
    bool isPost() const { return m_request.method == "POST"; }
    // "http://" + the host the client addressed, for links back to this service.
    QString baseUrl() const;
    QString cookie(const char *name) const;
    // A browser's form posts here only from this service's own pages: the
    // Origin, or else the Referer, names this host. Requests with neither pass.
    bool comesFromThisSite() const;

    void reply(const Tags &tags);
    void page(const QString &title, const QString &bodyHtml, int status = 200);
    void redirect(const QString &location);
    void setCookie(const char *name, const QString &value);
    void bytes(const QByteArray &data, const char *contentType);

    const httplib::Request &request() const { return m_request; }
    httplib::Response &response() { return m_response; }

private:
    const httplib::Request &m_request;
    httplib::Response &m_response;
    Wire::Params m_params;
    bool m_tooManyParams = false;
};

QString htmlEscape(const QString &text);
// "localhost", "127.x.x.x" or "[::1]", with or without a port.
bool isLoopbackHost(const QString &hostHeader);
// A page path that stays on this site ("/umc/..."), never another host.
bool isLocalPath(const QString &path);
