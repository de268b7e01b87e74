#pragma once

#include <QString>

// Which session a request was made for: the service's user id and token of
// one login. A reply is applied only while its session is still the
// client's; another login, also of the same account, is another session.
struct SessionKey
{
    QString userId;
    QString token;
    bool operator==(const SessionKey &) const = default;
};

// The session identity and account values from the last successful login,
// plus the results of the last confirmation dialog. Overwritten, never
// cleared, but for the transaction password when another account logs in.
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
    SessionKey key() const { return {SessionUserId, SessionToken}; }
    void forgetPayPass()
    {
        PayPass.clear();
        RememberPass = false;
    }
};
