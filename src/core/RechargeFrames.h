#pragma once

#include "core/OrderRecord.h"

#include <QString>

// The recharge frames as the login, the order list, the phone book, the
// account panel and the settings dialog reach them: provided by the recharge
// panel (recharge/RechargePanel).
class RechargeFrames
{
public:
    struct Nobody;
    virtual ~RechargeFrames() = default;

    // Empties the number fields after a login or a submission.
    virtual void resetNumberFields() = 0;
    // The service answered the order of account: a number field that still
    // holds it empties; one that holds the next customer's number keeps it.
    virtual void clearAnsweredNumber(const QString &account) = 0;
    // Enables the phone-credit submit button (a points-discount use is left).
    virtual void enableSubmit() = 0;
    // An order of the list goes back into the form that sells its product ...
    virtual void reorder(const OrderRecord &order) = 0;
    // ... and a number of the phone book into the phone-credit field.
    virtual void putPhoneNumber(const QString &number) = 0;
    // The settings dialog's Apply has replaced the in-memory flags of
    // settings; what shows them follows at once.
    virtual void followSettings() = 0;
};

struct RechargeFrames::Nobody : RechargeFrames
{
    void resetNumberFields() override {}
    void clearAnsweredNumber(const QString &) override {}
    void enableSubmit() override {}
    void reorder(const OrderRecord &) override {}
    void putPhoneNumber(const QString &) override {}
    void followSettings() override {}
};
