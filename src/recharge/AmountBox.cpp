#include "recharge/AmountBox.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

AmountBox::AmountBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Completing a typed amount to an offered one would change what was typed.
    setCompleter(nullptr);
    lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The box, not its line edit, holds the focus and passes key presses on
    // to the line edit directly, past any event filter; a validator sees every
    // insertion however it comes (a key, Ctrl+V, a drop).
    lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), lineEdit()));
}

void AmountBox::setLocked(bool locked)
{
    m_locked = locked;
    lineEdit()->setReadOnly(locked);
}
