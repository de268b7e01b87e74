#pragma once

#include <QChar>
#include <QKeyEvent>

#include <functional>

// What the typing filters of the recharge fields look at in a key press.
namespace TypedKeys {

// Ctrl+V, with no other modifier.
inline bool isPaste(const QKeyEvent *event)
{
    return event->key() == Qt::Key_V && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// A key that would type a character the filter refuses. Editing keys that
// type nothing (arrows, Delete, Ctrl+C, Ctrl+A ...) always pass.
inline bool refused(const QKeyEvent *event, const std::function<bool(QChar)> &filter)
{
    if (event->modifiers() & Qt::ControlModifier)
        return isPaste(event);
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    if (c == QChar(8) || c == QChar(127))
        return false;
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
        return !filter(QLatin1Char('\r'));
    return !filter(c);
}

// A focus change to another control, not a pop-up list or another window.
inline bool movesWithinWindow(Qt::FocusReason reason)
{
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

} // namespace TypedKeys
