/*
 * Builds the frameless date picker and keeps its day grid in step with the chosen year and month.
 * The constructor selects today and leaves the first loadMonth to the event loop. Each change of a
 * box runs it again. loadMonth resets every day's look, hides the days past the month's end and
 * clamps the selected day. It then fetches the counts and turns the days with orders red.
 * m_loadsStarted and a QPointer drop answers that come too late. pickDay emits the date and
 * accepts.
 */
#include "orders/FormCalendar.h"

#include "core/AppContext.h"
#include "core/Clock.h"
#include "net/Http.h"
#include "orders/OrderDates.h"
#include "ui/ClickableLabel.h"
#include "ui/Controls.h"

#include <QComboBox>
#include <QIcon>
#include <QPointer>
#include <QTimer>

namespace {
constexpr int kWidth = 3000;
constexpr int kHeight = 2600;
constexpr int kGridLeft = 90;
constexpr int kGridTop = 500;
constexpr int kCellWidth = 390;
constexpr int kCellHeight = 380;
const QColor kDayColour(0, 0, 0);
const QColor kOrdersColour(255, 0, 0);
const char *const kMonths[] = {"一月", "二月", "三月", "四月", "五月", "六月",
                               "七月", "八月", "九月", "十月", "十一月", "十二月"};
} // namespace

FormCalendar::FormCalendar(AppContext &context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_context(context)
{
    Controls::setUpForm(this, QStringLiteral("FormCalendar"), QStringLiteral("日期设置"), kWidth, kHeight);
    buildControls();

    const QDate today = Clock::today();
    // The year list reaches the current year, so today's year is found; the month index starts at
    // zero.
    cboyear->setCurrentIndex(cboyear->findData(today.year()));
    cbomonth->setCurrentIndex(today.month() - 1);
    SelectedDay = today.day();
    markSelected(SelectedDay);
    // The month is asked for once the picker is up, so it shows at once and
    // nothing waits on the service while the picker is being built.
    QTimer::singleShot(0, this, &FormCalendar::loadMonth);
    connect(cboyear, &QComboBox::currentIndexChanged, this, &FormCalendar::loadMonth);
    connect(cbomonth, &QComboBox::currentIndexChanged, this, &FormCalendar::loadMonth);
}

void FormCalendar::buildControls()
{
    cboyear = new QComboBox(this);
    Controls::place(cboyear, QStringLiteral("cboyear"), {kGridLeft, 90, 1100, 320});
    cboyear->setAccessibleName(QStringLiteral("年份"));
    for (const int year : CalendarMonth::years(Clock::today().year()))
        cboyear->addItem(QString::number(year), year);

    cbomonth = new QComboBox(this);
    Controls::place(cbomonth, QStringLiteral("cbomonth"), {1280, 90, 1000, 320});
    cbomonth->setAccessibleName(QStringLiteral("月份"));
    for (const char *month : kMonths)
        cbomonth->addItem(QString::fromUtf8(month));

    for (int i = 0; i < CalendarMonth::Days; ++i) {
        const int day = i + 1;
        // Day i+1 goes to column i % 7 and row i / 7: day 10 (i = 9) has left 90 + 2*390 = 870 and
        // top 500 + 380 = 880, with 30 units left between cells.
        const QRect cell(kGridLeft + (i % CalendarMonth::Columns) * kCellWidth,
                         kGridTop + (i / CalendarMonth::Columns) * kCellHeight, kCellWidth - 30, kCellHeight - 30);
        lblnumber[i] = Controls::link(this, QStringLiteral("lblnumber_%1").arg(i), QString::number(day), cell);
        lblnumber[i]->setAlignment(Qt::AlignCenter);
        lblnumber[i]->setCursor(Qt::PointingHandCursor);
        connect(lblnumber[i], &ClickableLabel::clicked, this, [this, day] { pickDay(day); });
        showDay(day, false, QString());
    }

    CalClose = Controls::link(this, QStringLiteral("CalClose"), QString(), {kWidth - 330, 90, 240, 240});
    CalClose->setPixmap(QIcon(QStringLiteral(":/pictures/kf-close.svg")).pixmap(CalClose->size()));
    CalClose->setCursor(Qt::PointingHandCursor);
    CalClose->setToolTip(QStringLiteral("关闭"));
    CalClose->setAccessibleName(QStringLiteral("关闭"));
    connect(CalClose, &ClickableLabel::clicked, this, &QDialog::reject);
}

int FormCalendar::year() const
{
    // The item data holds the year as an int, set by addItem; a box with no selection gives 0.
    return cboyear->currentIndex() < 0 ? 0 : cboyear->currentData().toInt();
}

int FormCalendar::month() const
{
    return cbomonth->currentIndex() + 1;
}

void FormCalendar::loadMonth()
{
    // If another load starts while this one waits for the service, the counter moves on and this
    // call drops its answer.
    const quint64 load = ++m_loadsStarted;
    for (int day = 1; day <= CalendarMonth::Days; ++day)
        showDay(day, false, QString());
    // month() is 0 only when the month box has no selection.
    if (year() == 0 || month() == 0)
        return;

    const int shownYear = year();
    const int shownMonth = month();
    const int days = CalendarMonth::daysIn(shownYear, shownMonth);
    for (int day = 1; day <= CalendarMonth::Days; ++day)
        lblnumber[day - 1]->setVisible(day <= days);
    // Going from 31 January to February 2024 gives days = 29, so the selection moves to 29.
    SelectedDay = qMin(SelectedDay, days);
    markSelected(SelectedDay);

    QPointer<FormCalendar> alive(this);
    // The year comes from the box text, as in "showmonth=2024-2", with no leading zero on the
    // month.
    const QString reply = HttpGet(m_context.api.sessionUrl(QStringLiteral("/api/order/listcount.asp"))
                                  + QLatin1String("&showmonth=") + cboyear->currentText() + QLatin1Char('-')
                                  + QString::number(shownMonth));
    // Closed meanwhile, or the agent has chosen another month.
    if (!alive || load != m_loadsStarted)
        return;
    const QMap<int, int> counts = CalendarMonth::dayCounts(reply);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        showDay(it.key(), true, CalendarMonth::countTip(it.value()));
}

void FormCalendar::pickDay(int day)
{
    markSelected(day);
    SelectedDay = day;
    const QDate date(year(), month(), day);
    // For a day the month lacks, such as 31 in April, nothing is emitted and SelectedDay steps
    // back to 30.
    if (!date.isValid()) {
        SelectedDay = qMax(1, day - 1);
        return;
    }
    emit dayPicked(OrderDates::dayText(date));
    accept();
}

void FormCalendar::showDay(int day, bool hasOrders, const QString &toolTip)
{
    ClickableLabel *label = lblnumber[day - 1];
    label->setToolTip(toolTip);
    label->setAccessibleDescription(toolTip);
    // The same text serves as the accessible description; an empty one clears the count.
    Controls::setTextLook(label, hasOrders ? kOrdersColour : kDayColour);
}

void FormCalendar::markSelected(int day)
{
    for (int i = 0; i < CalendarMonth::Days; ++i)
        lblnumber[i]->setFrameShape(i == day - 1 ? QFrame::Box : QFrame::NoFrame);
}
