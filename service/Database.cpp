/*
 * Wraps one SQLite connection and turns every failing call into a DatabaseError. Statements are
 * prepared once per SQL text and kept in m_statements. A Query borrows the kept statement through
 * acquire() and hands it back through release() in its destructor. If the same SQL is run again
 * while a Query still holds it, the inner Query gets its own statement, which is finalized when
 * that Query ends. The destructor finalizes every kept statement before closing the connection.
 */
#include "Database.h"

#include <sqlite3.h>

// SQLITE_ROW and SQLITE_DONE count as success, so one check serves prepare, bind and sqlite3_step
// alike.
static void check(sqlite3 *db, int result, const char *what)
{
    if (result != SQLITE_OK && result != SQLITE_ROW && result != SQLITE_DONE)
        throw DatabaseError(std::string(what) + ": " + sqlite3_errmsg(db));
}

Database::Database(const QString &path)
{
    const QByteArray file = path.isEmpty() ? QByteArray(":memory:") : path.toUtf8();
    if (sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // A failed open can leave m_db null when SQLite could not allocate; closing a null handle
        // is harmless.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw DatabaseError("cannot open " + file.toStdString() + ": " + message);
    }
    // A locked database is retried for up to five seconds before a call fails with SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, 5000);
    exec("PRAGMA foreign_keys = ON");
    // The journal settings apply only to a file; the in-memory database keeps its defaults.
    if (!path.isEmpty()) {
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA synchronous = NORMAL");
    }
}

Database::~Database()
{
    // Every kept statement must be finalized first, or sqlite3_close refuses with SQLITE_BUSY and
    // leaves the connection open.
    for (auto &entry : m_statements)
        sqlite3_finalize(entry.second.statement);
    sqlite3_close(m_db);
}

void Database::exec(const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        // Only the first 60 characters of the SQL go into the message.
        throw DatabaseError(std::string(sql).substr(0, 60) + ": " + message);
    }
}

qint64 Database::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int Database::changes() const
{
    return sqlite3_changes(m_db);
}

sqlite3_stmt *Database::acquire(const char *sql, bool &cached)
{
    // Keyed by the SQL text; the first use inserts an empty entry, which is then prepared.
    Cached &entry = m_statements[sql];
    if (!entry.statement)
        check(m_db, sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &entry.statement, nullptr), sql);
    if (!entry.inUse) {
        entry.inUse = true;
        cached = true;
        return entry.statement;
    }
    // The same statement is already running further up the stack: use a private copy.
    sqlite3_stmt *statement = nullptr;
    check(m_db, sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr), sql);
    cached = false;
    return statement;
}

void Database::release(sqlite3_stmt *statement, bool cached)
{
    if (!cached) {
        sqlite3_finalize(statement);
        return;
    }
    // Resetting and clearing the bindings means the next borrower starts at the first row with no
    // values left from this run.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // sqlite3_sql gives back the text the statement was prepared from, which is the same key
    // acquire() used.
    m_statements[sqlite3_sql(statement)].inUse = false;
}

Database::Query::Query(Database &db, const char *sql)
    : m_db(&db)
{
    m_statement = db.acquire(sql, m_cached);
}

Database::Query::~Query()
{
    if (m_statement)
        m_db->release(m_statement, m_cached);
}

// The moved-from Query keeps a null statement, so its destructor releases nothing; query() relies
// on this to return by value.
Database::Query::Query(Query &&other) noexcept
    : m_db(other.m_db)
    , m_statement(other.m_statement)
    , m_cached(other.m_cached)
{
    other.m_statement = nullptr;
}

void Database::Query::bind(int index, qint64 value)
{
    check(m_db->m_db, sqlite3_bind_int64(m_statement, index, value), "bind");
}

void Database::Query::bind(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, because utf8 is destroyed when this method
    // returns.
    check(m_db->m_db, sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT),
          "bind");
}

bool Database::Query::next()
{
    const int result = sqlite3_step(m_statement);
    check(m_db->m_db, result, sqlite3_sql(m_statement));
    // SQLITE_DONE gives false; any error has already thrown in check().
    return result == SQLITE_ROW;
}

QString Database::Query::text(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    // The byte count is taken after sqlite3_column_text, so it is the length of that UTF-8 text; a
    // NULL column gives an empty string.
    return QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column));
}

qint64 Database::Query::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}
