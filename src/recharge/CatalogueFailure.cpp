/*
 * Turns a catalogue request's outcome into what the agent is told. Every failure returns true, so
 * callers return early and show nothing for it.
 */
#include "recharge/CatalogueFailure.h"

#include "core/AppContext.h"
#include "ui/MessageBox.h"

namespace CatalogueFailure {

bool told(AppContext &context, QWidget *parent, const SessionKey &askedFor, ItemService::Outcome outcome,
          const QString &unreachableText)
{
    switch (outcome) {
    case ItemService::Outcome::Answered:
        return false;
    case ItemService::Outcome::Unreachable:
        MessageBox::failure(parent, unreachableText);
        return true;
    case ItemService::Outcome::SessionEnded:
        context.endedSession.report(askedFor);
        return true;
    }
    return false;
}

} // namespace CatalogueFailure
