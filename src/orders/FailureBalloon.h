#pragma once

#include <QFrame>

class QLabel;
class QWindow;

// A balloon tip beside the order list: an error icon, a bold title and a
// text. It takes no focus and no clicks (the window system passes them to
// what lies under it); the list hides it when the pointer leaves the row it
// belongs to. It gives way to every other window and panel: it hides when
// another window of the client opens, when a panel opens under it (the
// order search) or the window it belongs to is no longer the active one, and
// it does not show while a modal window of another is open.
class FailureBalloon : public QFrame
{
    Q_OBJECT

public:
    explicit FailureBalloon(QWidget *owner);

    // Shows the balloon with its point at globalPos.
    void showAt(const QPoint &globalPos, const QString &title, const QString &text);

    QString title() const;
    QString text() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void onFocusWindowChanged(QWindow *focused);
    // A panel shown where the balloon stands, other than the one it points into.
    bool coveredBy(const QWidget *panel) const;

    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_text;
};
