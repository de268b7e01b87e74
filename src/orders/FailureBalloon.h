#pragma once

#include <QFrame>

class QLabel;

// A balloon tip beside the order list: an error icon, a bold title and a
// text. It takes no focus and no clicks; the list hides it when the pointer
// leaves the row it belongs to.
class FailureBalloon : public QFrame
{
    Q_OBJECT

public:
    explicit FailureBalloon(QWidget *owner);

    // Shows the balloon with its point at globalPos.
    void showAt(const QPoint &globalPos, const QString &title, const QString &text);

    QString title() const;
    QString text() const;

private:
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_text;
};
