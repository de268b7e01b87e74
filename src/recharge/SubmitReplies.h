#pragma once

#include "core/Session.h"

#include <QList>
#include <QObject>
#include <QString>

class AppContext;
class QWidget;

// The service's answers to submitted orders, keyed by the order number.
// Replies are handled one at a time in the order they arrive: one that comes
// while an earlier one is being handled (its message box open, its balance
// refresh waiting) waits its turn, so no answer is lost or handled inside
// another. A reply is applied to the session that sent its order: once
// another login has succeeded, the old session's replies are dropped.
class SubmitReplies : public QObject
{
    Q_OBJECT

public:
    // What the client remembers of an order it sent.
    struct SentOrder
    {
        SessionKey session;
        QString account;
        // The balance the answer carries counts from the moment the order was sent.
        quint64 balanceRequest = 0;
    };

    static inline const QString UnansweredText = QStringLiteral(
        "没有收到订单(号码 %1)的答复,该订单可能已提交,也可能没有提交。\r\n"
        "它留在订单列表中,稍后会显示服务端查询到的状态;请查看后再决定是否重新充值。");

    // owner: the main window, over which message boxes open.
    SubmitReplies(AppContext &context, QWidget *owner);

    void HandleSubmitReply(const QString &httpRet, const QString &Sign, const SentOrder &order);

    // The reply says what became of the order: it has a status, whatever it
    // is. Otherwise nobody knows whether the order was placed.
    static bool isAnswer(const QString &reply);

    // A reply is being handled (a message box may be open).
    bool busy() const { return m_handling; }

signals:
    // Every reply received so far has been handled.
    void idle();

private:
    struct Reply
    {
        QString text;
        QString orderId;
        SentOrder order;
    };
    void handle(const Reply &reply);
    void refreshBalance(const QString &body);
    void askForPhoneVerification();
    bool stillSession(const SentOrder &order) const;

    AppContext &m_context;
    QWidget *m_owner;
    QList<Reply> m_waiting;
    bool m_handling = false;
};
