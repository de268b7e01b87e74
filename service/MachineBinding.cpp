/*
 * Compares the address with the bound one regardless of letter case. While the per-account
 * throttle refuses, every address is treated as wrong, and only a non-empty wrong address is
 * counted as a failure.
 */
#include "MachineBinding.h"

#include "Accounts.h"
#include "Wire.h"

MachineBinding::MachineBinding(int maxWrong, int windowS)
    : m_wrong(maxWrong, windowS)
{
}

bool MachineBinding::matches(const Account &account, const QString &address)
{
    const qint64 now = Wire::nowMs();
    if (!m_wrong.allows(account.id, now))
        return false;
    const bool right = account.mac.compare(address, Qt::CaseInsensitive) == 0;
    if (!right && !address.isEmpty()) // no address is no guess
        m_wrong.failed(account.id, now);
    return right;
}
