#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Reading the service's tagged replies.

// The text between the first openTag and the first closeTag after it
// (case-sensitive). No value when either is missing; "" for an empty value.
std::optional<QString> TagValue(const QString &reply, const QString &openTag,
                                const QString &closeTag);
// Shorthand for TagValue(reply, "<name>", "</name>").
std::optional<QString> TagValue(const QString &reply, const QString &name);

// One piece per record: the reply split at every recordOpenTag, the piece
// before the first one discarded.
QStringList splitRecords(const QString &reply, const QString &recordOpenTag);
