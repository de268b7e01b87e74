#pragma once

#include "Database.h"
#include "Faults.h"
#include "FileReplies.h"
#include "FailureThrottle.h"
#include "MachineBinding.h"
#include "Options.h"
#include "Orders.h"
#include "RequestLog.h"
#include "Router.h"
#include "UpdatePackage.h"

#include <httplib.h>

#include <mutex>

// The whole service behind every listener: routes, state and the test hooks.
// Handlers run one at a time (they share one SQLite connection); injected
// delays are served outside that lock.
class Service
{
public:
    explicit Service(const Options &options);

    void handle(const httplib::Request &request, httplib::Response &response);
    // Signs the versions offered now, reading the whole update file: done at
    // start and when an offer changes, so that no version check waits for it.
    void signOffers();

    const Options &options() const { return m_options; }
    Database &db() { return m_db; }
    OrderBook &orders() { return m_orders; }
    RequestLog &requestLog() { return m_requestLog; }
    Faults &faults() { return m_faults; }
    FailureThrottle &loginThrottle() { return m_loginThrottle; }
    FailureThrottle &unknownNames() { return m_unknownNames; }
    FailureThrottle &payPasswords() { return m_payPasswords; }
    FailureThrottle &keys() { return m_keys; }
    MachineBinding &machines() { return m_machines; }
    const UpdatePackage &update() const { return m_update; }
    FileReplies &downloads() { return m_downloads; }

private:
    void route(const QString &path, const httplib::Request &request, httplib::Response &response);

    Options m_options;
    Database m_db;
    RequestLog m_requestLog;
    Faults m_faults;
    FailureThrottle m_loginThrottle;
    FailureThrottle m_unknownNames; // login names of no account, limited as accounts are
    FailureThrottle m_payPasswords;
    FailureThrottle m_keys;
    MachineBinding m_machines;
    OrderBook m_orders;
    UpdatePackage m_update;
    FileReplies m_downloads{8}; // a third of the workers
    Router m_router;
    std::mutex m_lock;
};
