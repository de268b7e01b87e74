/*
 * Session checks that handlers share before they serve a call, and an adapter that lets a plain
 * function with a database argument serve as a route.
 */
#include "Api.h"

#include "Call.h"

std::optional<Account> requireSession(Call &call, Database &db)
{
    const QString userid = call.param("userid");
    const QString token = call.param("token");
    if (userid.isEmpty() || token.isEmpty()) {
        // Status 100 when either value is missing; 101 below when the pair is given but not
        // accepted.
        call.reply(Tags::status(100, QStringLiteral("请先登录")));
        return std::nullopt;
    }
    auto account = Accounts::session(db, userid, token);
    if (!account)
        call.reply(Tags::status(101, QStringLiteral("登录已失效,请重新登录")));
    return account;
}

std::optional<Account> optionalSession(Call &call, Database &db, bool &refused)
{
    refused = false;
    // Only when both are empty is the call anonymous; if just one is given, requireSession refuses
    // it with status 100.
    if (call.param("userid").isEmpty() && call.param("token").isEmpty())
        return std::nullopt;
    auto account = requireSession(call, db);
    refused = !account;
    return account;
}

Router::Handler withDatabase(Database &db, void (*handler)(Call &, Database &))
{
    // Holds the database by reference, so it must outlive the route.
    return [&db, handler](Call &call) { handler(call, db); };
}
