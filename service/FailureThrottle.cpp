/*
 * Keeps, for each key, the times of its failures that still fall within the window. recent() drops
 * the expired times before anything counts them. check() combines allows() and failed(), so a key
 * that has reached the limit is refused before its answer is even looked at.
 */
#include "FailureThrottle.h"

FailureThrottle::FailureThrottle(int maxFailures, int windowS, int maxKeys)
    : m_maxFailures(maxFailures)
    , m_windowMs(qint64(windowS) * 1000)
    , m_maxKeys(maxKeys)
{
}

QList<qint64> &FailureThrottle::recent(qint64 key, qint64 nowMs)
{
    // With a bound set, a new key arriving when the table is full pushes out whichever entry the
    // hash lists first.
    if (m_maxKeys >= 0 && m_failures.size() >= m_maxKeys && !m_failures.contains(key))
        m_failures.erase(m_failures.begin());
    QList<qint64> &times = m_failures[key];
    // A failure at 1000 ms with a 600 s window expires once now reaches 601000 ms.
    while (!times.isEmpty() && times.first() <= nowMs - m_windowMs)
        times.removeFirst();
    return times;
}

FailureThrottle::Verdict FailureThrottle::check(qint64 key, bool right, qint64 nowMs)
{
    if (!allows(key, nowMs))
        return Verdict::Locked;
    if (right)
        return Verdict::Right;
    failed(key, nowMs);
    return Verdict::Wrong;
}

bool FailureThrottle::allows(qint64 key, qint64 nowMs)
{
    const bool allowed = recent(key, nowMs).size() < m_maxFailures;
    // recent() inserts the key, so a key with no recent failures is removed again to keep the
    // table small.
    if (m_failures.value(key).isEmpty())
        m_failures.remove(key);
    return allowed;
}

void FailureThrottle::failed(qint64 key, qint64 nowMs)
{
    QList<qint64> &times = recent(key, nowMs);
    // The list never grows past the limit, because reaching the limit already refuses every
    // attempt.
    if (times.size() < m_maxFailures)
        times.append(nowMs);
}

QString loginLocked(const FailureThrottle &logins)
{
    return QStringLiteral("密码错误次数过多,请%1分钟后再试").arg(logins.windowMinutes());
}

QString payPasswordLocked(const FailureThrottle &payPasswords)
{
    return QStringLiteral("交易密码错误次数过多,请%1分钟后再试").arg(payPasswords.windowMinutes());
}

QString keyLocked(const FailureThrottle &keys)
{
    return QStringLiteral("Vardo验证错误次数过多,请%1分钟后再试").arg(keys.windowMinutes());
}
