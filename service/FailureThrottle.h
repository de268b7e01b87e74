#pragma once

#include <QHash>
#include <QList>
#include <QString>

// Failures per account within a sliding window (failed logins, wrong machine
// addresses, wrong transaction passwords and key ids). While an account has
// reached the limit its attempts are refused, the right one included, so that
// a secret cannot be guessed at speed. Kept in memory: a restart forgets it.
// Used under the service's lock.
class FailureThrottle
{
public:
    // maxKeys bounds the keys followed at once (where anyone may make keys
    // up, as names); beyond it one of them is forgotten to make room.
    FailureThrottle(int maxFailures, int windowS, int maxKeys = -1);

    enum class Verdict { Right, Wrong, Locked };
    // Counts a wrong attempt; a locked account is told so, right or not.
    Verdict check(qint64 key, bool right, qint64 nowMs);

    bool allows(qint64 key, qint64 nowMs);
    void failed(qint64 key, qint64 nowMs);
    int windowMinutes() const { return int((m_windowMs + 59999) / 60000); }

private:
    QList<qint64> &recent(qint64 key, qint64 nowMs);

    int m_maxFailures;
    qint64 m_windowMs;
    int m_maxKeys;
    QHash<qint64, QList<qint64>> m_failures; // key → times of its recent failures
};

// What an account is told while it may not try a secret again.
QString loginLocked(const FailureThrottle &logins);
QString payPasswordLocked(const FailureThrottle &payPasswords);
QString keyLocked(const FailureThrottle &keys);
