#pragma once

#include <QString>

// The session identity and account values from the last successful login,
// plus the results of the last confirmation dialog. Overwritten, never cleared.
struct Session
{
    QString SessionUserId; // empty: nobody is logged in
    QString SessionToken;
    QString HardBindState;
    QString VardoBindState;
    QString AccountLevel;
    qint16 QueryCount = 0;
    qint16 DiscountTimes = 0;

    bool OrderConfirmed = false;
    QString PayPass;
    QString OrderSellPrice;
    bool RememberPass = false;

    bool loggedIn() const { return !SessionUserId.isEmpty(); }
};
