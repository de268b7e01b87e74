#pragma once

#include "FailureThrottle.h"

#include <QString>

struct Account;

// The machine address an account is bound to, checked against the one a
// client sends (information.asp, submit.asp, removing the binding). Wrong
// addresses are limited per account as failed logins are: once an account
// has had the limit within the window, every address is taken as wrong until
// the window has passed, so that the bound address cannot be found by guessing.
class MachineBinding
{
public:
    MachineBinding(int maxWrong, int windowS);

    // Whether the account, which is bound, is bound to this address (in any case).
    bool matches(const Account &account, const QString &address);

private:
    FailureThrottle m_wrong;
};
