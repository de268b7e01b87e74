#pragma once

#include <QPlainTextEdit>

// The batch box: one phone number per line. It starts with a grey hint that a
// click takes away and that comes back when the box is left empty (the hint
// wraps at the box's width, the numbers never do); typing is
// limited to digits, "-", Backspace and Enter, Ctrl+V pastes anything; a
// leading line break and empty lines are dropped as they appear.
class BatchBox : public QPlainTextEdit
{
    Q_OBJECT

public:
    static const QString Hint;

    explicit BatchBox(QWidget *parent);

    bool showsHint() const { return toPlainText() == Hint; }
    // The numbers in the box; 0 while it shows the hint.
    int count() const;
    // Empties the box, ready for typing.
    void clearHint();
    void showHint();

signals:
    void countChanged(int count);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void onTextChanged();
    void setTextColour(const QColor &colour);
};
