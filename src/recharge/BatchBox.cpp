#include "recharge/BatchBox.h"

#include "recharge/NumberRules.h"
#include "recharge/TypedKeys.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

const QString BatchBox::Hint = QStringLiteral("格式:\n充值号码\n充值号码\n......\n(最多一次提交100笔话费充值)\n");

namespace {
const QColor kHintColour(105, 105, 105);
}

BatchBox::BatchBox(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled, false);
    connect(this, &QPlainTextEdit::textChanged, this, &BatchBox::onTextChanged);
    showHint();
}

int BatchBox::count() const
{
    return showsHint() ? 0 : NumberRules::batchCount(toPlainText());
}

void BatchBox::clearHint()
{
    if (!showsHint())
        return;
    clear();
    setTextColour(Qt::black);
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

void BatchBox::showHint()
{
    setTextColour(kHintColour);
    // The hint's last line is longer than the box is wide: it wraps, read
    // whole; the numbers typed in never do.
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setPlainText(Hint);
}

void BatchBox::keyPressEvent(QKeyEvent *event)
{
    if (TypedKeys::isPaste(event)) {
        QString text = QGuiApplication::clipboard()->text();
        text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        insertPlainText(text);
        return;
    }
    if (TypedKeys::refused(event, NumberRules::batchKey))
        return;
    QPlainTextEdit::keyPressEvent(event);
}

void BatchBox::mousePressEvent(QMouseEvent *event)
{
    clearHint();
    QPlainTextEdit::mousePressEvent(event);
}

// Reaching the box by the keyboard takes the hint away as a click does, so
// that nothing is typed into it.
void BatchBox::focusInEvent(QFocusEvent *event)
{
    if (TypedKeys::movesWithinWindow(event->reason()))
        clearHint();
    QPlainTextEdit::focusInEvent(event);
}

void BatchBox::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (TypedKeys::movesWithinWindow(event->reason()) && toPlainText().isEmpty())
        showHint();
}

void BatchBox::onTextChanged()
{
    const QString text = toPlainText();
    const QString tidied = NumberRules::tidiedBatch(text);
    if (tidied != text) {
        setPlainText(tidied); // counts in the nested change
        moveCursor(QTextCursor::End);
        return;
    }
    emit countChanged(count());
}

void BatchBox::setTextColour(const QColor &colour)
{
    setStyleSheet(QStringLiteral("QPlainTextEdit { color: %1; }").arg(colour.name()));
}
