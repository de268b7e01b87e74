#pragma once

#include "recharge/SubmitChecks.h"
#include "recharge/SubmitReplies.h"
#include "recharge/SubmitRequest.h"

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
};
