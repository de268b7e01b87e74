#pragma once

#include "Accounts.h"
#include "Router.h"

#include <optional>

class Call;
class Database;
class Service;

// Each group of paths registers its handlers.
void addUserApi(Router &router, Service &service);
void addOrderApi(Router &router, Service &service);
void addItemApi(Router &router, Service &service);
void addMonitorApi(Router &router, Service &service);
void addSysApi(Router &router, Service &service);
void addWebPages(Router &router, Service &service);
void addAdminApi(Router &router, Service &service);

// A route handler that passes the database on.
Router::Handler withDatabase(Database &db, void (*handler)(Call &, Database &));

// The account of the call's "userid" and "token"; when they are missing,
// wrong or expired, answers the call with the refusal and gives nothing.
std::optional<Account> requireSession(Call &call, Database &db);
// Catalogue calls may come before login with empty identity values; only a
// pair that is given and wrong is refused. Sets refused when it answered.
std::optional<Account> optionalSession(Call &call, Database &db, bool &refused);
