#pragma once

#include <QString>
#include <QtGlobal>

// The account panel's balance and name as the submission, the order poll and
// the order list see them: provided by the account panel (account/AccountPanel).
class AccountBalance
{
public:
    struct Nobody;
    virtual ~AccountBalance() = default;

    // The text of UserBalance.
    virtual QString balanceText() const = 0;
    // The account name the panel shows (UserName), for the complaint page.
    virtual QString accountName() const = 0;
    // A balance request takes a number when it starts and its reply is shown
    // with it; a reply to a request older than the one whose balance shows is
    // dropped.
    virtual quint64 balanceRequestStarted() = 0;
    virtual void showBalance(const QString &balance, quint64 request) = 0;
    // After a failed order the next refresh comes sooner.
    virtual void bringBalanceRefreshForward() = 0;
};

// With no account panel no balance is known, and none may pass for enough:
// the stand-in's balance is nothing, so the balance check refuses every order
// with a price rather than letting it through unchecked.
struct AccountBalance::Nobody : AccountBalance
{
    QString balanceText() const override { return QStringLiteral("0.00"); }
    QString accountName() const override { return {}; }
    quint64 balanceRequestStarted() override { return 0; }
    void showBalance(const QString &, quint64) override {}
    void bringBalanceRefreshForward() override {}
};
