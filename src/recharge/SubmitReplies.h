#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class AppContext;
class QWidget;

// The service's answers to submitted orders, keyed by the order number.
// Replies are handled one at a time in the order they arrive: one that comes
// while an earlier one is being handled (its message box open, its balance
// refresh waiting) waits its turn, so no answer is lost or handled inside
// another.
class SubmitReplies : public QObject
{
    Q_OBJECT

public:
    // owner: the main window, over which message boxes open.
    SubmitReplies(AppContext &context, QWidget *owner);

    void HandleSubmitReply(const QString &httpRet, const QString &Sign);

    // A reply is being handled (a message box may be open).
    bool busy() const { return m_handling; }

signals:
    // Every reply received so far has been handled.
    void idle();

private:
    void handle(const QString &reply, const QString &orderId);
    void refreshBalance(const QString &body);
    void askForPhoneVerification();

    AppContext &m_context;
    QWidget *m_owner;
    QList<QPair<QString, QString>> m_waiting;
    bool m_handling = false;
};
