#include "Schema.h"

#include "Database.h"
#include "Seed.h"

// The whole schema goes to one exec as several statements. Money columns hold fen as integers.
// NOCASE makes loginname unique without regard to case, so 'Demo' collides with 'demo'. An orderid
// may repeat across accounts but not within one, because of the UNIQUE pair on orders.
static const char *const SchemaSql = R"sql(
CREATE TABLE accounts (
    id INTEGER PRIMARY KEY,
    loginname TEXT NOT NULL UNIQUE COLLATE NOCASE,
    password TEXT NOT NULL,          -- short MD5 form of the login password
    paypass TEXT NOT NULL,           -- short MD5 form of the transaction password
    level INTEGER NOT NULL DEFAULT 0,
    balance INTEGER NOT NULL DEFAULT 0,        -- fen
    points INTEGER NOT NULL DEFAULT 0,
    pending_points INTEGER NOT NULL DEFAULT 0, -- rebates not yet picked up
    last_pick TEXT NOT NULL DEFAULT '',
    qcount INTEGER NOT NULL DEFAULT 0,
    discount INTEGER NOT NULL DEFAULT 0,
    mobile TEXT NOT NULL DEFAULT '',
    mac TEXT NOT NULL DEFAULT '',
    ukey TEXT NOT NULL DEFAULT '',
    refused TEXT NOT NULL DEFAULT '',
    force_status INTEGER NOT NULL DEFAULT 0,
    poll_status INTEGER NOT NULL DEFAULT 0,
    clock_offset INTEGER NOT NULL DEFAULT 0,   -- seconds added to the login's systime
    sms_verified_until INTEGER NOT NULL DEFAULT 0,
    hosting INTEGER NOT NULL DEFAULT 0,
    hosted_openid TEXT NOT NULL DEFAULT '',
    tbname TEXT NOT NULL DEFAULT '',
    lasttime TEXT NOT NULL DEFAULT '',
    mainkey TEXT NOT NULL DEFAULT '',
    norepeat INTEGER NOT NULL DEFAULT 0,
    noloss INTEGER NOT NULL DEFAULT 0,
    onlysix INTEGER NOT NULL DEFAULT 0,
    autoclose INTEGER NOT NULL DEFAULT 0,
    autorate INTEGER NOT NULL DEFAULT 0,
    phonebook TEXT NOT NULL DEFAULT ''
);
CREATE TABLE sessions (
    token TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    expires INTEGER NOT NULL
);
CREATE TABLE sms_codes (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    mobile TEXT NOT NULL,
    code TEXT NOT NULL,
    expires INTEGER NOT NULL,
    used INTEGER NOT NULL DEFAULT 0,
    tries INTEGER NOT NULL DEFAULT 0  -- wrong tries; the code is void after five
);
CREATE TABLE orders (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    orderid TEXT NOT NULL,
    tranid TEXT NOT NULL DEFAULT '',
    shoptype INTEGER NOT NULL,
    shopid INTEGER NOT NULL DEFAULT 0,
    partner INTEGER NOT NULL DEFAULT 0,
    area INTEGER NOT NULL DEFAULT 0,
    account TEXT NOT NULL,
    operators TEXT NOT NULL,
    parvalue TEXT NOT NULL,
    inprice INTEGER NOT NULL,        -- fen
    seprice TEXT NOT NULL DEFAULT '',
    ostatus INTEGER NOT NULL DEFAULT 0,
    fstatus INTEGER NOT NULL DEFAULT 1,
    faildesc TEXT NOT NULL DEFAULT '',
    addtime TEXT NOT NULL,
    rcvtime TEXT NOT NULL DEFAULT '',
    source TEXT NOT NULL DEFAULT 'PC',
    remark TEXT NOT NULL DEFAULT '',
    submit_ms INTEGER NOT NULL DEFAULT 0,
    frozen INTEGER NOT NULL DEFAULT 0,
    UNIQUE (account_id, orderid)
);
CREATE INDEX orders_by_time ON orders (account_id, addtime);
CREATE INDEX orders_pending ON orders (ostatus);
CREATE TABLE shops (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    bindaccount TEXT NOT NULL,
    openid TEXT NOT NULL UNIQUE
);
CREATE TABLE hosting_records (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    tid TEXT NOT NULL,
    buyer TEXT NOT NULL,
    paytime TEXT NOT NULL,
    dealtime TEXT NOT NULL,
    orderflag INTEGER NOT NULL,
    orderdesc TEXT NOT NULL
);
CREATE TABLE notices (
    id INTEGER PRIMARY KEY,
    title TEXT NOT NULL,
    istop INTEGER NOT NULL DEFAULT 0,
    addtime TEXT NOT NULL,
    content TEXT NOT NULL
);
CREATE TABLE coupons (
    code TEXT PRIMARY KEY,
    acttype TEXT NOT NULL,
    used INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE complaints (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    tranid TEXT NOT NULL,
    content TEXT NOT NULL,
    addtime TEXT NOT NULL
);
CREATE TABLE versions (
    verflag INTEGER PRIMARY KEY,
    verid INTEGER NOT NULL,
    verdesc TEXT NOT NULL,
    vertime TEXT NOT NULL,
    sign TEXT NOT NULL DEFAULT 'good'
);
)sql";

void prepareDatabase(Database &db)
{
    qint64 version = 0;
    {
        // The query lives in its own block, so its Query object is destroyed before any ALTER or
        // CREATE below runs.
        Database::Query q = db.query("PRAGMA user_version");
        // Without a row the version stays 0, and the database is built as new.
        if (q.next())
            version = q.integer(0);
    }
    // Both statements run in one exec, outside a transaction. Afterwards the local version still
    // reads 1, so the check below returns and nothing is rebuilt.
    if (version == 1) // databases from before wrong SMS tries were counted
        db.exec("ALTER TABLE sms_codes ADD COLUMN tries INTEGER NOT NULL DEFAULT 0; PRAGMA user_version = 2");
    // Only version 0 goes on. Version 1 after its upgrade, version 2 or any other number leaves
    // the database as it stands.
    if (version != 0)
        return;
    // SQLite keeps table creation and the user_version change inside the transaction. A throw from
    // the schema or the seed therefore rolls back to a database still at version 0 with no tables.
    db.begin();
    try {
        db.exec(SchemaSql);
        seedDemoWorld(db);
        // Stamped last, so a version of 2 written here means the seed completed too.
        db.exec("PRAGMA user_version = 2");
        db.commit();
    } catch (...) {
        db.rollback();
        // Rethrown, so the Service constructor that calls this fails as well.
        throw;
    }
}
