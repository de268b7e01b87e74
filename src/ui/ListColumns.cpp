#include "ui/ListColumns.h"

#include <QAbstractScrollArea>

int ListColumns::space(QAbstractScrollArea *list)
{
    // The frame is the one of the skin the list wears once it is polished.
    list->ensurePolished();
    return list->width() - 2 * list->frameWidth();
}
