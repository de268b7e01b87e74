#pragma once

#include <QList>
#include <QStringView>

#include <limits>
#include <span>

// The values of some fields of every record, read in one pass over the reply:
// for each piece of splitRecordViews(reply, recordOpenTag), one view per name
// in names' order, each the value TagValue(piece, name) reads, a null view
// where it reads none. recordOpenTag begins with '<'; the views are into reply.
// At most maxRecords records are read: the rest of the reply is not looked at.
QList<QStringView> recordFields(QStringView reply, QStringView recordOpenTag, std::span<const QStringView> names,
                                qsizetype maxRecords = std::numeric_limits<qsizetype>::max());
