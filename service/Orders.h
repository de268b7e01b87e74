#pragma once

#include "Wire.h"

#include <QString>

class Database;
class FailureThrottle;
class MachineBinding;
struct Account;

// Orders from submission to their outcome. An accepted order is paid at
// once, is "充值中" after one settle period and reaches its outcome after a
// second; a failure gives the money back.
class OrderBook
{
public:
    // payPasswords and keys limit wrong transaction passwords and key ids per account.
    OrderBook(Database &db, MachineBinding &machines, FailureThrottle &payPasswords, FailureThrottle &keys,
              int settleMs);

    struct Answer
    {
        int status = 0;
        QString msg;
        QString orderid;
        QString operators;
        QString tranid;
        qint64 balance = 0;
    };
    Answer submit(const Account &account, const Wire::Params &params);

    // Moves every order whose time has come; cheap when none has.
    void advance();
    // Every pending order reaches its outcome now; gives how many did.
    int settleAll();
    // Sets the status of the orders with this client or service order number;
    // gives how many there were. An order set to "0" or "1" stays there.
    int setStatus(const QString &orderid, int ostatus);

    // The outcome an order for this number or account will have.
    static int outcomeFor(const QString &account);

private:
    void finish(qint64 orderRow, int ostatus);
    void recordUnpaidFailure(const Account &account, const Wire::Params &params, const QString &reason);
    void pending(qint64 submitMs);

    Database &m_db;
    MachineBinding &m_machines;
    FailureThrottle &m_payPasswords;
    FailureThrottle &m_keys;
    qint64 m_settleMs;
    qint64 m_nextDueMs = 0;
};
