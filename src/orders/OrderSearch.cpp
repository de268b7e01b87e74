/*
 * Builds the search frame's controls, shows and hides the frame, and hands a number and a day to
 * the order list's reload. The day box is read-only: an event filter opens the modal date picker
 * on a click or a key, and the day is checked against today before it stays. Searching and the web
 * link both hide the frame first.
 */
#include "orders/OrderSearch.h"

#include "core/AppContext.h"
#include "core/Clock.h"
#include "net/GbkValidator.h"
#include "net/Http.h"
#include "orders/FormCalendar.h"
#include "orders/OrderDates.h"
#include "ui/ClickableLabel.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/NestedLoops.h"
#include "ui/Twips.h"

#include <QEvent>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

OrderSearch::OrderSearch(AppContext &context, QFrame &frame, QWidget &listArea)
    : QObject(&frame)
    , m_context(context)
    , m_frame(frame)
    , m_listArea(listArea)
{
    // Only the height is set here; the width stays what the frame already has.
    m_frame.resize(m_frame.width(), twips(HeightTwips));
    buildControls();
}

void OrderSearch::buildControls()
{
    Label15 = Controls::label(&m_frame, QStringLiteral("Label15"), QStringLiteral("号码:"), {120, 150, 500, 300});
    CheckAccount = new QLineEdit(&m_frame);
    Controls::place(CheckAccount, QStringLiteral("CheckAccount"), {600, 120, 1600, 330});
    CheckAccount->setValidator(new GbkValidator(CheckAccount));
    CheckAccount->setToolTip(QStringLiteral("充值号码,不填则查询全部"));
    CheckAccount->setAccessibleName(QStringLiteral("号码"));
    Label15->setBuddy(CheckAccount);
    // Each edit, typed or pasted, is stripped at once; the setText inside the slot fires
    // textChanged again, which then finds nothing to remove.
    connect(CheckAccount, &QLineEdit::textChanged, this, &OrderSearch::removeBreaksAndBlanks);
    connect(CheckAccount, &QLineEdit::returnPressed, this, &OrderSearch::search);

    Label17 = Controls::label(&m_frame, QStringLiteral("Label17"), QStringLiteral("日期:"), {2300, 150, 500, 300});
    CheckDate = new QLineEdit(&m_frame);
    Controls::place(CheckDate, QStringLiteral("CheckDate"), {2780, 120, 1200, 330});
    // The day comes from the picker only, so the box always holds a day it can search.
    CheckDate->setReadOnly(true);
    CheckDate->setCursor(Qt::PointingHandCursor);
    CheckDate->setToolTip(QStringLiteral("点击选择日期,不选则查询昨天和今天"));
    CheckDate->setAccessibleName(QStringLiteral("日期"));
    CheckDate->installEventFilter(this);
    Label17->setBuddy(CheckDate);

    CheckButton = new QPushButton(QStringLiteral("查"), &m_frame);
    Controls::place(CheckButton, QStringLiteral("CheckButton"), {4050, 105, 480, 360});
    CheckButton->setAccessibleName(CheckButton->text());
    CheckButton->setToolTip(QStringLiteral("查询订单"));
    connect(CheckButton, &QPushButton::clicked, this, &OrderSearch::search);

    Label16 = Controls::label(&m_frame, QStringLiteral("Label16"), QStringLiteral("更详细的订单信息请至WEB版查询"),
                              {120, 540, 3000, 300});
    WebOrder = Controls::link(&m_frame, QStringLiteral("WebOrder"), QString(), {3150, 500, 330, 330});
    // The icon is rendered at the size place() just gave the label, so this has to follow the
    // placement.
    WebOrder->setPixmap(QIcon(QStringLiteral(":/pictures/web.svg")).pixmap(WebOrder->size()));
    WebOrder->setCursor(Qt::PointingHandCursor);
    WebOrder->setToolTip(QStringLiteral("WEB版订单查询"));
    WebOrder->setAccessibleName(WebOrder->toolTip());
    connect(WebOrder, &ClickableLabel::clicked, this, &OrderSearch::openWebOrders);
}

void OrderSearch::toggle()
{
    if (m_frame.isVisible()) {
        m_frame.hide();
        // Hiding empties both boxes, so a frame shown again starts blank.
        CheckAccount->clear();
        CheckDate->clear();
        return;
    }
    m_frame.show();
    m_frame.raise();
}

void OrderSearch::removeBreaksAndBlanks()
{
    // Static, so the pattern is built once. It matches CR, LF and the plain space only; tabs and
    // other blanks stay.
    static const QRegularExpression breaksAndBlanks(QStringLiteral("[\\r\\n ]"));
    QString text = CheckAccount->text();
    if (text.contains(breaksAndBlanks))
        CheckAccount->setText(text.remove(breaksAndBlanks));
}

void OrderSearch::chooseDay()
{
    auto *picker = new FormCalendar(m_context, m_frame.window());
    // The picker's lower right corner is put on the list area's, in screen coordinates: a list
    // area ending at (800, 600) and a 200 by 180 picker put the picker's top left at (600, 420).
    const QPoint corner = m_listArea.mapToGlobal(QPoint(m_listArea.width(), m_listArea.height()));
    picker->move(corner - QPoint(picker->width(), picker->height()));
    // The picked day goes straight into the box while the picker is open; the check below may
    // still rewrite it.
    connect(picker, &FormCalendar::dayPicked, CheckDate, &QLineEdit::setText);

    QPointer<OrderSearch> alive(this);
    // A nested event loop runs until the picker closes, and this object may be deleted meanwhile,
    // hence the guard.
    NestedLoops::exec(picker);
    if (!alive)
        return;
    // The check runs even when nothing was picked, and the box then takes checked.day in place of
    // what the picker wrote.
    const OrderDates::SearchDay checked = OrderDates::checkSearchDay(CheckDate->text(), Clock::today());
    if (checked.tooOld)
        MessageBox::warning(m_frame.window(), TooOldWarning);
    // The warning is modal too, so the object is tested again before the box is written.
    if (alive)
        CheckDate->setText(checked.day);
}

void OrderSearch::search()
{
    // Only the number is URL-encoded; the day goes as the picker and the check left it.
    const QString number = UrlEncode(CheckAccount->text());
    const QString day = CheckDate->text();
    // Unlike toggle, hiding here keeps both boxes' text.
    m_frame.hide();
    m_context.orderList->LoadOrderList(number, day);
}

void OrderSearch::openWebOrders()
{
    m_frame.hide();
    m_context.OpenUrl(m_context.api.WebQuickLoginUrl(QStringLiteral("/page/order/")), m_context.settings.IEForce);
}

bool OrderSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == CheckDate) {
        // A release opens the picker; the press is let through, so the box still takes focus.
        const bool clicked = event->type() == QEvent::MouseButtonRelease;
        const auto *key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent *>(event) : nullptr;
        const bool keyed = key && (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return
                                   || key->key() == Qt::Key_Enter || key->key() == Qt::Key_F4);
        if (clicked || keyed) {
            chooseDay();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
