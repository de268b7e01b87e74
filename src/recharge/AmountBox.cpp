#include "recharge/AmountBox.h"

#include "recharge/NumberRules.h"
#include "recharge/TypedKeys.h"

#include <QLineEdit>

AmountBox::AmountBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Completing a typed amount to an offered one would change what was typed.
    setCompleter(nullptr);
    lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, false);
    lineEdit()->installEventFilter(this);
}

void AmountBox::setLocked(bool locked)
{
    m_locked = locked;
    lineEdit()->setReadOnly(locked);
}

bool AmountBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress
        && TypedKeys::refused(static_cast<QKeyEvent *>(event), NumberRules::digitKey))
        return true;
    return QComboBox::eventFilter(watched, event);
}
