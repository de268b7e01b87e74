// The order search against the reference service: the search frame with its
// number box and day, the date picker with its month grid and the days that
// have orders, the two-month rule, the search through the list load and the
// web order page.

#include "ServiceFixture.h"

#include "account/SessionLogin.h"
#include "core/Clock.h"
#include "orders/FormCalendar.h"
#include "orders/OrderDates.h"
#include "orders/OrderList.h"
#include "orders/OrderListModel.h"
#include "orders/OrderSearch.h"
#include "ui/ClickableLabel.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// Where the tests look for sent requests: recent days go to the list path, days three or more back
// to the history path (see searchLoadsTheList_data), and the picker's per-day counts to the count
// path.
const QString kListPath = QStringLiteral("/api/order/list.asp");
const QString kHistoryPath = QStringLiteral("/api/order/listhis.asp");
const QString kCountPath = QStringLiteral("/api/order/listcount.asp");

// Matches a substring of the label's own style sheet only, so colour set any other way is not
// seen.
bool isRed(const QLabel *label)
{
    return label->styleSheet().contains(QLatin1String("color: #ff0000"));
}

// isVisibleTo the picker counts a label even while the picker itself is not on screen. February
// 2024 gives 29.
int visibleDays(const FormCalendar &picker)
{
    int days = 0;
    for (const ClickableLabel *label : picker.lblnumber)
        days += label->isVisibleTo(&picker) ? 1 : 0;
    return days;
}

void chooseMonth(FormCalendar &picker, int year, int month)
{
    // Years are found by item data, not by row. Months are zero-based rows, so month 2 selects row
    // 1.
    picker.cboyear->setCurrentIndex(picker.cboyear->findData(year));
    picker.cbomonth->setCurrentIndex(month - 1);
}

} // namespace

class TestOrderSearch : public QObject
{
    Q_OBJECT

private slots:
    // With scripted boxes, warnings land in MessageBox::records, which dayFromThePicker reads.
    void initTestCase() { MessageBox::setScripted(true); }
    void init();
    void cleanup();

    void frameOpensAndCloses();
    void numberBoxDropsBreaksAndBlanks_data();
    void numberBoxDropsBreaksAndBlanks();
    void searchLoadsTheList_data();
    void searchLoadsTheList();
    void pickerShowsMonthsWithTheirOrders();
    void pickerOffersYearsThroughTheCurrentOne();
    void dayFromThePicker_data();
    void dayFromThePicker();
    void webOrderPage();

private:
    FormMain &loggedIn(Client &client);
    // Clicks the day box and, while the picker is open, does what the agent does there.
    void usePicker(FormMain &main, const std::function<void(FormCalendar &)> &action);

    std::unique_ptr<ServiceProcess> m_service;
};

// Every test runs against a fresh service and an empty record of message boxes.
void TestOrderSearch::init()
{
    MessageBox::clearRecords();
    m_service = std::make_unique<ServiceProcess>();
    QVERIFY(m_service->start());
    m_service->admin(QStringLiteral("notices?today=0"));
}

void TestOrderSearch::cleanup()
{
    stopService(m_service);
    // Undoes the fixed times that pickerOffersYearsThroughTheCurrentOne and dayFromThePicker set,
    // so they do not reach later tests.
    Clock::setNow(QDateTime());
}

FormMain &TestOrderSearch::loggedIn(Client &client)
{
    return client.openLoggedIn();
}

// The click on the day box only returns once the picker has closed, so the picker is driven from a
// timer polling every 10 ms inside that click. The timer's owner is on this stack frame, so if the
// picker never shows, polling ends when the function returns and the first check fails.
void TestOrderSearch::usePicker(FormMain &main, const std::function<void(FormCalendar &)> &action)
{
    // The picker asks for its month before it shows: act once it is up.
    bool used = false;
    QTimer waitForPicker;
    waitForPicker.setInterval(10);
    connect(&waitForPicker, &QTimer::timeout, &main, [&] {
        auto *picker = qobject_cast<FormCalendar *>(openForm(QStringLiteral("FormCalendar")));
        // The picker can exist before it is shown while its month's counts load; ticks until then
        // do nothing.
        if (!picker || !picker->isVisible())
            return;
        // Stopped before the action so that an event loop inside the action, such as the one a
        // warning runs, cannot call it a second time.
        waitForPicker.stop();
        used = true;
        action(*picker);
    });
    waitForPicker.start();
    QTest::mouseClick(main.orderSearch()->CheckDate, Qt::LeftButton);
    // A true flag means the picker was up during the click.
    QVERIFY(used);
    // The action must close the picker, either by picking a day or with the close image, or this
    // fails.
    QVERIFY(!openForm(QStringLiteral("FormCalendar")));
}

void TestOrderSearch::frameOpensAndCloses()
{
    Client client(*m_service);
    FormMain &main = loggedIn(client);
    OrderSearch &search = *main.orderSearch();
    QVERIFY(main.FrameSearch->isHidden());

    // Icon1 toggles the frame: this click opens it, the second click closes it.
    QTest::mouseClick(main.Icon1, Qt::LeftButton);
    QVERIFY(!main.FrameSearch->isHidden());
    // Right above the tool bar, as wide as the order list and aligned with it.
    QCOMPARE(main.FrameSearch->x(), main.FrameList->x());
    QCOMPARE(main.FrameSearch->width(), main.FrameList->width());
    // QRect::bottom is one pixel above the frame's lower edge, hence the +1. The gap is given in
    // twips and converted with twips().
    QCOMPARE(main.FrameSearch->geometry().bottom() + 1, main.Icon1->y() - twips(FormMain::PopupGapTwips));
    // The widget name doubles as the failure message.
    for (const char *name : {"Label15", "CheckAccount", "Label17", "CheckDate", "CheckButton", "Label16", "WebOrder"})
        QVERIFY2(main.FrameSearch->findChild<QWidget *>(QLatin1String(name)), name);
    QCOMPARE(search.CheckButton->text(), QStringLiteral("查"));
    QCOMPARE(search.Label16->text(), QStringLiteral("更详细的订单信息请至WEB版查询"));

    search.CheckAccount->setText(QStringLiteral("13912345678"));
    search.CheckDate->setText(Clock::today().toString(Qt::ISODate));
    // Closing clears both boxes and must not search, so the service records no request.
    QTest::mouseClick(main.Icon1, Qt::LeftButton);
    QVERIFY(main.FrameSearch->isHidden());
    QVERIFY(search.CheckAccount->text().isEmpty());
    QVERIFY(search.CheckDate->text().isEmpty());
    QVERIFY(m_service->requests().isEmpty());
}

void TestOrderSearch::numberBoxDropsBreaksAndBlanks_data()
{
    // Spaces and line breaks anywhere are dropped. Outer blanks are trimmed. Every other
    // character, such as '@' and '$', is kept.
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");

    QTest::newRow("blanks") << "139 1234 5678" << "13912345678";
    QTest::newRow("line breaks") << "139\r\n1234\n5678\r" << "13912345678";
    QTest::newRow("game account") << " wow@example.com$player01 \n" << "wow@example.com$player01";
}

void TestOrderSearch::numberBoxDropsBreaksAndBlanks()
{
    QFETCH(QString, pasted);
    QFETCH(QString, kept);

    Client client(*m_service);
    FormMain &main = loggedIn(client);
    QLineEdit *box = main.orderSearch()->CheckAccount;
    box->setText(pasted);
    QCOMPARE(box->text(), kept);
    box->clear();
    // Typed keys are filtered as well, not only text set in one go.
    QTest::keyClicks(box, QStringLiteral("139 12"));
    QCOMPARE(box->text(), QStringLiteral("13912"));
}

void TestOrderSearch::searchLoadsTheList_data()
{
    QTest::addColumn<int>("daysBack"); // -1: no day
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("sentNumber");

    // Without a day the request still carries a range, yesterday through today (see the check
    // below).
    QTest::newRow("no day, all numbers") << -1 << "" << kListPath << "";
    QTest::newRow("today, one number") << 0 << "13912345678" << kListPath << "13912345678";
    QTest::newRow("two days back") << 2 << "" << kListPath << "";
    // Two days back still uses the list path. Three days back switches to the history path.
    QTest::newRow("three days back, from the history store") << 3 << "" << kHistoryPath << "";
    // '$' reaches the body as %24 while '@' stays as it is.
    QTest::newRow("account that needs encoding") << 1 << "wow@example.com$player01" << kListPath
                                                 << "wow@example.com%24player01";
}

void TestOrderSearch::searchLoadsTheList()
{
    QFETCH(int, daysBack);
    QFETCH(QString, number);
    QFETCH(QString, path);
    QFETCH(QString, sentNumber);

    Client client(*m_service);
    FormMain &main = loggedIn(client);
    OrderSearch &search = *main.orderSearch();
    QTest::mouseClick(main.Icon1, Qt::LeftButton);
    // The real date is used here, since cleanup left no fixed time for these rows.
    const QDate today = QDate::currentDate();
    const QString day = daysBack < 0 ? QString() : OrderDates::dayText(today.addDays(-daysBack));
    search.CheckAccount->setText(number);
    search.CheckDate->setText(day);

    QTest::mouseClick(search.CheckButton, Qt::LeftButton);
    // A search closes the frame.
    QVERIFY(main.FrameSearch->isHidden());
    const QList<SentRequest> sent = sentTo(*m_service, path);
    QCOMPARE(sent.size(), 1);
    // Example: with no day on 2026-12-13, the body carries starttime=2026-12-12+00%3A00%3A00 and
    // endtime=2026-12-13+23%3A59%3A59, with the space as '+' and each colon as %3A. A chosen day
    // is both start and end.
    const QString first = day.isEmpty() ? OrderDates::dayText(today.addDays(-1)) : day;
    const QString last = day.isEmpty() ? OrderDates::dayText(today) : day;
    // The whole body is compared, so the order of the fields and the page size of 2000 are part of
    // the check.
    QCOMPARE(QString::fromLatin1(sent[0].body),
             QLatin1String("userid=") + client.session().SessionUserId + QLatin1String("&token=")
                 + loggedSecret(client.session().SessionToken) + QLatin1String("&pagesize=2000&account=") + sentNumber
                 + QLatin1String("&starttime=") + first + QLatin1String("+00%3A00%3A00&endtime=") + last
                 + QLatin1String("+23%3A59%3A59"));

    // The list holds what the service found: every row of the number searched for.
    const OrderListModel &rows = *main.orderList()->model();
    QVERIFY(rows.rowCount() > 0);
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (!number.isEmpty())
            QCOMPARE(rows.cell(row, OrderListModel::Account), number);
        if (!day.isEmpty())
            QCOMPARE(rows.cell(row, OrderListModel::Time).left(5), QDate::fromString(day, Qt::ISODate).toString("MM/dd"));
    }
}

void TestOrderSearch::pickerShowsMonthsWithTheirOrders()
{
    Client client(*m_service);
    FormMain &main = loggedIn(client);
    const QDate today = QDate::currentDate();
    // A QPointer, because picking a day deletes the picker; the last check relies on it turning
    // null.
    QPointer<FormCalendar> picker = new FormCalendar(client.folder.context, &main);
    picker->show();
    QCOMPARE(picker->windowTitle(), QStringLiteral("日期设置"));

    // Opened on today, which has the border.
    QCOMPARE(picker->cboyear->currentText(), QString::number(today.year()));
    QCOMPARE(picker->cbomonth->currentText(), picker->cbomonth->itemText(today.month() - 1));
    QCOMPARE(picker->SelectedDay, today.day());
    // Only today's label carries the box frame.
    for (int day = 1; day <= 31; ++day)
        QCOMPARE(picker->lblnumber[day - 1]->frameShape() == QFrame::Box, day == today.day());
    // The counts arrive later, so this waits for the request. The month is sent without padding,
    // e.g. 2024-2.
    QTRY_COMPARE(sentTo(*m_service, kCountPath).size(), 1);
    QList<SentRequest> sent = sentTo(*m_service, kCountPath);
    QCOMPARE(sent[0].query, QStringLiteral("userid=%1&token=%2&showmonth=%3-%4")
                                .arg(client.session().SessionUserId, loggedSecret(client.session().SessionToken))
                                .arg(today.year())
                                .arg(today.month()));

    // The demo account has three orders today and four yesterday.
    ClickableLabel *todayLabel = picker->lblnumber[today.day() - 1];
    QTRY_VERIFY(isRed(todayLabel));
    QCOMPARE(todayLabel->toolTip(), QStringLiteral("3笔"));
    // On the first of the month yesterday belongs to the previous month, so it is skipped.
    if (today.day() > 1)
        QCOMPARE(picker->lblnumber[today.day() - 2]->toolTip(), QStringLiteral("4笔"));

    // Seven to a row by day number: 8 stands under 1, 7 at the end of the first row.
    QCOMPARE(picker->lblnumber[7]->x(), picker->lblnumber[0]->x());
    QVERIFY(picker->lblnumber[7]->y() > picker->lblnumber[0]->y());
    QCOMPARE(picker->lblnumber[6]->y(), picker->lblnumber[0]->y());
    QVERIFY(picker->lblnumber[6]->x() > picker->lblnumber[5]->x());
    QCOMPARE(picker->lblnumber[28]->x(), picker->lblnumber[0]->x());

    // Another month: loaded, its days shown, no day marked from before, the picker stays open.
    m_service->clearRequests();
    chooseMonth(*picker, 2024, 2);
    QVERIFY(picker && picker->isVisible());
    // 2024 is a leap year, so February has 29 days. 2023 gives 28, and April 30.
    QCOMPARE(visibleDays(*picker), 29);
    sent = sentTo(*m_service, kCountPath);
    QVERIFY(!sent.isEmpty());
    QVERIFY(sent.last().query.endsWith(QLatin1String("&showmonth=2024-2")));
    // No red mark or count tooltip is carried over from the month shown before.
    for (const ClickableLabel *label : picker->lblnumber) {
        QVERIFY(!isRed(label));
        QVERIFY(label->toolTip().isEmpty());
    }
    // The selected day must fall within the new month's length and keep the box frame.
    QVERIFY(picker->SelectedDay <= 29);
    QCOMPARE(picker->lblnumber[picker->SelectedDay - 1]->frameShape(), QFrame::Box);

    chooseMonth(*picker, 2023, 2);
    QCOMPARE(visibleDays(*picker), 28);
    QVERIFY(!picker->lblnumber[28]->isVisibleTo(picker));
    chooseMonth(*picker, 2023, 4);
    QCOMPARE(visibleDays(*picker), 30);

    // Back in this month the days with orders are red again.
    chooseMonth(*picker, today.year(), today.month());
    QCOMPARE(picker->lblnumber[today.day() - 1]->toolTip(), QStringLiteral("3笔"));

    // A day picks the date and closes the picker.
    chooseMonth(*picker, 2024, 2);
    QString picked;
    connect(picker, &FormCalendar::dayPicked, this, [&](const QString &day) { picked = day; });
    QTest::mouseClick(picker->lblnumber[28], Qt::LeftButton);
    QCOMPARE(picked, QStringLiteral("2024-02-29"));
    QCOMPARE(picker->SelectedDay, 29);
    QCOMPARE(picker->lblnumber[28]->frameShape(), QFrame::Box);
    // Runs the deferred deletion so that a null QPointer proves the picker was deleted and not
    // only hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!picker);
}

void TestOrderSearch::pickerOffersYearsThroughTheCurrentOne()
{
    // With the clock at 2031-03-09 the years run from 2013 to 2031, which is 19 entries, and the
    // picker opens on March 9.
    Clock::setNow(QDateTime(QDate(2031, 3, 9), QTime(10, 0)));
    Client client(*m_service);
    FormMain &main = loggedIn(client);
    auto *picker = new FormCalendar(client.folder.context, &main);
    QCOMPARE(picker->cboyear->count(), 19);
    QCOMPARE(picker->cboyear->itemText(0), QStringLiteral("2013"));
    QCOMPARE(picker->cboyear->currentText(), QStringLiteral("2031"));
    QCOMPARE(picker->cbomonth->count(), 12);
    QCOMPARE(picker->cbomonth->currentText(), QStringLiteral("三月"));
    QCOMPARE(picker->cbomonth->itemText(11), QStringLiteral("十二月"));
    QCOMPARE(picker->SelectedDay, 9);
    picker->close();
}

void TestOrderSearch::dayFromThePicker_data()
{
    QTest::addColumn<QString>("before");
    // The close image is used when the date is invalid. Days in the rows are judged against the
    // fixed 2026-12-13.
    QTest::addColumn<QDate>("pick"); // invalid: the close image
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("warned");

    QTest::newRow("a day of this month") << "" << QDate(2026, 12, 3) << "2026-12-03" << false;
    QTest::newRow("first day two months back") << "" << QDate(2026, 10, 1) << "2026-10-01" << false;
    // September is more than two months back, so the box gets today with a warning, replacing what
    // it held before. October 1 is still allowed, and a future day falls back to today silently.
    QTest::newRow("three months back") << "2026-12-01" << QDate(2026, 9, 13) << "2026-12-13" << true;
    QTest::newRow("a day after today") << "" << QDate(2026, 12, 20) << "2026-12-13" << false;
    // Closing leaves a filled box untouched and fills an empty one with today.
    QTest::newRow("closed on an empty box") << "" << QDate() << "2026-12-13" << false;
    QTest::newRow("closed on a day") << "2026-11-02" << QDate() << "2026-11-02" << false;
}

void TestOrderSearch::dayFromThePicker()
{
    QFETCH(QString, before);
    QFETCH(QDate, pick);
    QFETCH(QString, after);
    QFETCH(bool, warned);

    Clock::setNow(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    Client client(*m_service);
    FormMain &main = loggedIn(client);
    // The window is shown so that global positions are real and the picker can be placed against
    // the list.
    main.show();
    QTest::mouseClick(main.Icon1, Qt::LeftButton);
    OrderSearch &search = *main.orderSearch();
    search.CheckDate->setText(before);

    usePicker(main, [&](FormCalendar &picker) {
        // Over the lower right corner of the order list.
        const QPoint corner = main.FrameList->mapToGlobal(QPoint(main.FrameList->width(), main.FrameList->height()));
        // QRect::bottomRight lies one pixel inside the frame, hence the +1 on both axes.
        QCOMPARE(picker.frameGeometry().bottomRight() + QPoint(1, 1), corner);
        if (!pick.isValid()) {
            QTest::mouseClick(picker.CalClose, Qt::LeftButton);
            return;
        }
        chooseMonth(picker, pick.year(), pick.month());
        QTest::mouseClick(picker.lblnumber[pick.day() - 1], Qt::LeftButton);
    });
    QCOMPARE(search.CheckDate->text(), after);
    // Only the over-two-months case raises a message box, and only one.
    QCOMPARE(MessageBox::records().size(), warned ? 1 : 0);
    if (warned) {
        const MessageBox::Record warning = MessageBox::records().first();
        QCOMPARE(warning.icon, MessageBox::Warning);
        QCOMPARE(warning.title, QStringLiteral("警告"));
        QCOMPARE(warning.text, QStringLiteral("只支持查询近两个月内的订单!"));
    }
    // Picking a day, even with a warning, leaves the search frame open.
    QVERIFY(!main.FrameSearch->isHidden());
}

void TestOrderSearch::webOrderPage()
{
    Client client(*m_service);
    FormMain &main = loggedIn(client);
    QTest::mouseClick(main.Icon1, Qt::LeftButton);
    // The web link closes the frame and hands exactly one URL, the quick-login address for the
    // order page, to the shell.
    QTest::mouseClick(main.orderSearch()->WebOrder, Qt::LeftButton);
    QVERIFY(main.FrameSearch->isHidden());
    QCOMPARE(client.folder.shell().opened,
             QStringList{client.folder.context.api.WebQuickLoginUrl(QStringLiteral("/page/order/"))});
    QVERIFY(client.folder.shell().opened.first().endsWith(QLatin1String("&url=/page/order/")));
}

QTEST_MAIN(TestOrderSearch)
#include "test_ordersearch.moc"
