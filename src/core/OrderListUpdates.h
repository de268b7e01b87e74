#pragma once

#include "core/OrderRecord.h"

#include <QString>

#include <optional>

// The order list as the login, the order search and the submission change
// it: provided by the order list (orders/OrderList).
class OrderListUpdates
{
public:
    struct Nobody;
    virtual ~OrderListUpdates() = default;

    // Replaces the list with the orders of one day ("" = yesterday and
    // today) for one number ("" = all).
    virtual void LoadOrderList(const QString &number, const QString &date) = 0;
    // Puts a submitted order at the top as "已提交" ...
    virtual void addSubmittedOrder(const OrderRecord &order) = 0;
    // ... gives the accepted order the service's product text and order
    // number (a value the reply lacks leaves its cell as it was) ...
    virtual void acceptOrder(const QString &orderId, const std::optional<QString> &operatorText,
                             const std::optional<QString> &tranId) = 0;
    // ... takes a refused order out of the list ...
    virtual void removeOrder(const QString &orderId) = 0;
    // ... and lets the order poll run at its next tick.
    virtual void pollAtNextTick() = 0;
    // The order's row is in the list, still waiting for its outcome.
    virtual bool awaitsOutcome(const QString &orderId) const = 0;
};

struct OrderListUpdates::Nobody : OrderListUpdates
{
    void LoadOrderList(const QString &, const QString &) override {}
    void addSubmittedOrder(const OrderRecord &) override {}
    void acceptOrder(const QString &, const std::optional<QString> &, const std::optional<QString> &) override {}
    void removeOrder(const QString &) override {}
    void pollAtNextTick() override {}
    bool awaitsOutcome(const QString &) const override { return false; }
};
