/*
 * Shows one order's details in a modal window and sends changes to its sell price and note.
 * showModal creates the window, stores history in Tag and leaves loadOrder to the event loop;
 * NestedLoops::exec runs the window and deletes it on close. loadOrder posts the identity and
 * order id, fills the labels and boxes, and keeps the received price, note and failure reason. The
 * change buttons go through sendChange with the order id and Tag. The status label opens a
 * FailureBalloon for failed orders, and mouse moves over the window hide it.
 */
#include "orders/FormDetail.h"

#include "core/AppContext.h"
#include "net/GbkValidator.h"
#include "net/Http.h"
#include "net/Reply.h"
#include "orders/FailureBalloon.h"
#include "orders/OrderCodes.h"
#include "ui/ClickableLabel.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/NestedLoops.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {
constexpr int kWidth = 4200;
constexpr int kCaptionLeft = 240;
constexpr int kValueLeft = 1250;
constexpr int kTop = 240;
constexpr int kRowHeight = 400;
constexpr int kRows = 12;
const QString kFormHeader = QStringLiteral("Content-Type: application/x-www-form-urlencoded");
const QString kFailureTitle = QStringLiteral("失败原因:");
// Shown when a change got no answer at all (the service's refusals carry their own text).
const QString kNoAnswer = QStringLiteral("网络故障,修改失败!");
const QColor kFailedColour(255, 0, 0);

QRect valueRect(int row, int width)
{
    // Value rows are kRowHeight apart from kTop: row 5 starts at 240 + 5*400 = 2240 and is 330
    // high.
    return {kValueLeft, kTop + row * kRowHeight, width, 330};
}

QString field(const QString &reply, const char *name)
{
    // A missing tag reads as an empty string, so that field shows blank.
    return TagValue(reply, QLatin1String(name)).value_or(QString());
}
} // namespace

void FormDetail::showModal(AppContext &context, QWidget *parent, const QString &orderId, const QString &history)
{
    auto *details = new FormDetail(context, parent);
    details->Tag = history;
    // The order is asked for once the window is up, so the agent sees it while the service answers.
    QTimer::singleShot(0, details, [details, orderId] { details->loadOrder(orderId); });
    NestedLoops::exec(details); // deletes the window when it closes
}

FormDetail::FormDetail(AppContext &context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_context(context)
{
    // The height leaves kTop above and below the twelve rows: 480 + 12*400 = 5280.
    Controls::setUpForm(this, QStringLiteral("FormDetail"), QStringLiteral("订单详情"), kWidth, kTop * 2 + kRows * kRowHeight);
    // With mouse tracking, mouseMoveEvent arrives without a button held, which is what hides the
    // balloon.
    setMouseTracking(true);
    buildControls();
    m_balloon = new FailureBalloon(this);
}

void FormDetail::buildControls()
{
    const char *const captions[kRows] = {"订单号:",   "充值产品:", "充值号码:", "订单面值:", "订单进价:", "订单售价:",
                                         "订单状态:", "资金状态:", "提交时间:", "处理时间:", "订单来源:", "订单备注:"};
    for (int row = 0; row < kRows; ++row)
        Controls::label(this, QString(), QString::fromUtf8(captions[row]),
                        {kCaptionLeft, kTop + row * kRowHeight + 30, 1000, 300});

    const auto text = [this](const char *name, int row, const char *caption) {
        QLabel *label = Controls::label(this, QLatin1String(name), QString(), valueRect(row, 2700).translated(0, 30));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        Controls::describeValue(label, QString::fromUtf8(caption));
        return label;
    };
    const auto box = [this](const char *name, int row, int width, const char *accessibleName) {
        auto *edit = new QLineEdit(this);
        Controls::place(edit, QLatin1String(name), valueRect(row, width));
        edit->setValidator(new GbkValidator(edit));
        edit->setAccessibleName(QString::fromUtf8(accessibleName));
        edit->setToolTip(edit->accessibleName());
        return edit;
    };
    const auto yuan = [this](int row) {
        Controls::label(this, QString(), QStringLiteral("元"), {kValueLeft + 1080, kTop + row * kRowHeight + 30, 250, 300});
    };
    const auto change = [this](const char *name, int row, int left) {
        auto *button = new QPushButton(QStringLiteral("改"), this);
        Controls::place(button, QLatin1String(name), {left, kTop + row * kRowHeight, 500, 330});
        button->setAccessibleName(button->text());
        return button;
    };

    OrderId = text("OrderId", 0, "订单号");
    Operator = text("Operator", 1, "充值产品");
    Account = text("Account", 2, "充值号码");
    Parvalue = box("Parvalue", 3, 1000, "订单面值");
    // Face value and cost price are shown in boxes but stay read-only; only the sell price and the
    // note can change.
    Parvalue->setEnabled(false);
    yuan(3);
    Inprice = box("Inprice", 4, 1000, "订单进价");
    Inprice->setEnabled(false);
    yuan(4);
    Seprice = box("Seprice", 5, 1000, "订单售价");
    yuan(5);
    Command1 = change("Command1", 5, kValueLeft + 1400);
    Command1->setToolTip(QStringLiteral("修改售价"));

    OStatus = Controls::link(this, QStringLiteral("OStatus"), QString(), valueRect(6, 2700).translated(0, 30));
    Controls::describeValue(OStatus, QStringLiteral("订单状态"));
    FStatus = text("FStatus", 7, "资金状态");
    Addtime = text("Addtime", 8, "提交时间");
    Rcvtime = text("Rcvtime", 9, "处理时间");
    Source = text("Source", 10, "订单来源");
    Remark = box("Remark", 11, 1900, "订单备注");
    Remark->setMaxLength(RemarkMaxChars);
    Command2 = change("Command2", 11, kValueLeft + 2000);
    Command2->setToolTip(QStringLiteral("修改备注"));

    connect(Command1, &QPushButton::clicked, this, &FormDetail::changeSellPrice);
    connect(Command2, &QPushButton::clicked, this, &FormDetail::changeRemark);
    connect(OStatus, &ClickableLabel::clicked, this, &FormDetail::showFailureReason);
}

void FormDetail::loadOrder(const QString &orderId)
{
    QPointer<FormDetail> alive(this);
    const QString reply =
        HttpPost(m_context.api.ApiHost(), QStringLiteral("/api/order/check.asp"), kFormHeader,
                 m_context.api.identityBody(ServiceApi::IdentityForm::LowerCase) + QLatin1String("&orderid=")
                     + UrlEncode(orderId) + QLatin1String("&history=") + Tag);
    // The window may close while the reply is awaited; the QPointer then turns null and nothing of
    // the window may be touched.
    if (!alive)
        return;

    OrderId->setText(field(reply, "orderid"));
    Operator->setText(field(reply, "operators"));
    Account->setText(field(reply, "account"));
    Parvalue->setText(field(reply, "parvalue"));
    Inprice->setText(field(reply, "inprice"));
    // The received price and note are kept so that a click on 改 with nothing changed sends
    // nothing.
    m_receivedSeprice = field(reply, "seprice");
    Seprice->setText(m_receivedSeprice);
    m_failReason = field(reply, "faildesc");
    Addtime->setText(field(reply, "addtime"));
    Rcvtime->setText(field(reply, "rcvtime"));
    m_receivedRemark = field(reply, "remark");
    Remark->setText(m_receivedRemark);

    const QString ostatus = field(reply, "ostatus");
    // An order the service cannot tell about (its answer never came) shows
    // what the service says of it, such as "订单不存在".
    const bool known = reply.contains(QLatin1String("<status>0</status>"));
    OStatus->setText(known ? OrderCodes::orderStatus(ostatus) : field(reply, "msg"));
    // Notes belong to orders whose outcome is known.
    Remark->setEnabled(ostatus != QLatin1String("0") && ostatus != QLatin1String("1"));
    const bool failed = ostatus == QLatin1String("3");
    if (failed)
        Controls::setTextLook(OStatus, kFailedColour, 9, true);
    else
        OStatus->setStyleSheet(QString());
    OStatus->setCursor(failed ? Qt::PointingHandCursor : Qt::ArrowCursor);
    OStatus->setToolTip(failed ? QStringLiteral("点击查看失败原因") : QString());
    FStatus->setText(OrderCodes::fundStatus(field(reply, "fstatus")));
    Source->setText(OrderCodes::source(field(reply, "source")));
}

bool FormDetail::sendChange(const QString &path, const QString &key, const QString &value)
{
    QPointer<FormDetail> alive(this);
    // Every change carries the order id as shown, Tag, and one key=value pair with the value
    // UrlEncode'd, such as "&seprice=12.5".
    const QString reply = HttpGet(m_context.api.sessionUrl(path) + QLatin1String("&orderid=")
                                  + UrlEncode(OrderId->text()) + QLatin1String("&history=") + Tag
                                  + QLatin1Char('&') + key + QLatin1Char('=') + UrlEncode(value));
    if (!alive)
        return false;
    // Only the literal status 0 counts as success; otherwise the service's msg is shown, or
    // kNoAnswer when the reply has none, such as an empty reply.
    if (reply.contains(QLatin1String("<status>0</status>")))
        return true;
    MessageBox::failure(this, TagValue(reply, QStringLiteral("msg")).value_or(kNoAnswer));
    return false;
}

void FormDetail::changeSellPrice()
{
    // A price equal to the loaded one is not sent; a taken change disables the box, so the window
    // allows at most one accepted price change.
    if (Seprice->text() == m_receivedSeprice)
        return;
    // sendChange may show a message box, and the window can close meanwhile; alive guards the line
    // after it.
    QPointer<FormDetail> alive(this);
    const bool taken = sendChange(QStringLiteral("/api/order/seprice.asp"), QStringLiteral("seprice"), Seprice->text());
    if (alive && taken)
        Seprice->setEnabled(false);
}

void FormDetail::changeRemark()
{
    if (Remark->text() == m_receivedRemark)
        return;
    QPointer<FormDetail> alive(this);
    const bool taken =
        sendChange(QStringLiteral("/api/order/remark.asp"), QStringLiteral("remark"), Remark->text().trimmed());
    if (alive && taken)
        Remark->setEnabled(false);
}

void FormDetail::showFailureReason()
{
    // Only a label showing OrderCodes::FailedText opens the balloon; a click on any other status
    // does nothing.
    if (OStatus->text() != OrderCodes::FailedText)
        return;
    if (m_failReason.isEmpty())
        m_failReason = UnknownReason;
    // The balloon's point is the label's bottom-left corner in screen coordinates.
    m_balloon->showAt(OStatus->mapToGlobal(QPoint(0, OStatus->height())), kFailureTitle, m_failReason);
}

void FormDetail::mouseMoveEvent(QMouseEvent *event)
{
    QDialog::mouseMoveEvent(event);
    // Each move the window itself receives hides the balloon, after the base handling.
    m_balloon->hide();
}
