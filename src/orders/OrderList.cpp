/*
 * Drives the main window's order list: it creates the model, the view and the pending-order poll,
 * builds the context menu and serves the context's orderList role between its constructor and
 * destructor. LoadOrderList posts the list request and replaces the rows, while addSubmittedOrder
 * puts a new order on top at once; m_submittedSince ties each such row to the load count at its
 * submission, so only a load started afterwards can drop it. Row clicks drive the failure balloon,
 * which createBalloon must have made first, and the menu entries and the double click act on the
 * selected row.
 */
#include "orders/OrderList.h"

#include "core/AppContext.h"
#include "core/Clock.h"
#include "core/ListTime.h"
#include "net/Http.h"
#include "net/Reply.h"
#include "orders/FailureBalloon.h"
#include "orders/FormDetail.h"
#include "orders/OrderDates.h"
#include "orders/OrderListLoad.h"
#include "orders/OrderListModel.h"
#include "orders/OrderListView.h"
#include "orders/OrderPoll.h"
#include "orders/OrderStatus.h"
#include "ui/AppFont.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace {

const QString kFormHeader = QStringLiteral("Content-Type: application/x-www-form-urlencoded");
const QString kFailureTitle = QStringLiteral("失败原因:");
// A pending order the service could not confirm (its answer never came).
const QString kUnconfirmedTitle = QStringLiteral("订单未确认:");

// Width of each column as a divisor of the list's width; 0 hides a column
// that only carries data.
constexpr double kWidthDivisors[OrderListModel::ColumnCount] = {0, 4.1, 5.4, 8.6, 6.4, 4.1, 0, 0};
// The widest number the "帐号" column shows: a landline with a four-digit area code.
const QString kWidestNumber = QStringLiteral("0571-62345678");

} // namespace

OrderList::OrderList(AppContext &context, QWidget *frame, QObject *parent)
    : QObject(parent)
    , m_context(context)
{
    m_model = new OrderListModel(this);
    m_view = new OrderListView(frame);
    m_view->setModel(m_model);
    m_poll = new OrderPoll(context, *m_model, this);
    buildMenu(m_view);

    connect(m_view, &QAbstractItemView::clicked, this, &OrderList::onRowClicked);
    connect(m_view, &QAbstractItemView::doubleClicked, this, &OrderList::onRowDoubleClicked);
    connect(m_view, &OrderListView::pointerOverRow, this, &OrderList::onPointerOverRow);
    connect(m_view, &OrderListView::rightButtonPressed, this, &OrderList::onRightButtonPressed);
    m_context.orderList.provide(*this);
}

OrderList::~OrderList()
{
    m_context.orderList.withdraw(*this);
}

void OrderList::pollAtNextTick()
{
    m_poll->OrderPollTicks = 1;
}

bool OrderList::awaitsOutcome(const QString &orderId) const
{
    // An order not found in the list gives false, whatever its state at the service.
    const int row = m_model->findOrder(orderId);
    return row >= 0 && OrderStatus::isPending(m_model->cell(row, OrderListModel::Status));
}

void OrderList::buildMenu(QWidget *owner)
{
    mnuTable = new QMenu(QStringLiteral("表格相关(&T)"), owner);
    mnuTable->setObjectName(QStringLiteral("mnuTable"));
    const struct
    {
        // A reference to the member pointer, so the loop's assignment fills mnuCopy, mnuPBook and
        // the rest even though the table itself is const.
        QAction *&action;
        const char *name;
        QString caption;
        void (OrderList::*slot)();
    } entries[] = {
        {mnuCopy, "mnuCopy", QStringLiteral("复制号码"), &OrderList::onCopyNumber},
        {mnuPBook, "mnuPBook", QStringLiteral("添至号簿"), &OrderList::onAddToPhoneBook},
        {mnuTs, "mnuTs", QStringLiteral("订单投诉"), &OrderList::onComplain},
        {mnuDetail, "mnuDetail", QStringLiteral("订单详情"), &OrderList::onShowDetails},
        {mnuPrint, "mnuPrint", QStringLiteral("订单打印"), &OrderList::onPrint},
        {mnuGain, "mnuGain", QStringLiteral("利润统计"), &OrderList::onProfitStatistics},
    };
    for (const auto &entry : entries) {
        entry.action = mnuTable->addAction(entry.caption);
        entry.action->setObjectName(QLatin1String(entry.name));
        connect(entry.action, &QAction::triggered, this, entry.slot);
    }
}

void OrderList::createColumns()
{
    // Each shown column gets the view's width over its divisor, truncated: an 820-pixel view gives
    // column 1 820/4.1 = 200 and column 2 820/5.4 = 151; a divisor of 0 leaves width 0, which
    // hides the column below.
    const int width = m_view->width();
    int widths[OrderListModel::ColumnCount] = {};
    for (int column = 0; column < OrderListModel::ColumnCount; ++column) {
        const double divisor = kWidthDivisors[column];
        if (divisor != 0)
            widths[column] = int(width / divisor);
    }
    // A phone number is always read whole: where the font is wider than
    // designed, "帐号" takes the room it lacks from "时间", whose times are shorter.
    if (!designedFont()) {
        QStyleOptionViewItem cell;
        cell.initFrom(m_view);
        // The room the view keeps around a cell's text: the focus frame margin plus one pixel, on
        // both sides.
        const int margins = 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &cell, m_view) + 1);
        // With "帐号" at 200 and the widest number 210 wide plus 8 of margins, lacking is 18: "帐号"
        // becomes 218 and "时间" 182; a value of 0 or less changes nothing.
        const int lacking =
            m_view->fontMetrics().horizontalAdvance(kWidestNumber) + margins - widths[OrderListModel::Account];
        if (lacking > 0) {
            widths[OrderListModel::Account] += lacking;
            widths[OrderListModel::Time] -= lacking;
        }
    }
    for (int column = 0; column < OrderListModel::ColumnCount; ++column) {
        m_view->setColumnHidden(column, widths[column] == 0);
        m_view->setColumnWidth(column, widths[column]);
    }
}

void OrderList::createBalloon()
{
    // A second call keeps the balloon there is; the view is its parent.
    if (!m_balloon)
        m_balloon = new FailureBalloon(m_view);
}

void OrderList::LoadOrderList(const QString &number, const QString &day)
{
    const quint64 load = ++m_loadsStarted;
    // Read before the post, so a refusal is reported for the session that sent the request rather
    // than whichever session is current after it.
    const SessionKey session = m_context.session.key();
    const OrderListLoad::Request request =
        OrderListLoad::request(m_context.session, number, day, Clock::today());
    // alive turns null if this object is destroyed while HttpPost is under way, so no member is
    // touched after that.
    QPointer<OrderList> alive(this);
    const QString reply = HttpPost(m_context.api.ApiHost(), request.path, kFormHeader, request.body);
    // A later load (another login, another search) has the last word.
    if (!alive || load != m_loadsStarted)
        return;
    // An emptied list that looks like "no orders" would not say why.
    if (isSessionRefused(reply))
        m_context.endedSession.report(session);
    if (m_balloon)
        m_balloon->hide();
    // The orders submitted after this load was asked keep their rows, their
    // answer and their poll; an order the load holds takes the service's row.
    QList<OrderListModel::Row> rows = OrderListLoad::readReply(reply);
    for (const OrderListModel::Row &row : std::as_const(rows))
        m_submittedSince.remove(row[OrderListModel::OrderId]);
    // Orders submitted before this load began carry a smaller count and are forgotten: with load
    // 5, an order noted at 4 loses its row unless the load lists it, while one noted at 5 was
    // submitted during this post and stays.
    m_submittedSince.removeIf([load](const auto &order) { return order.value() < load; });
    m_model->replaceKeeping(std::move(rows), QSet<QString>(m_submittedSince.keyBegin(), m_submittedSince.keyEnd()));
    m_view->viewport()->update();
}

void OrderList::addSubmittedOrder(const OrderRecord &order)
{
    OrderListModel::Row row;
    row[OrderListModel::OrderId] = order.orderid;
    row[OrderListModel::Account] = order.account;
    row[OrderListModel::Product] = order.operators;
    row[OrderListModel::FaceValue] = order.parvalue;
    row[OrderListModel::Status] = OrderStatus::Submitted;
    // Uses the local clock in the same month-day form loaded rows get, so historyFlag can read it
    // later.
    row[OrderListModel::Time] = ListTime::monthDayTime(Clock::now());
    row[OrderListModel::TranId] = order.tranid;
    m_model->insertTop(row);
    // Notes the count of loads started so far: a load already under way keeps this row, the next
    // one started may drop it.
    m_submittedSince.insert(order.orderid, m_loadsStarted);
}

void OrderList::acceptOrder(const QString &orderId, const std::optional<QString> &operatorText,
                            const std::optional<QString> &tranId)
{
    // An unknown order is ignored; each optional that is empty leaves its cell unchanged.
    const int row = m_model->findOrder(orderId);
    if (row < 0)
        return;
    if (operatorText)
        m_model->setCell(row, OrderListModel::Product, *operatorText);
    if (tranId)
        m_model->setCell(row, OrderListModel::TranId, *tranId);
}

void OrderList::removeOrder(const QString &orderId)
{
    m_submittedSince.remove(orderId);
    const int row = m_model->findOrder(orderId);
    if (row >= 0)
        m_model->removeOrder(row);
}

void OrderList::onRowClicked()
{
    const int row = m_view->selectedRow();
    // Nothing shows until createBalloon has run, or while no row is selected.
    if (row < 0 || !m_balloon)
        return;
    const QString status = m_model->cell(row, OrderListModel::Status);
    const QString reason = m_model->cell(row, OrderListModel::FailReason);
    const bool failed = status == OrderStatus::Failed;
    // A pending row has a reason only when the service could not confirm it.
    if (!failed && !(OrderStatus::isPending(status) && !reason.isEmpty()))
        return;
    // The balloon opens below the left edge of the row's "帐号" cell, mapped from viewport to screen
    // coordinates; a failed row gets kFailureTitle, an unconfirmed pending one kUnconfirmedTitle.
    const QRect cell = m_view->visualRect(m_model->index(row, OrderListModel::Account));
    m_balloon->showAt(m_view->viewport()->mapToGlobal(cell.bottomLeft()), failed ? kFailureTitle : kUnconfirmedTitle,
                      reason);
}

void OrderList::onPointerOverRow(int row)
{
    // Hides the balloon when the pointer leaves the rows (-1) or moves over a row other than the
    // selected one.
    if (m_balloon && m_balloon->isVisible() && (row < 0 || row != m_view->selectedRow()))
        m_balloon->hide();
}

void OrderList::onRightButtonPressed(const QPoint &globalPos)
{
    if (m_model->rowCount() == 0)
        return;
    const int row = m_view->selectedRow();
    // Only complaint and print depend on the row: with no selection or a failed order both are
    // greyed, while the other entries stay enabled.
    const bool usable = row >= 0 && m_model->cell(row, OrderListModel::Status) != OrderStatus::Failed;
    mnuTs->setEnabled(usable);
    mnuPrint->setEnabled(usable);
    mnuTable->popup(globalPos);
}

void OrderList::onRowDoubleClicked()
{
    const int row = m_view->selectedRow();
    // The row is handed over as an OrderRecord, whose status is the code again.
    if (row >= 0)
        m_context.rechargeFrames->reorder(m_model->record(row));
}

// The actions of the menu entries work on the selected row.
void OrderList::onCopyNumber()
{
    const int row = m_view->selectedRow();
    if (row < 0)
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_model->cell(row, OrderListModel::Account));
}

void OrderList::onAddToPhoneBook()
{
    const int row = m_view->selectedRow();
    if (row >= 0)
        m_context.windows->showPhoneBook(m_model->cell(row, OrderListModel::Account));
}

// The service's complaint page for the order, signed in. Every value is
// encoded, so an account name with "&", "#", blanks or Chinese characters
// arrives whole and cannot add parameters of its own.
void OrderList::onComplain()
{
    const int row = m_view->selectedRow();
    if (row < 0)
        return;
    const QString accountName = m_context.balance->accountName();
    // The order is named by "TVL" followed by the row's system order number, and the history flag
    // comes from the row's time column.
    const QString url = m_context.api.sessionUrl(QStringLiteral("/api/order/ts.asp")) + QLatin1String("&loginname=")
        + UrlEncode(accountName) + QLatin1String("&orderid=TVL") + UrlEncode(m_model->cell(row, OrderListModel::TranId))
        + QLatin1String("&history=") + OrderDates::historyFlag(m_model->cell(row, OrderListModel::Time), Clock::today());
    m_context.OpenUrl(url, m_context.settings.IEForce);
}

void OrderList::onShowDetails()
{
    const int row = m_view->selectedRow();
    if (row < 0)
        return;
    // The dialog's parent is the view's top-level window; the history flag follows the row's
    // month-day time.
    FormDetail::showModal(m_context, m_view->window(), m_model->cell(row, OrderListModel::OrderId),
                          OrderDates::historyFlag(m_model->cell(row, OrderListModel::Time), Clock::today()));
}

void OrderList::onPrint()
{
    const int row = m_view->selectedRow();
    if (row >= 0)
        m_context.windows->printReceipt(m_model->record(row));
}

void OrderList::onProfitStatistics()
{
    m_context.OpenUrl(m_context.api.WebQuickLoginUrl(QStringLiteral("/page/reports/")), m_context.settings.IEForce);
}
