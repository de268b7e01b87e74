#pragma once

#include <QHash>
#include <QList>
#include <QString>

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
    // The fault for this request, if one is armed; uses it up.
    std::optional<Fault> take(const QString &path);
    void clear();

private:
    std::mutex m_lock;
    QHash<QString, QList<Fault>> m_armed;
};

// Paths are compared as the routes are: without regard to case or a final "/".
QString routeKey(const QString &path);
