#pragma once

#include <QHash>
#include <QList>

// Failures per account within a sliding window (failed logins, wrong machine
// addresses). While an account has reached the limit its attempts are
// refused, the right one included, so that a secret cannot be guessed at
// speed. Kept in memory: a restart forgets it. Used under the service's lock.
class FailureThrottle
{
public:
    FailureThrottle(int maxFailures, int windowS);

    bool allows(qint64 accountId, qint64 nowMs);
    void failed(qint64 accountId, qint64 nowMs);
    int windowMinutes() const { return int((m_windowMs + 59999) / 60000); }

private:
    QList<qint64> &recent(qint64 accountId, qint64 nowMs);

    int m_maxFailures;
    qint64 m_windowMs;
    QHash<qint64, QList<qint64>> m_failures; // account → times of its recent failures
};
