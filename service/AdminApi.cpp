/*
 * Registers test routes under /_admin/ that reach into the service's state directly: the request
 * log, the newest SMS code, order settling and status, raw account columns, armed faults on paths,
 * version rows and notice dates. Each handler reads its values from the Call's parameters, writes
 * through the Database or a Service part, and answers with a compact JSON object built by json(),
 * or by failure() for bad input. Handlers keep no state between calls; all they share is the
 * Service that addAdminApi captures.
 */
#include "Api.h"
#include "Call.h"
#include "Service.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

// Test hooks, answered only to clients on this machine. Replies are JSON or plain text.
namespace {

// Sets the status before the body so that the reply carries it; objects are written compact, on
// one line.
void json(Call &call, const QJsonObject &object, int status = 200)
{
    call.response().status = status;
    call.bytes(QJsonDocument(object).toJson(QJsonDocument::Compact), "application/json");
}

// Every rejected input answers 400 with ok false and the reason, so tests can tell bad input apart
// from the 404 of a missing target.
void failure(Call &call, const QString &why)
{
    json(call, {{"ok", false}, {"error", why}}, 400);
}

// Replies with whatever count or value settleAll() returns under "settled".
void settle(Call &call, Service &service)
{
    json(call, {{"ok", true}, {"settled", service.orders().settleAll()}});
}

// A missing, non-numeric or out-of-range status is refused before any order is touched; for
// example status=100 gets the 400 reply.
void orderStatus(Call &call, Service &service)
{
    const auto status = call.params().integer(QStringLiteral("status"));
    if (!status || *status < 0 || *status > 99)
        return failure(call, QStringLiteral("status must be a number from 0 to 99"));
    // When no order matches the given orderid, zero rows change and the reply is 404 rather than
    // 400.
    const int changed = service.orders().setStatus(call.param("orderid"), int(*status));
    if (changed == 0)
        return json(call, {{"ok", false}, {"error", QStringLiteral("no such order")}}, 404);
    json(call, {{"ok", true}, {"changed", changed}});
}

// Account flags and values that tests set directly, each an account column.
struct ColumnFlag
{
    // The parameter name, which is also the key under which the written value is echoed in the
    // reply.
    const char *name;
    // A complete statement with two bound values, the value and the account id, so the request
    // supplies only bound values and never a column name.
    const char *sql;
};

// Values here must parse as integers; one that does not stops the whole call with a 400.
const ColumnFlag IntegerFlags[] = {
    {"force_status", "UPDATE accounts SET force_status = ? WHERE id = ?"},
    {"poll_status", "UPDATE accounts SET poll_status = ? WHERE id = ?"},
    {"clock_offset", "UPDATE accounts SET clock_offset = ? WHERE id = ?"},
    {"level", "UPDATE accounts SET level = ? WHERE id = ?"},
    {"qcount", "UPDATE accounts SET qcount = ? WHERE id = ?"},
    {"discount", "UPDATE accounts SET discount = ? WHERE id = ?"},
    {"points", "UPDATE accounts SET points = ? WHERE id = ?"},
    {"pending_points", "UPDATE accounts SET pending_points = ? WHERE id = ?"},
    {"hosting", "UPDATE accounts SET hosting = ? WHERE id = ?"},
};

// Text values are written as sent; the mac column is upper-cased by SQL before it is stored.
const ColumnFlag TextFlags[] = {
    {"mac", "UPDATE accounts SET mac = upper(?) WHERE id = ?"},
    {"ukey", "UPDATE accounts SET ukey = ? WHERE id = ?"},
    {"mobile", "UPDATE accounts SET mobile = ? WHERE id = ?"},
    {"refused", "UPDATE accounts SET refused = ? WHERE id = ?"},
    {"hosted_openid", "UPDATE accounts SET hosted_openid = ? WHERE id = ?"},
};

// Applies only the parameters present, in table order, then balance, passwords, SMS state and
// sessions. The steps are separate statements, so when a later value is refused the columns
// written before it keep their new values. The reply lists each change under "changed".
void accountFlags(Call &call, Service &service)
{
    Database &db = service.db();
    const auto account = Accounts::byLoginName(db, call.param("loginname"));
    if (!account)
        return json(call, {{"ok", false}, {"error", QStringLiteral("no such account")}}, 404);
    const Wire::Params &params = call.params();
    QJsonObject changed;
    for (const ColumnFlag &flag : IntegerFlags) {
        if (!params.has(QLatin1String(flag.name)))
            continue;
        const auto value = params.integer(QLatin1String(flag.name));
        // A given but unreadable integer ends the call here with a 400 reply naming the flag.
        if (!value)
            return failure(call, QStringLiteral("%1 must be a number").arg(QLatin1String(flag.name)));
        db.run(flag.sql, *value, account->id);
        changed.insert(QLatin1String(flag.name), *value);
    }
    for (const ColumnFlag &flag : TextFlags) {
        if (!params.has(QLatin1String(flag.name)))
            continue;
        db.run(flag.sql, params.value(QLatin1String(flag.name)), account->id);
        changed.insert(QLatin1String(flag.name), params.value(QLatin1String(flag.name)));
    }
    if (params.has(QStringLiteral("balance"))) {
        // Balance arrives in yuan and is stored in fen; the reply shows it formatted back as
        // money.
        const auto fen = Wire::parseMoney(call.param("balance"));
        if (!fen)
            return failure(call, QStringLiteral("balance must be yuan, e.g. 12.50"));
        db.run("UPDATE accounts SET balance = ? WHERE id = ?", *fen, account->id);
        changed.insert("balance", Wire::money(*fen));
    }
    // Both values are stored only as their shortMd5 digest, and the reply reports just true, never
    // the value.
    for (const char *name : {"password", "paypass"}) {
        if (!params.has(QLatin1String(name)))
            continue;
        db.run(qstrcmp(name, "password") == 0 ? "UPDATE accounts SET password = ? WHERE id = ?"
                                             : "UPDATE accounts SET paypass = ? WHERE id = ?",
               Wire::shortMd5(params.value(QLatin1String(name))), account->id);
        changed.insert(QLatin1String(name), true);
    }
    if (params.has(QStringLiteral("sms_verified"))) {
        // Only "1" counts as verified; any other value, empty included, clears the state by
        // writing 0.
        const bool verified = call.param("sms_verified") == QLatin1String("1");
        db.run("UPDATE accounts SET sms_verified_until = ? WHERE id = ?",
               verified ? Wire::nowMs() + Accounts::SmsVerifiedMs : qint64(0), account->id);
        changed.insert("sms_verified", verified);
    }
    if (call.param("expire_sessions") == QLatin1String("1")) {
        // No token is kept, so every session of the account ends.
        Accounts::closeSessions(db, account->id);
        changed.insert("expire_sessions", true);
    }
    json(call, {{"ok", true}, {"userid", account->id}, {"changed", changed}});
}

void faults(Call &call, Service &service)
{
    // kind=none clears every armed fault and needs no path.
    if (call.param("kind") == QLatin1String("none")) {
        service.faults().clear();
        return json(call, {{"ok", true}});
    }
    const auto kind = Fault::kindNamed(call.param("kind"));
    const QString path = call.param("path");
    if (!kind || !path.startsWith(QLatin1Char('/')))
        return failure(call, QStringLiteral("give path=/... and kind=slow|drop|cut|error500|badgbk|huge"));
    Fault fault;
    fault.kind = *kind;
    // delay_ms defaults to 2000 and is held within 0 to 600000 ms.
    fault.delayMs = int(call.params().integerWithin(QStringLiteral("delay_ms"), 2000, 0, 600000));
    // The byte count defaults to the Fault's own default and is capped at 256 << 20, which is
    // 268435456 bytes.
    fault.bytes = call.params().integerWithin(QStringLiteral("bytes"), fault.bytes, 0, 256 << 20);
    // count is how many requests to the path the fault is armed for; it defaults to 1 and is held
    // within 1 to 100000.
    const int count = int(call.params().integerWithin(QStringLiteral("count"), 1, 1, 100000));
    service.faults().arm(path, fault, count);
    json(call, {{"ok", true}, {"path", path}, {"count", count}});
}

void versions(Call &call, Service &service)
{
    // verflag picks the row to edit and is required even when no other field is given.
    const auto verflag = call.params().integer(QStringLiteral("verflag"));
    if (!verflag || (*verflag != 0 && *verflag != 1))
        return failure(call, QStringLiteral("verflag must be 0 or 1"));
    Database &db = service.db();
    // Each column changes only when its parameter is present; a non-numeric verid is skipped
    // silently.
    if (const auto verid = call.params().integer(QStringLiteral("verid")))
        db.run("UPDATE versions SET verid = ? WHERE verflag = ?", *verid, *verflag);
    if (call.params().has(QStringLiteral("verdesc")))
        db.run("UPDATE versions SET verdesc = ? WHERE verflag = ?", call.param("verdesc"), *verflag);
    if (call.params().has(QStringLiteral("vertime")))
        db.run("UPDATE versions SET vertime = ? WHERE verflag = ?", call.param("vertime"), *verflag);
    const QString sign = call.param("sign");
    if (!sign.isEmpty()) {
        if (sign != QLatin1String("good") && sign != QLatin1String("bad") && sign != QLatin1String("stale")
            && sign != QLatin1String("none"))
            return failure(call, QStringLiteral("sign must be good, bad, stale or none"));
        db.run("UPDATE versions SET sign = ? WHERE verflag = ?", sign, *verflag);
    }
    // Called on every accepted request, even one that changed no column.
    service.signOffers();
    json(call, {{"ok", true}});
}

// today=0 moves the notices of today to yesterday, so that a login shows no notice window.
void notices(Call &call, Service &service)
{
    // A date that fills the first ten characters is assumed. The statement keeps each row's text
    // from the eleventh character on and puts yesterday's date in front of it, so only rows dated
    // today move and their time part stays.
    if (call.param("today") == QLatin1String("0")) {
        const QString today = Wire::date(QDate::currentDate());
        const QString yesterday = Wire::date(QDate::currentDate().addDays(-1));
        service.db().run("UPDATE notices SET addtime = ? || substr(addtime, 11) WHERE substr(addtime, 1, 10) = ?",
                         yesterday, today);
    }
    json(call, {{"ok", true}});
}

} // namespace

// Each route captures a pointer to the service, so the service must outlive the router.
void addAdminApi(Router &router, Service &service)
{
    Service *s = &service;
    router.add(QStringLiteral("/_admin/requests"), Router::Get,
               [s](Call &call) { s->requestLog().dump(call.response()); });
    router.add(QStringLiteral("/_admin/requests/clear"), Router::Post, [s](Call &call) {
        s->requestLog().clear();
        json(call, {{"ok", true}});
    });
    router.add(QStringLiteral("/_admin/sms/last"), Router::Get, [s](Call &call) {
        // An empty mobile asks for the newest code to any phone. The code goes out as Latin-1
        // plain text, empty when none was sent.
        call.bytes(Accounts::lastSmsCode(s->db(), call.param("mobile")).toLatin1(), "text/plain");
    });
    router.add(QStringLiteral("/_admin/orders/settle"), Router::Post, [s](Call &call) { settle(call, *s); });
    router.add(QStringLiteral("/_admin/orders/status"), Router::Post, [s](Call &call) { orderStatus(call, *s); });
    router.add(QStringLiteral("/_admin/accounts/flags"), Router::Post, [s](Call &call) { accountFlags(call, *s); });
    router.add(QStringLiteral("/_admin/faults"), Router::Post, [s](Call &call) { faults(call, *s); });
    router.add(QStringLiteral("/_admin/versions"), Router::Post, [s](Call &call) { versions(call, *s); });
    router.add(QStringLiteral("/_admin/notices"), Router::Post, [s](Call &call) { notices(call, *s); });
}
