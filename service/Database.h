#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// A small SQLite wrapper: every value reaches SQL through a bound parameter.
// Statements are prepared once and kept; a failing call throws DatabaseError.
class Database
{
public:
    class Query;

    // An empty path opens a private in-memory database.
    explicit Database(const QString &path);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void exec(const char *sql);
    template<typename... Args>
    Query query(const char *sql, const Args &...args);
    // Runs a statement that returns no rows; gives the number of changed rows.
    template<typename... Args>
    int run(const char *sql, const Args &...args);
    qint64 lastInsertId() const;
    int changes() const;

    void begin() { exec("BEGIN IMMEDIATE"); }
    void commit() { exec("COMMIT"); }
    void rollback() { exec("ROLLBACK"); }

private:
    sqlite3_stmt *acquire(const char *sql, bool &cached);
    void release(sqlite3_stmt *statement, bool cached);

    struct Cached
    {
        sqlite3_stmt *statement = nullptr;
        bool inUse = false;
    };
    sqlite3 *m_db = nullptr;
    std::map<std::string, Cached> m_statements;
};

class DatabaseError : public std::exception
{
public:
    explicit DatabaseError(std::string message) : m_message(std::move(message)) {}
    const char *what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

class Database::Query
{
public:
    Query(Database &db, const char *sql);
    ~Query();
    Query(Query &&other) noexcept;
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;
    Query &operator=(Query &&) = delete;

    void bind(int index, qint64 value);
    void bind(int index, int value) { bind(index, qint64(value)); }
    void bind(int index, const QString &value);
    void bind(int index, const char *value) { bind(index, QString::fromUtf8(value)); }

    // Steps to the next row; false at the end.
    bool next();
    QString text(int column) const;
    qint64 integer(int column) const;

private:
    Database *m_db;
    sqlite3_stmt *m_statement = nullptr;
    bool m_cached = false;
};

template<typename... Args>
Database::Query Database::query(const char *sql, const Args &...args)
{
    Query q(*this, sql);
    int index = 0;
    (q.bind(++index, args), ...);
    return q;
}

template<typename... Args>
int Database::run(const char *sql, const Args &...args)
{
    Query q = query(sql, args...);
    q.next();
    return changes();
}
