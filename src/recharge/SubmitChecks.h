#pragma once

#include <QString>
#include <QStringList>

#include <utility>

// The checks a "立即充值" click makes before it prepares an order. Each
// returns the message of the first check that fails, "" when all pass.

// What the account allows: the balance shown in the account panel and the
// USB-key binding with the id of the key plugged in now.
struct AccountState
{
    QString balance;
    QString vardoBindState; // "1": orders need the bound key
    QString vardoKeyId;     // "" when no key answers
};

// A purchase-price label: what it shows ("维护", "显示" while hidden, a price)
// and the price it holds, shown or hidden ("" when none).
struct PriceState
{
    QString shown;
    QString price;
};

// Phone credit and data packs.
struct NumberOrderFields
{
    QString number;
    QString attribution;
    bool amountChosen = false;
    PriceState price;
};

struct QQOrderFields
{
    QString number;
    bool productChosen = false;
    QString amount;
    bool areaAsked = false; // the area list is shown and enabled
    bool areaChosen = false;
    PriceState price;
};

struct GameOrderFields
{
    QString account;
    QString amount;
    bool areaAsked = false; // the area list is enabled
    bool areaChosen = false;
    PriceState price;
    QString pass; // the World of Warcraft pass (e-mail); "" for other games
};

struct BatchFields
{
    int count = 0;
    bool amountChosen = false;
};

QString checkNumberOrder(const NumberOrderFields &fields, const AccountState &account);
QString checkQQOrder(const QQOrderFields &fields, const AccountState &account);
QString checkGameOrder(const GameOrderFields &fields, const AccountState &account);
// The batch's counts and key; its lines are checked by firstInvalidBatchLine.
QString checkBatch(const BatchFields &fields, const AccountState &account);

// The key check alone: orders of a key-bound account need its key. A binding
// state that is not a number (no account information) fails it too.
bool keyMissing(const AccountState &account);
// The balance is known and below the amount.
bool balanceBelow(const QString &balance, const QString &amount);

// The lines of the batch box, without the line break that ends the last one.
QStringList batchLines(QString text);
// The index of the first line that is not a number of 11 to 13 characters
// (dashes allowed), or -1.
int firstInvalidBatchLine(const QStringList &lines);
// The numbers found more than once, in the order they first appear, each
// with how often it appears.
QList<std::pair<QString, int>> repeatedNumbers(const QStringList &numbers);
// A landline of the batch written without its dash gets it: after the area
// code "01x"/"02x", else after four digits.
QString withLandlineDash(const QString &number);
