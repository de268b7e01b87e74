#pragma once

#include <QList>
#include <QStringView>

#include <span>

// The values of some fields of every record, read in one pass over the reply:
// for each piece of splitRecordViews(reply, recordOpenTag), one view per name
// in names' order, each the value TagValue(piece, name) reads, a null view
// where it reads none. recordOpenTag begins with '<'; the views are into reply.
QList<QStringView> recordFields(QStringView reply, QStringView recordOpenTag, std::span<const QStringView> names);
