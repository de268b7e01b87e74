/*
 * Builds the service from its options and answers every request. The constructor opens the
 * database under dataDir, prepares it, registers each API on the router and signs the offered
 * versions. handle records non-admin requests, takes any fault injected for the path and applies
 * it before or after routing. route finds the handler and checks the method, admin locality and
 * parameter count. It then runs the handler under the single lock, after advancing the order book.
 */
#include "Service.h"

#include "Api.h"
#include "Call.h"
#include "HttpServer.h"
#include "Schema.h"
#include "SecretMask.h"

#include <QDir>
#include <QScopeGuard>

#include <sys/socket.h>

#include <cstdio>

namespace {

QString databasePath(const QString &dataDir)
{
    // An empty dataDir gives an empty path, which goes as it is to Database.
    if (dataDir.isEmpty())
        return {};
    if (!QDir().mkpath(dataDir))
        throw std::runtime_error("cannot create the data folder " + dataDir.toStdString());
    return QDir(dataDir).filePath(QStringLiteral("tovalu-service.db"));
}

// Closes the connection that carries this request, so that the client gets
// no answer at all.
void dropConnection()
{
    shutdown(HttpServer::currentSocket(), SHUT_RDWR);
}

bool isLoopback(const std::string &address)
{
    // rfind with position 0 tests a prefix only. It accepts any 127.x IPv4 address, the IPv6 ::1,
    // and 127.x written as an IPv4-mapped IPv6 address.
    return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

void errorPage(httplib::Response &response, int status, const QString &title, const QString &text)
{
    // A default Request is enough, since Call is used here only to render the page into response.
    httplib::Request none;
    Call call(none, response);
    call.page(title, QStringLiteral("<p>%1</p>").arg(htmlEscape(text)), status);
}

// The answer with bytes that no GBK decoder accepts: a byte that cannot
// start a character, a lead byte with a bad trail byte, and a lone lead byte at the end.
void garble(httplib::Response &response)
{
    response.body = std::string("\xff\x81\x7f", 3) + response.body + std::string("\x80\xfe\xa1", 3);
}

void cutOff(httplib::Response &response)
{
    if (response.content_provider_) { // a file sent piece by piece: its first half
        // The provider is wrapped to serve offsets below half, clipping lengths at that point, and
        // then to return false. A 1000-byte file yields bytes 0 to 499 while the declared length
        // stays 1000.
        const size_t half = response.content_length_ / 2;
        response.content_provider_ = [provide = response.content_provider_, half](size_t offset, size_t length,
                                                                                  httplib::DataSink &sink) {
            return offset < half && provide(offset, std::min(length, half - offset), sink);
        };
        return;
    }
    // The body moves into shared storage because the provider runs after this function returns.
    // The declared size stays the full length, but only half is written.
    auto body = std::make_shared<std::string>(std::move(response.body));
    response.body.clear();
    const std::string type = response.get_header_value("Content-Type");
    response.set_content_provider(body->size(), type, [body](size_t, size_t, httplib::DataSink &sink) {
        sink.write(body->data(), body->size() / 2);
        return false; // ends the connection mid-body
    });
}

} // namespace

// Members are built in their declaration order in Service.h, which puts m_db, the throttles and
// m_machines before m_orders. The references handed to OrderBook therefore name objects that are
// already constructed.
Service::Service(const Options &options)
    : m_options(options)
    , m_db(databasePath(options.dataDir))
    , m_requestLog(options.requestLog)
    , m_loginThrottle(options.loginFailures, options.limitWindowS)
    , m_unknownNames(options.loginFailures, options.limitWindowS, 100000)
    , m_payPasswords(options.loginFailures, options.limitWindowS)
    , m_keys(options.loginFailures, options.limitWindowS)
    , m_machines(options.loginFailures, options.limitWindowS)
    , m_orders(m_db, m_machines, m_payPasswords, m_keys, options.settleMs)
    , m_update(options.updateFile, options.updateKey)
{
    // The database is prepared before any API is added or any offer signed, since signOffers reads
    // the versions table.
    prepareDatabase(m_db);
    addUserApi(m_router, *this);
    addOrderApi(m_router, *this);
    addItemApi(m_router, *this);
    addMonitorApi(m_router, *this);
    addSysApi(m_router, *this);
    addWebPages(m_router, *this);
    addAdminApi(m_router, *this);
    signOffers();
}

void Service::signOffers()
{
    Database::Query q = m_db.query("SELECT verid, sign FROM versions");
    while (q.next())
        m_update.signature(q.integer(0), q.text(1));
}

void Service::handle(const httplib::Request &request, httplib::Response &response)
{
    const std::string &target = request.target;
    // The path is the target up to the first '?', read as Latin-1 so each byte becomes one
    // character.
    const QString path = QString::fromLatin1(target.substr(0, target.find('?')));
    // Admin requests skip the request log and fault injection, so admin calls are neither recorded
    // nor disturbed by a fault.
    const bool admin = path.startsWith(QLatin1String("/_admin/"), Qt::CaseInsensitive);
    if (admin) {
        route(path, request, response);
        // A disarm answers once the slow requests it released are answered.
        if (routeKey(path) == QLatin1String("/_admin/faults") && request.get_param_value("kind") == "none")
            m_faults.waitForAnswers();
        return;
    }

    m_requestLog.record(request);
    // When a fault is taken here, the guard below calls finished on every way out of handle, early
    // returns included.
    const std::optional<Fault> fault = m_faults.take(path);
    const auto answered = qScopeGuard([&] {
        if (fault)
            m_faults.finished();
    });
    // The delay is waited out before route takes the lock, so a held request does not stop other
    // handlers.
    if (fault && fault->kind == Fault::Slow)
        m_faults.hold(fault->delayMs);
    // Drop and Error500 answer without routing, so the handler never runs for them.
    if (fault && fault->kind == Fault::Drop) {
        dropConnection();
        return;
    }
    if (fault && fault->kind == Fault::Error500) {
        errorPage(response, 500, QStringLiteral("500 内部服务器错误"), QStringLiteral("服务器处理请求时出错。"));
        return;
    }

    // BadGbk, Huge and Cut change the response the handler has already produced; Huge appends
    // fault->bytes spaces.
    route(path, request, response);

    if (fault && fault->kind == Fault::BadGbk)
        garble(response);
    if (fault && fault->kind == Fault::Huge)
        response.body += std::string(size_t(fault->bytes), ' ');
    if (fault && fault->kind == Fault::Cut)
        cutOff(response);
}

void Service::route(const QString &path, const httplib::Request &request, httplib::Response &response)
{
    const Router::Route *route = m_router.find(path);
    // An unknown path gets 404 before the method is looked at, so it never gets 405.
    if (!route) {
        errorPage(response, 404, QStringLiteral("404 页面不存在"), QStringLiteral("您访问的页面不存在。"));
        return;
    }
    // A method other than GET or POST maps to 0, which matches no route's mask and so gets 405.
    const int method = request.method == "GET" ? Router::Get : request.method == "POST" ? Router::Post : 0;
    if (!(route->methods & method)) {
        errorPage(response, 405, QStringLiteral("405 不允许的方法"), QStringLiteral("该地址不接受此请求方法。"));
        return;
    }
    // Only programs of this machine that address it as such: a web page in a
    // browser here sends an Origin, and a rebound DNS name a foreign Host.
    if (path.startsWith(QLatin1String("/_admin/"), Qt::CaseInsensitive)
        && (!isLoopback(request.remote_addr) || request.has_header("Origin")
            || !isLoopbackHost(QString::fromStdString(request.get_header_value("Host"))))) {
        errorPage(response, 403, QStringLiteral("403 禁止访问"), QStringLiteral("管理接口只对本机开放。"));
        return;
    }

    // Parameters are read before the lock, so that a large form holds up nobody else.
    Call call(request, response);
    // Too many parameters are refused with 413 before the lock is taken.
    if (call.tooManyParams()) {
        errorPage(response, 413, QStringLiteral("413 参数过多"),
                  QStringLiteral("一个请求最多带%1个参数。").arg(Call::MaxParams));
        return;
    }
    // From here on only one handler runs at a time, since all of them share one database
    // connection.
    std::lock_guard guard(m_lock);
    try {
        // advance is called before every handler, including handlers that never touch orders.
        m_orders.advance();
        route->handler(call);
    } catch (const std::exception &error) {
        // The target is logged through SecretMask::address so that query secrets stay out of
        // stderr. Only std::exception is caught here.
        std::fprintf(stderr, "error: %s %s: %s\n", request.method.c_str(),
                     SecretMask::address(request.target).constData(), error.what());
        errorPage(response, 500, QStringLiteral("500 内部服务器错误"), QStringLiteral("服务器处理请求时出错。"));
    }
}
