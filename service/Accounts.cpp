/*
 * Reads and updates accounts, login sessions and SMS codes through the Database wrapper, with
 * every account query sharing one column list and one row reader. A login calls openSession for a
 * random token; later requests call session or sessionByToken, which check expiry, push it forward
 * and reload the account. An SMS code goes from sendSmsCode through checkSmsCode, which on success
 * marks the account verified for a while and clears force_status 222.
 */
#include "Accounts.h"

#include "Database.h"
#include "Wire.h"

#include <QRandomGenerator>

#include <cstdio>

namespace {

// The column order must match the order in which readAccount reads them, and the trailing space
// lets callers append a WHERE clause.
const char AccountColumns[] =
    "SELECT id, loginname, password, paypass, level, balance, points, pending_points, last_pick, qcount, discount,"
    " mobile, mac, ukey, refused, force_status, poll_status, clock_offset, sms_verified_until, hosting,"
    " hosted_openid, tbname, lasttime, mainkey, norepeat, noloss, onlysix, autoclose, autorate, phonebook"
    " FROM accounts ";

// Reads only the first row; no row gives nullopt.
std::optional<Account> readAccount(Database::Query &q)
{
    if (!q.next())
        return std::nullopt;
    Account a;
    int c = 0;
    a.id = q.integer(c++);
    a.loginname = q.text(c++);
    a.password = q.text(c++);
    a.paypass = q.text(c++);
    a.level = int(q.integer(c++));
    a.balance = q.integer(c++);
    a.points = q.integer(c++);
    a.pendingPoints = q.integer(c++);
    a.lastPick = q.text(c++);
    a.qcount = int(q.integer(c++));
    a.discount = int(q.integer(c++));
    a.mobile = q.text(c++);
    a.mac = q.text(c++);
    a.ukey = q.text(c++);
    a.refused = q.text(c++);
    a.forceStatus = int(q.integer(c++));
    a.pollStatus = int(q.integer(c++));
    a.clockOffset = int(q.integer(c++));
    a.smsVerifiedUntil = q.integer(c++);
    a.hosting = q.integer(c++) != 0;
    a.hostedOpenid = q.text(c++);
    a.tbname = q.text(c++);
    a.lasttime = q.text(c++);
    a.mainkey = q.text(c++);
    // One column per element of options, so options needs as many elements as there are columns
    // between mainkey and phonebook (five), or phonebook would be read from the wrong column.
    for (int &option : a.options)
        option = int(q.integer(c++));
    a.phonebook = q.text(c++);
    return a;
}

QString randomHex(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    // Fills bytes / 4 words: 16 bytes are four 32-bit words and give 32 hex characters.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(data.data()), bytes / 4);
    return QString::fromLatin1(data.toHex());
}

} // namespace

bool Account::smsVerified() const
{
    // Verified only while the stored deadline is strictly later than now.
    return smsVerifiedUntil > Wire::nowMs();
}

QString Account::maskedMobile() const
{
    if (mobile.size() != 11)
        return mobile;
    // "13912345678" gives "139****5678"; any other length is returned unmasked.
    return mobile.left(3) + QStringLiteral("****") + mobile.right(4);
}

namespace Accounts {

std::optional<Account> byId(Database &db, qint64 id)
{
    // Built once, on the first call.
    static const std::string sql = std::string(AccountColumns) + "WHERE id = ?";
    Database::Query q = db.query(sql.c_str(), id);
    return readAccount(q);
}

std::optional<Account> byLoginName(Database &db, const QString &loginname)
{
    static const std::string sql = std::string(AccountColumns) + "WHERE loginname = ?";
    Database::Query q = db.query(sql.c_str(), loginname);
    return readAccount(q);
}

void addBalance(Database &db, qint64 accountId, qint64 fen)
{
    // The sum is done in SQL, so the current balance is never read here; an unknown id changes no
    // row.
    db.run("UPDATE accounts SET balance = balance + ? WHERE id = ?", fen, accountId);
}

QString openSession(Database &db, qint64 accountId)
{
    const QString token = randomHex(16);
    const qint64 now = Wire::nowMs();
    // Expired sessions of every account are purged at each login.
    db.run("DELETE FROM sessions WHERE expires < ?", now);
    db.run("INSERT INTO sessions (token, account_id, expires) VALUES (?, ?, ?)", token, accountId,
           now + SessionLifetimeMs);
    return token;
}

std::optional<Account> session(Database &db, const QString &userid, const QString &token)
{
    bool ok = false;
    const qint64 id = userid.toLongLong(&ok);
    if (!ok || token.isEmpty())
        return std::nullopt;
    const qint64 now = Wire::nowMs();
    qint64 expires = 0;
    {
        Database::Query q = db.query("SELECT expires FROM sessions WHERE token = ? AND account_id = ?", token, id);
        if (!q.next())
            return std::nullopt;
        expires = q.integer(0);
    }
    if (expires < now)
        return std::nullopt;
    // Extended at most once a minute, so that a stream of polls reads only.
    if (now + SessionLifetimeMs - expires > 60 * 1000)
        db.run("UPDATE sessions SET expires = ? WHERE token = ?", now + SessionLifetimeMs, token);
    return byId(db, id);
}

std::optional<Account> sessionByToken(Database &db, const QString &token)
{
    qint64 id = 0;
    {
        Database::Query q = db.query("SELECT account_id FROM sessions WHERE token = ? AND expires >= ?", token,
                                     Wire::nowMs());
        if (token.isEmpty() || !q.next())
            return std::nullopt;
        id = q.integer(0);
    }
    // Goes through session so that the same expiry check and extension apply.
    return session(db, QString::number(id), token);
}

void closeSessions(Database &db, qint64 accountId, const QString &keepToken)
{
    // Every other session of the account ends; the one passed in stays.
    db.run("DELETE FROM sessions WHERE account_id = ? AND token != ?", accountId, keepToken);
}

QString sendSmsCode(Database &db, const Account &account)
{
    // Zero-padded to six digits: 42 becomes "000042".
    const QString code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
    // Earlier codes are marked used, so only the newest can be checked.
    db.run("UPDATE sms_codes SET used = 1 WHERE account_id = ?", account.id);
    db.run("INSERT INTO sms_codes (account_id, mobile, code, expires) VALUES (?, ?, ?, ?)", account.id,
           account.mobile, code, Wire::nowMs() + SmsCodeLifetimeMs);
    std::fprintf(stderr, "sms: code %s sent to %s (account %s)\n", qPrintable(code), qPrintable(account.mobile),
                 qPrintable(account.loginname));
    std::fflush(stderr);
    return code;
}

int smsCodesSentSince(Database &db, const Account &account, qint64 sinceMs)
{
    // A code expires at its send time plus the lifetime, so this counts codes sent after sinceMs,
    // used ones included.
    Database::Query q = db.query("SELECT COUNT(*) FROM sms_codes WHERE account_id = ? AND expires > ?", account.id,
                                 sinceMs + SmsCodeLifetimeMs);
    return q.next() ? int(q.integer(0)) : 0;
}

SmsResult checkSmsCode(Database &db, const Account &account, const QString &code)
{
    qint64 codeId = 0;
    QString expected;
    {
        // Only the newest unused, unexpired code counts.
        Database::Query q = db.query("SELECT id, code FROM sms_codes WHERE account_id = ? AND used = 0"
                                     " AND expires >= ? ORDER BY id DESC LIMIT 1",
                                     account.id, Wire::nowMs());
        if (!q.next())
            return SmsResult::NoCode;
        codeId = q.integer(0);
        expected = q.text(1);
    }
    if (expected != code) {
        // The try that reaches SmsCodeMaxTries also marks the code used, so a correct code after
        // that gives NoCode.
        db.run("UPDATE sms_codes SET tries = tries + 1, used = CASE WHEN tries + 1 >= ? THEN 1 ELSE used END"
               " WHERE id = ?",
               SmsCodeMaxTries, codeId);
        return SmsResult::Wrong;
    }
    db.run("UPDATE sms_codes SET used = 1 WHERE id = ?", codeId);
    // A verified phone also lifts a pending "verify your phone" demand on orders.
    db.run("UPDATE accounts SET sms_verified_until = ?,"
           " force_status = CASE force_status WHEN 222 THEN 0 ELSE force_status END WHERE id = ?",
           Wire::nowMs() + SmsVerifiedMs, account.id);
    return SmsResult::Verified;
}

QString lastSmsCode(Database &db, const QString &mobile)
{
    // An empty mobile gives the newest code of any account.
    Database::Query q = mobile.isEmpty()
                            ? db.query("SELECT code FROM sms_codes ORDER BY id DESC LIMIT 1")
                            : db.query("SELECT code FROM sms_codes WHERE mobile = ? ORDER BY id DESC LIMIT 1", mobile);
    return q.next() ? q.text(0) : QString();
}

} // namespace Accounts
