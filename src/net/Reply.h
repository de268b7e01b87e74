#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Reading the service's tagged replies.

// The text between the first openTag and the first closeTag after it
// (case-sensitive). No value when either is missing; "" for an empty value.
std::optional<QString> TagValue(const QString &reply, const QString &openTag,
                                const QString &closeTag);
// Shorthand for TagValue(reply, "<name>", "</name>").
std::optional<QString> TagValue(const QString &reply, const QString &name);
// The same within a part of a reply (one record), without copying it.
std::optional<QString> TagValue(QStringView reply, QStringView name);

// One piece per record: the reply split at every recordOpenTag, the piece
// before the first one discarded.
QStringList splitRecords(const QString &reply, const QString &recordOpenTag);
// The same pieces as views into reply, for readers of long lists.
QList<QStringView> splitRecordViews(QStringView reply, QStringView recordOpenTag);

// True when the service refused the call's session: nobody logged in
// ("<status>" 100) or a session that has ended (101, as after a login
// elsewhere or a long pause).
bool isSessionRefused(const QString &reply);
