#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>

// Faults that tests arm for the next requests to a path.
struct Fault
{
    enum Kind { Slow, Drop, Cut, Error500, BadGbk, Huge };
    Kind kind = Slow;
    int delayMs = 2000;          // Slow
    qint64 bytes = 8 << 20;      // Huge: filler after the real reply

    static std::optional<Kind> kindNamed(const QString &name);
};

class Faults
{
public:
    void arm(const QString &path, const Fault &fault, int count);
    // The fault for this request, if one is armed; uses it up. The request
    // is then under a fault until finished().
    std::optional<Fault> take(const QString &path);
    void finished();
    // Holds a request for a slow fault's delay, or until clear().
    void hold(int delayMs);
    // Disarms every fault and releases the slow requests on hold.
    void clear();
    // Returns once no request is under a fault any more: after clear(), what
    // a released request does cannot land in the next test. Never call it
    // while holding the service's lock, which those requests need.
    void waitForAnswers();

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    QHash<QString, QList<Fault>> m_armed;
    int m_underFault = 0;
    quint64 m_clears = 0;
};

// Paths are compared as the routes are: without regard to case or a final "/".
QString routeKey(const QString &path);
