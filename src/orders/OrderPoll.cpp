#include "orders/OrderPoll.h"

#include "core/AppContext.h"
#include "net/Http.h"
#include "net/Reply.h"
#include "orders/OrderListModel.h"
#include "orders/OrderSound.h"
#include "orders/OrderStatus.h"
#include "ui/NestedLoops.h"

#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

namespace {

const QString kFormHeader = QStringLiteral("Content-Type: application/x-www-form-urlencoded");

} // namespace

OrderPoll::OrderPoll(AppContext &context, OrderListModel &model, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_model(model)
{
    TimerOrder = new QTimer(this);
    TimerOrder->setObjectName(QStringLiteral("TimerOrder"));
    TimerOrder->setInterval(TickMs);
    connect(TimerOrder, &QTimer::timeout, this, &OrderPoll::onTimerOrder);
    TimerOrder->start();
}

void OrderPoll::onTimerOrder()
{
    // A tick that falls while a pass waits leaves it to finish.
    if (m_passRunning)
        return;
    if (OrderPollTicks < 1) {
        ++OrderPollTicks;
        return;
    }
    // Cleared before the pass, so that a submission answered during the pass
    // still brings the next pass to the next tick.
    OrderPollTicks = 0;
    runPass();
}

void OrderPoll::runPass()
{
    const Session &session = m_context.session;
    const QString userId = session.SessionUserId;
    const QString token = session.SessionToken;
    if (userId.isEmpty())
        return;
    const auto sameSession = [&session, &userId, &token] {
        return session.SessionUserId == userId && session.SessionToken == token;
    };

    QPointer<OrderPoll> alive(this);
    m_passRunning = true;
    const auto done = qScopeGuard([this, alive] {
        if (alive)
            m_passRunning = false;
    });

    // The orders pending now; rows added later wait for the next pass.
    for (const QString &orderId : m_model.pendingOrders()) {
        if (!sameSession())
            return;
        int row = m_model.findOrder(orderId);
        if (row < 0 || !OrderStatus::isPending(m_model.cell(row, OrderListModel::Status)))
            continue;
        const QString body = QLatin1String("UserId = ") + userId + QLatin1String("&token=") + token
            + QLatin1String("&orderid=") + orderId + QLatin1String("&tranid=")
            + m_model.cell(row, OrderListModel::TranId);
        const QString reply = HttpPost(m_context.api.ApiHost(), CheckPath, kFormHeader, body);
        if (!alive || !sameSession())
            return;
        if (isSessionRefused(reply)) {
            m_context.endedSession.report({userId, token});
            return;
        }
        if (reply.contains(QLatin1String("<status>234</status>")))
            continue;
        // The list may have been reloaded or the order taken out meanwhile.
        row = m_model.findOrder(orderId);
        if (row < 0 || !OrderStatus::isPending(m_model.cell(row, OrderListModel::Status)))
            continue;
        if (!reply.contains(QLatin1String("<status>0</status>"))) {
            showServiceWord(row, reply);
            continue;
        }
        if (!applyStatus(row, reply))
            continue;
        if (!pause(RowSpacingMs))
            return;
    }
}

bool OrderPoll::applyStatus(int row, const QString &reply)
{
    // An order whose submission answer never came learns its service number
    // here, so a complaint or the details name it.
    if (m_model.cell(row, OrderListModel::TranId).isEmpty()) {
        if (const auto tranId = TagValue(reply, QStringLiteral("tranid")); tranId && !tranId->isEmpty())
            m_model.setCell(row, OrderListModel::TranId, *tranId);
    }
    const QString ostatus = TagValue(reply, QStringLiteral("ostatus")).value_or(QString());
    if (ostatus.isEmpty())
        return false;
    QString status = OrderStatus::text(ostatus);
    if (status.isEmpty())
        status = ostatus;

    // A failed order gets its reason; any other outcome drops what the service
    // said while it did not know the order.
    m_model.setCell(row, OrderListModel::FailReason,
                    status == OrderStatus::Failed ? TagValue(reply, QStringLiteral("faildesc")).value_or(QString())
                                                  : QString());
    m_model.setCell(row, OrderListModel::Status, status);

    if (status == OrderStatus::Succeeded) {
        OrderSound::play(m_context, OrderSound::Outcome::Success);
    } else if (status == OrderStatus::Failed || status == OrderStatus::PartlyDone) {
        m_context.balance->bringBalanceRefreshForward();
        OrderSound::play(m_context, OrderSound::Outcome::Failure);
    }
    return true;
}

// The service cannot tell this order's status (for an order whose answer
// never came: "订单不存在"). Its word becomes the row's reason, and the row
// stays pending, asked again at the next pass.
void OrderPoll::showServiceWord(int row, const QString &reply)
{
    if (const auto word = TagValue(reply, QStringLiteral("msg")); word && !word->isEmpty())
        m_model.setCell(row, OrderListModel::FailReason, *word);
}

bool OrderPoll::pause(int ms)
{
    QPointer<OrderPoll> alive(this);
    return NestedLoops::pause(ms) && alive;
}
