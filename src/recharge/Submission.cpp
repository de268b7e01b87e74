/*
 * Turns filled-in orders into submit requests and sends them through Down, keeping each one
 * tracked until the service replies. Each single order is checked against the account state,
 * refused with a warning if a check fails, asked about if an earlier unconfirmed order has the
 * same account and amount, and confirmed in a dialog before it is sent. send adds the order to the
 * order list and records it in m_sent, which routes the reply, and in m_unconfirmed, which drives
 * the repeat question. A batch runs its own checks and is handed to a BatchQueue, which sends each
 * line through the same send. Replies arrive through Down::SubmitOrder, and replies for keys this
 * object did not send are ignored.
 */
#include "recharge/Submission.h"

#include "account/MachineIdentity.h"
#include "core/AppContext.h"
#include "core/Clock.h"
#include "core/ListTime.h"
#include "net/Down.h"
#include "recharge/BatchQueue.h"
#include "recharge/FormConFirm.h"
#include "recharge/OrderId.h"
#include "recharge/SubmitReplies.h"
#include "ui/MessageBox.h"
#include "ui/NestedLoops.h"

#include <QPointer>

namespace {
const QString kYuan = QStringLiteral(" 元");
// Used both as the product on each batch line's list row and as the type shown in the batch
// confirmation.
const QString kBatchType = QStringLiteral("批量充值");

// Base list row of a new order, with status "0" and source "PC"; send adds the order id and time,
// and confirmAndSend adds the sell price for single orders.
OrderRecord listRow(const QString &account, const QString &product, const QString &amount)
{
    OrderRecord row;
    row.account = account;
    row.operators = product;
    row.parvalue = amount;
    row.ostatus = QStringLiteral("0");
    row.source = QStringLiteral("PC");
    return row;
}
} // namespace

Submission::Submission(AppContext &context, Down &down, QWidget *owner)
    : QObject(owner)
    , m_context(context)
    , m_down(down)
    , m_owner(owner)
    , m_replies(new SubmitReplies(context, owner))
{
    // Reparented so the reply handler is destroyed with this object, not with the owner window.
    m_replies->setParent(this);
    // Each batch line goes through the same send as a single order, shown in the list under the
    // batch type.
    m_batch = new BatchQueue(
        context.session, *m_replies,
        [this](const SubmitRequest &line) {
            send(line, listRow(line.account, kBatchType, line.amount));
        },
        this);
    connect(m_batch, &BatchQueue::abandoned, this, &Submission::onBatchAbandoned);
    // Every submit reply from Down arrives here; onReply keeps only those whose key is an order id
    // this object sent.
    connect(&m_down, &Down::SubmitOrder, this, &Submission::onReply);
}

Submission::~Submission() = default;

// Example: "13812345678" becomes "138-1234-5678"; a number not starting with 1, such as a
// landline, is returned unchanged.
QString Submission::groupedNumber(const QString &number)
{
    if (!number.startsWith(QLatin1Char('1')))
        return number;
    return number.left(3) + QLatin1Char('-') + number.mid(3, 4) + QLatin1Char('-') + number.mid(7);
}

// Example: 3 waiting lines put the warning that 3 numbers will not be submitted, followed by a
// blank line, ahead of the plain quit question.
QString Submission::quitQuestion(int waitingBatchLines)
{
    const QString question = QStringLiteral("是否要退出系统?");
    if (waitingBatchLines <= 0)
        return question;
    return QStringLiteral("批量充值还有%1个号码没有提交,退出后不再提交。\r\n\r\n").arg(waitingBatchLines) + question;
}

AccountState Submission::accountState(const QString &keyId) const
{
    return {m_context.balance->balanceText(), m_context.session.VardoBindState, keyId};
}

// Always returns false so callers can write return refuse(...); an empty message refuses without a
// warning.
bool Submission::refuse(const QString &message)
{
    if (!message.isEmpty())
        MessageBox::warning(m_owner, message);
    return false;
}

bool Submission::submitPhoneCredit(const NumberOrder &order)
{
    return submitNumberOrder(order, SubmitRequest::PhoneCredit);
}

bool Submission::submitDataPack(const NumberOrder &order)
{
    return submitNumberOrder(order, SubmitRequest::DataPack);
}

bool Submission::submitNumberOrder(const NumberOrder &order, SubmitRequest::Kind kind)
{
    const QString keyId = VardoKeyId(*m_context.usbKey, m_context.settings);
    if (const QString failed = checkNumberOrder(order.fields, accountState(keyId)); !failed.isEmpty())
        return refuse(failed);
    SubmitRequest request;
    request.kind = kind;
    request.account = order.fields.number;
    request.amount = order.amount;
    // A phone-credit request carries the chosen channel, while a data pack always sends product id
    // "0".
    request.productId = kind == SubmitRequest::PhoneCredit ? order.channel : QStringLiteral("0");
    request.ukey = keyId;
    // The grouped number is only what the agent is shown; the request and the list row keep the
    // number as entered.
    return confirmAndSend(request, listRow(request.account, order.fields.attribution, order.amount),
                          groupedNumber(request.account));
}

bool Submission::submitQQ(const QQOrder &order)
{
    const QString keyId = VardoKeyId(*m_context.usbKey, m_context.settings);
    if (const QString failed = checkQQOrder(order.fields, accountState(keyId)); !failed.isEmpty())
        return refuse(failed);
    SubmitRequest request;
    request.kind = SubmitRequest::QQProduct;
    request.account = order.fields.number;
    request.amount = order.fields.amount;
    request.productId = order.productId;
    request.areaId = order.areaId;
    request.ukey = keyId;
    return confirmAndSend(request, listRow(request.account, order.product, request.amount), request.account);
}

bool Submission::submitGame(const GameOrder &order)
{
    const QString keyId = VardoKeyId(*m_context.usbKey, m_context.settings);
    if (const QString failed = checkGameOrder(order.fields, accountState(keyId)); !failed.isEmpty())
        return refuse(failed);
    SubmitRequest request;
    request.kind = SubmitRequest::GameCard;
    // For World of Warcraft the account sent is the pass, a '$', then the account.
    request.account = order.game == WorldOfWarcraft
        ? order.fields.pass + QLatin1Char('$') + order.fields.account
        : order.fields.account;
    request.amount = order.fields.amount;
    request.productId = order.productId;
    request.areaId = order.areaId;
    request.ukey = keyId;
    return confirmAndSend(request, listRow(request.account, order.game, request.amount), request.account);
}

// Each dialog can end with this object destroyed, so alive is checked after each one. The pay
// password and sell price are read from the session only after the confirmation dialog has closed.
bool Submission::confirmAndSend(SubmitRequest request, OrderRecord row, const QString &shownAccount)
{
    QPointer<Submission> alive(this);
    if (!goOnDespiteUnconfirmed(request, shownAccount) || !alive)
        return false;
    request.orderId = MakeOrderId();
    request.mac = HardwareAddress(*m_context.machine);
    if (!confirm(row.operators, shownAccount, request.amount + kYuan) || !alive)
        return false;
    request.payPass = m_context.session.PayPass;
    request.sellPrice = m_context.session.OrderSellPrice;
    row.seprice = request.sellPrice;
    send(request, row);
    return true;
}

bool Submission::goOnDespiteUnconfirmed(const SubmitRequest &request, const QString &shownAccount)
{
    // An order the poll has settled, or that has left the list, is not asked about.
    m_unconfirmed.removeIf([this](const auto &order) { return !m_context.orderList->awaitsOutcome(order.key()); });
    // Finds the most recently sent entry with the same account and amount; with two matches sent
    // at 10:00 and 10:05, the question names 10:05.
    const Unconfirmed *earlier = nullptr;
    for (const Unconfirmed &order : std::as_const(m_unconfirmed)) {
        if (order.account == request.account && order.amount == request.amount
            && (!earlier || order.sent > earlier->sent))
            earlier = &order;
    }
    if (!earlier)
        return true;
    const QString question =
        UnconfirmedQuestion.arg(ListTime::monthDayTime(earlier->sent), shownAccount, request.amount + kYuan);
    // Any answer but Yes stops the order.
    return MessageBox::show(m_owner, MessageBox::Question, QStringLiteral("提示"), question, MessageBox::YesNo)
        == MessageBox::Yes;
}

// Each number that occurs more than once is named with its count as number(n次), and the names are
// joined by 、; with no repeats, the batch goes on without a question.
bool Submission::goOnDespiteRepeats(const QList<SubmitRequest> &lines)
{
    QStringList numbers;
    for (const SubmitRequest &line : lines)
        numbers << line.account;
    QStringList named;
    for (const auto &[number, times] : repeatedNumbers(numbers))
        named << QStringLiteral("%1(%2次)").arg(number).arg(times);
    if (named.isEmpty())
        return true;
    return MessageBox::show(m_owner, MessageBox::Question, QStringLiteral("提示"),
                            RepeatedNumbersQuestion.arg(named.join(QStringLiteral("、"))), MessageBox::YesNo)
        == MessageBox::Yes;
}

bool Submission::confirm(const QString &type, const QString &account, const QString &amount)
{
    QPointer<Submission> alive(this);
    // The dialog reports its answer through session.OrderConfirmed, not through a return value.
    QPointer<FormConFirm> dialog = new FormConFirm(m_context, m_owner);
    dialog->fill(type, account, amount);
    NestedLoops::exec(dialog);
    // The client may have closed every window while the dialog was open.
    delete dialog.data();
    if (!alive)
        return false;
    Session &session = m_context.session;
    if (!session.OrderConfirmed)
        return false;
    // Reset so the next confirmation starts out unconfirmed, and a stale Yes cannot pass it.
    session.OrderConfirmed = false;
    return true;
}

bool Submission::submitBatch(const BatchOrder &order)
{
    // Only one batch can run at a time; the same check is repeated after the confirmation dialog.
    if (m_batch->running())
        return refuse(QStringLiteral("上一批号码正在提交,请稍后再试"));
    const QStringList lines = batchLines(order.numbers);
    const QString keyId = VardoKeyId(*m_context.usbKey, m_context.settings);
    const AccountState account = accountState(keyId);
    if (const QString failed = checkBatch({order.count, !order.amount.isEmpty()}, account); !failed.isEmpty())
        return refuse(failed);
    // The first bad line is selected in the batch box, if a callback is set, before the refusal.
    if (const int invalid = firstInvalidBatchLine(lines); invalid >= 0) {
        if (selectBatchLine)
            selectBatchLine(lines.at(invalid));
        return refuse(QStringLiteral("充值号码格式不正确"));
    }

    QList<SubmitRequest> requests;
    const QString mac = HardwareAddress(*m_context.machine);
    for (int i = 0; i < lines.size(); ++i) {
        SubmitRequest line;
        line.kind = SubmitRequest::BatchLine;
        // The line index goes into the order id, so each line of the batch gets its own id.
        line.orderId = MakeBatchOrderId(i);
        line.account = withLandlineDash(lines.at(i));
        line.amount = order.amount;
        line.mac = mac;
        line.ukey = keyId;
        requests << line;
    }

    QPointer<Submission> alive(this);
    if (!goOnDespiteRepeats(requests) || !alive)
        return false;
    // A balance that may be too low only warns; Yes continues.
    if (balanceBelow(account.balance, order.sum)) {
        const auto answer = MessageBox::show(m_owner, MessageBox::Question, QStringLiteral("提示"),
                                             QStringLiteral("账户余额可能不足,是否仍然要进行充值?"),
                                             MessageBox::YesNo);
        if (!alive || answer != MessageBox::Yes)
            return false;
    }
    // The dialog shows the batch type, the count such as "5个号码", and the order's total in yuan.
    if (!confirm(kBatchType, QString::number(lines.size()) + QStringLiteral("个号码"), order.sum + kYuan) || !alive)
        return false;
    // Another batch may have been confirmed while this dialog was open.
    if (m_batch->running())
        return refuse(QStringLiteral("上一批号码正在提交,请稍后再试"));
    // The box is emptied only once the batch will really start; lines that are never sent come
    // back through returnBatchLines.
    if (clearBatchBox)
        clearBatchBox();
    // As with single orders, the pay password is set only after confirmation.
    for (SubmitRequest &line : requests)
        line.payPass = m_context.session.PayPass;
    m_batch->start(requests);
    return true;
}

void Submission::send(const SubmitRequest &request, const OrderRecord &shown)
{
    OrderRecord row = shown;
    row.orderid = request.orderId;
    row.addtime = Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    m_context.orderList->addSubmittedOrder(row);
    // m_sent gives the reply handler the session key, account and balance request start for this
    // order; m_unconfirmed holds it for the repeat question until an answer arrives or the list
    // stops awaiting it.
    m_sent.insert(request.orderId,
                  {m_context.session.key(), request.account, m_context.balance->balanceRequestStarted()});
    m_unconfirmed.insert(request.orderId, {request.account, request.amount, Clock::now()});
    // The order id is the download key, so Down hands it back to onReply.
    m_down.AsyncDown(submitUrl(m_context.api, request), request.orderId);
}

void Submission::onReply(const QString &text, const QString &key)
{
    // The entry is erased before it is handled, so a second reply with the same key is dropped.
    const auto sent = m_sent.constFind(key);
    if (sent == m_sent.cend())
        return;
    const SubmitReplies::SentOrder order = *sent;
    m_sent.erase(sent);
    // Only a reply that counts as an answer clears the repeat warning; otherwise a new order with
    // the same account and amount is still asked about.
    if (SubmitReplies::isAnswer(text))
        m_unconfirmed.remove(key);
    m_replies->HandleSubmitReply(text, key, order);
}

// Another login succeeded mid-batch: the lines not sent go back into the box,
// and the agent is told, naming whose login it was.
void Submission::onBatchAbandoned(const QList<SubmitRequest> &lines, bool sameAccount)
{
    QStringList numbers;
    for (const SubmitRequest &line : lines)
        numbers << line.account;
    if (returnBatchLines)
        returnBatchLines(numbers);
    // The message says whether the login that broke off the batch was the same account's.
    const QString &text = sameAccount ? BatchLinesReturnedAfterReloginText : BatchLinesReturnedText;
    MessageBox::warning(m_owner, text.arg(numbers.size()));
}
