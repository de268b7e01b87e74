/*
 * A line edit whose every text change passes through a replaceable text rule before changed() is
 * raised. When the rule rewrites the text, setText re-enters onTextChanged, and changed() comes
 * from that nested call instead. An optional key filter turns input methods off and routes Ctrl+V
 * through pasteText, which cleans and validator-trims the clipboard text itself. A loss of focus
 * hands the raising of left() to LeaveWork.
 */
#include "recharge/NumberField.h"

#include "net/GbkValidator.h"
#include "recharge/NumberRules.h"
#include "recharge/TypedKeys.h"
#include "ui/LeaveWork.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>

NumberField::NumberField(QWidget *parent)
    : QLineEdit(parent)
    , m_rule(NumberRules::cleaned)
{
    // The validator is parented to the field, so Qt deletes it with the field.
    setValidator(new GbkValidator(this));
    connect(this, &QLineEdit::textChanged, this, &NumberField::onTextChanged);
}

void NumberField::setKeyFilter(KeyFilter filter)
{
    m_filter = std::move(filter);
    // Input methods would bypass the filter.
    setAttribute(Qt::WA_InputMethodEnabled, !m_filter);
}

void NumberField::setTextRule(TextRule rule)
{
    m_rule = std::move(rule);
    // Re-applies the new rule to any text already present, so the field never holds text the
    // current rule would change.
    onTextChanged(text());
}

void NumberField::pasteText(const QString &text)
{
    // With no selection, start and end are equal, so the paste replaces nothing and only inserts.
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int end = hasSelectedText() ? selectionEnd() : start;
    // setText() bypasses the validator: what GBK cannot hold is dropped here.
    QString inserted = NumberRules::cleaned(text);
    int caret = 0;
    // The returned state is ignored; only the in-place edit of inserted counts, and caret is a
    // throwaway position.
    validator()->validate(inserted, caret);
    // The text on both sides of the insertion is cleaned too. setText then runs onTextChanged, so
    // the text rule applies to the result.
    setText(NumberRules::cleaned(this->text().left(start)) + inserted + NumberRules::cleaned(this->text().mid(end)));
    // The caret goes after the inserted text, clamped because the rule can shorten it. Pasting
    // "139-1" into an empty mobile field leaves "139-1" and caret 5.
    setCursorPosition(qMin(start + int(inserted.size()), int(this->text().size())));
}

void NumberField::keepFocus()
{
    // A zero-delay timer runs after the current event, so the focus change under way has finished
    // before the focus is taken back.
    QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}

void NumberField::keyPressEvent(QKeyEvent *event)
{
    if (m_filter) {
        // Paste is tested before refusal, so the filter cannot swallow Ctrl+V.
        if (TypedKeys::isPaste(event)) {
            pasteText(QGuiApplication::clipboard()->text());
            return;
        }
        if (TypedKeys::refused(event, m_filter))
            return;
    }
    QLineEdit::keyPressEvent(event);
}

void NumberField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    LeaveWork::run(event, this, [this] { emit left(); });
}

void NumberField::onTextChanged(const QString &text)
{
    const QString clean = m_rule(text);
    if (clean != text) {
        const int caret = cursorPosition();
        // The caret is read before setText and restored after it, because setText moves the caret
        // to the end.
        setText(clean); // raises changed() from the nested change
        // For example, "139 1234" with the caret at 8 becomes "1391234", and the caret is clamped
        // to 7.
        setCursorPosition(qMin(caret, int(clean.size())));
        return;
    }
    emit changed();
}
