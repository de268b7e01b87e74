#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Small rules of the login that depend on nothing but their inputs.
namespace LoginRules {

// A date or date-time as the service writes it ("2024-05-01 08:30:00",
// also with "/" and without leading zeros, or a date alone).
std::optional<QDateTime> parseServiceTime(const QString &text);

// True when more than six hour boundaries lie between the two clock readings,
// in either direction (10:59 and 17:00 are seven boundaries apart).
bool clockOffBeyondSixHours(const QDateTime &serviceTime, const QDateTime &localTime);

// The name for the account label: what the agent typed when the service's
// login name is a mobile number or an e-mail address, else the service's name.
QString shownLoginName(const QString &typed, const QString &serviceName);

} // namespace LoginRules
