#pragma once

#include "recharge/SubmitChecks.h"
#include "recharge/SubmitReplies.h"
#include "recharge/SubmitRequest.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class AppContext;
class BatchQueue;
class Down;
class QWidget;
struct OrderRecord;

// What the five "立即充值" buttons do: check the fields, make the order
// number, read the machine and key identifiers, have the agent confirm the
// order in "充值确认", put it at the top of the order list and send it
// through the main window's download control; the answers come back to
// SubmitReplies. The buttons' frames read their fields into the structures
// below.
class Submission : public QObject
{
    Q_OBJECT

public:
    // Phone credit (channel: the sales channel's item data) and data packs.
    struct NumberOrder
    {
        NumberOrderFields fields;
        QString amount;
        QString channel;
    };
    struct QQOrder
    {
        QQOrderFields fields;
        QString product;   // the product's text
        QString productId; // its item data
        QString areaId;
    };
    struct GameOrder
    {
        GameOrderFields fields;
        QString game;
        QString productId;
        QString areaId;
    };
    struct BatchOrder
    {
        QString numbers; // the batch box's text, a number a line
        int count = 0;   // the valid numbers counted by the box
        QString amount;
        QString sum;     // the total face value
    };

    static inline const QString WorldOfWarcraft = QStringLiteral("魔兽世界");

    // down: the main window's download control; owner: the main window.
    Submission(AppContext &context, Down &down, QWidget *owner);
    ~Submission() override;

    // Each returns true when the order went out (for a batch: was queued).
    bool submitPhoneCredit(const NumberOrder &order);
    bool submitDataPack(const NumberOrder &order);
    bool submitQQ(const QQOrder &order);
    bool submitGame(const GameOrder &order);
    bool submitBatch(const BatchOrder &order);

    // The batch box: give it the focus with the first place of a line
    // selected, empty it, and put numbers back at its top. Set by the batch frame.
    std::function<void(const QString &line)> selectBatchLine;
    std::function<void()> clearBatchBox;
    std::function<void(const QStringList &numbers)> returnBatchLines;

    // Before a second order of a number and amount whose first has no answer yet.
    static inline const QString UnconfirmedQuestion =
        QStringLiteral("%1 提交的订单(号码 %2,%3)还没有确认结果,可能已经充值。\r\n"
                       "请先在订单列表中查看它的状态。是否仍然要再充值一次?");
    // Before the confirmation of a batch that holds a number more than once.
    static inline const QString RepeatedNumbersQuestion =
        QStringLiteral("批量充值中有重复的号码,每一行都会充值一次:\r\n%1\r\n\r\n是否仍然要提交?");

    static inline const QString BatchLinesReturnedText =
        QStringLiteral("已登录其他帐号,批量充值还有%1个号码没有提交,这些号码已放回批量充值框。");
    // The same account logged in again: its earlier session, which confirmed the batch, has ended.
    static inline const QString BatchLinesReturnedAfterReloginText =
        QStringLiteral("本帐号已重新登录,批量充值还有%1个号码没有提交,这些号码已放回批量充值框。");

    SubmitReplies &replies() { return *m_replies; }
    BatchQueue &batch() { return *m_batch; }

    // The question before quitting, telling of batch lines not sent yet.
    static QString quitQuestion(int waitingBatchLines);

    // A number beginning with "1" grouped "000-0000-0000" for the dialog.
    static QString groupedNumber(const QString &number);

private:
    bool submitNumberOrder(const NumberOrder &order, SubmitRequest::Kind kind);
    AccountState accountState(const QString &keyId) const;
    bool refuse(const QString &message);
    // The confirmation dialog, filled and shown modally; true after its OK.
    bool confirm(const QString &type, const QString &account, const QString &amount);
    // Confirms and sends a single order; request and row are filled but for
    // the order number, the identity and the confirmed values.
    bool confirmAndSend(SubmitRequest request, OrderRecord row, const QString &shownAccount);
    // True when no earlier order of this number and amount is unconfirmed, or
    // the agent chose to go on after being asked.
    bool goOnDespiteUnconfirmed(const SubmitRequest &request, const QString &shownAccount);
    // True when no number of the batch repeats, or the agent chose to go on.
    bool goOnDespiteRepeats(const QList<SubmitRequest> &lines);
    void send(const SubmitRequest &request, const OrderRecord &row);
    void onReply(const QString &text, const QString &key);
    void onBatchAbandoned(const QList<SubmitRequest> &lines, bool sameAccount);

    AppContext &m_context;
    Down &m_down;
    QWidget *m_owner;
    SubmitReplies *m_replies;
    BatchQueue *m_batch;
    // Orders sent and not answered yet: the download control carries other keys too.
    QHash<QString, SubmitReplies::SentOrder> m_sent;
    // Orders sent whose answer has not said what became of them (none came
    // yet, or one without a status), by order number.
    struct Unconfirmed
    {
        QString account;
        QString amount;
        QDateTime sent;
    };
    QHash<QString, Unconfirmed> m_unconfirmed;
};
