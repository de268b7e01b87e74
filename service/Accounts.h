#pragma once

#include <QString>

#include <optional>

class Database;

struct Account
{
    qint64 id = 0;
    QString loginname;
    QString password;
    QString paypass;
    int level = 0;
    qint64 balance = 0; // fen
    qint64 points = 0;
    qint64 pendingPoints = 0;
    QString lastPick;
    int qcount = 0;
    int discount = 0;
    QString mobile;
    QString mac;
    QString ukey;
    QString refused;
    int forceStatus = 0;
    int pollStatus = 0;
    int clockOffset = 0;
    qint64 smsVerifiedUntil = 0;
    bool hosting = false;
    QString hostedOpenid;
    QString tbname;
    QString lasttime;
    QString mainkey;
    int options[5] = {}; // norepeat, noloss, onlysix, autoclose, autorate
    QString phonebook;

    bool smsVerified() const;
    // The bound phone as shown to the agent: 138****8000.
    QString maskedMobile() const;
};

namespace Accounts {

std::optional<Account> byId(Database &db, qint64 id);
std::optional<Account> byLoginName(Database &db, const QString &loginname);

void addBalance(Database &db, qint64 accountId, qint64 fen);

// Sessions last this long after their last use.
constexpr qint64 SessionLifetimeMs = 12LL * 3600 * 1000;
QString openSession(Database &db, qint64 accountId);
// The account of a valid, unexpired session; extends its life.
std::optional<Account> session(Database &db, const QString &userid, const QString &token);
// The same for a browser that carries only the token (in its cookie).
std::optional<Account> sessionByToken(Database &db, const QString &token);
// Ends the account's sessions, but for the one of keepToken.
void closeSessions(Database &db, qint64 accountId, const QString &keepToken = {});

// SMS verification: six-digit codes, valid for ten minutes; a correct code
// marks the account verified for thirty minutes.
constexpr qint64 SmsCodeLifetimeMs = 10LL * 60 * 1000;
constexpr qint64 SmsVerifiedMs = 30LL * 60 * 1000;
// A code becomes void after SmsCodeMaxTries wrong tries.
constexpr int SmsCodeMaxTries = 5;
QString sendSmsCode(Database &db, const Account &account);
int smsCodesSentSince(Database &db, const Account &account, qint64 sinceMs);
enum class SmsResult { Verified, Wrong, NoCode };
SmsResult checkSmsCode(Database &db, const Account &account, const QString &code);
// The newest code sent, to any phone or to the given one; empty when none.
QString lastSmsCode(Database &db, const QString &mobile);

} // namespace Accounts
