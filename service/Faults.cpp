/*
 * Per-route queues of faults that tests arm. take() uses up the first fault in a queue and counts
 * the request as under a fault until finished() is called. hold() and waitForAnswers() sleep on
 * one condition variable, which clear() and finished() signal under the same mutex.
 */
#include "Faults.h"

std::optional<Fault::Kind> Fault::kindNamed(const QString &name)
{
    // An unknown name gives nullopt.
    static const QHash<QString, Kind> kinds = {
        {"slow", Slow}, {"drop", Drop}, {"cut", Cut}, {"error500", Error500}, {"badgbk", BadGbk}, {"huge", Huge},
    };
    const auto it = kinds.constFind(name);
    if (it == kinds.cend())
        return std::nullopt;
    return *it;
}

void Faults::arm(const QString &path, const Fault &fault, int count)
{
    std::lock_guard guard(m_lock);
    QList<Fault> &queue = m_armed[routeKey(path)];
    for (int i = 0; i < count; ++i)
        queue.append(fault);
}

std::optional<Fault> Faults::take(const QString &path)
{
    std::lock_guard guard(m_lock);
    if (m_armed.isEmpty())
        return std::nullopt;
    const auto it = m_armed.find(routeKey(path));
    if (it == m_armed.end() || it->isEmpty())
        return std::nullopt;
    const Fault fault = it->takeFirst();
    // An emptied queue is erased, so the isEmpty() shortcut above holds whenever nothing is armed.
    if (it->isEmpty())
        m_armed.erase(it);
    // Every fault taken needs a matching finished(), or waitForAnswers() never returns.
    ++m_underFault;
    return fault;
}

void Faults::finished()
{
    std::lock_guard guard(m_lock);
    --m_underFault;
    m_changed.notify_all();
}

void Faults::hold(int delayMs)
{
    std::unique_lock lock(m_lock);
    // The clear count marks this wait, so only a later clear() ends it early; notifications from
    // finished() and spurious wakeups do not.
    const quint64 clears = m_clears;
    m_changed.wait_for(lock, std::chrono::milliseconds(delayMs), [&] { return m_clears != clears; });
}

void Faults::clear()
{
    std::unique_lock lock(m_lock);
    m_armed.clear();
    ++m_clears;
    m_changed.notify_all();
}

void Faults::waitForAnswers()
{
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [this] { return m_underFault == 0; });
}

QString routeKey(const QString &path)
{
    QString key = path.toLower();
    // For example, "/Umc/Notice//" becomes "/umc/notice", while "/" is kept as it is.
    while (key.size() > 1 && key.endsWith(QLatin1Char('/')))
        key.chop(1);
    return key;
}
