#pragma once

#include <QDateTime>

// The local clock; tests set a fixed time instead.
class Clock
{
public:
    static QDateTime now();
    static QDate today() { return now().date(); }

    // Test seam: a valid time freezes the clock, an invalid one releases it.
    static void setNow(const QDateTime &fixed);
};
