#include "FailureThrottle.h"

FailureThrottle::FailureThrottle(int maxFailures, int windowS)
    : m_maxFailures(maxFailures)
    , m_windowMs(qint64(windowS) * 1000)
{
}

QList<qint64> &FailureThrottle::recent(qint64 accountId, qint64 nowMs)
{
    QList<qint64> &times = m_failures[accountId];
    while (!times.isEmpty() && times.first() <= nowMs - m_windowMs)
        times.removeFirst();
    return times;
}

bool FailureThrottle::allows(qint64 accountId, qint64 nowMs)
{
    const bool allowed = recent(accountId, nowMs).size() < m_maxFailures;
    if (m_failures.value(accountId).isEmpty())
        m_failures.remove(accountId);
    return allowed;
}

void FailureThrottle::failed(qint64 accountId, qint64 nowMs)
{
    QList<qint64> &times = recent(accountId, nowMs);
    if (times.size() < m_maxFailures)
        times.append(nowMs);
}
