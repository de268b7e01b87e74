#pragma once

#include <QLineEdit>

#include <functional>

// A single-line number or account field. Every change is cleaned of line
// breaks and blanks (or made as the text rule says) before changed() is raised. With a key filter, refused
// characters are swallowed and Ctrl+V inserts the clipboard text at the caret
// (the filter does not apply to it; the cleaning does).
class NumberField : public QLineEdit
{
    Q_OBJECT

public:
    using KeyFilter = std::function<bool(QChar)>;
    using TextRule = std::function<QString(const QString &)>;

    explicit NumberField(QWidget *parent);

    void setKeyFilter(KeyFilter filter);
    // What every change of the text is made into; NumberRules::cleaned unless set.
    void setTextRule(TextRule rule);
    // Inserts text at the caret in place of the selection, as a paste does.
    void pasteText(const QString &text);
    // Refuses the leaving that is under way: the focus comes back.
    void keepFocus();

signals:
    // The text changed and is clean.
    void changed();
    // The focus went to another control of the window: the leave-work
    // (LeaveWork), after which the click or key that moved the focus acts.
    void left();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void onTextChanged(const QString &text);

    KeyFilter m_filter;
    TextRule m_rule;
};
