// Leave-work and the click that caused it: a field whose leaving waits for
// the service is left by a click (or keys) whose release arrives during the
// wait, as it does when the agent clicks at once. The click acts once, after
// the work, on the control it was meant for; after a message box it does not.

#include "CannedHttpServer.h"
#include "ServiceFixture.h"

#include "hosting/FormOffline.h"
#include "recharge/FormConFirm.h"
#include "net/GbkCodec.h"
#include "recharge/FlowFrame.h"
#include "recharge/NumberField.h"
#include "recharge/PhoneCreditFrame.h"
#include "recharge/RechargePanel.h"
#include "ui/ClickableLabel.h"
#include "ui/MessageBox.h"
#include "upgrade/FormLevelUp.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QWindow>

namespace {

// The demo world's coupons: one to use, one already used.
const QString ValidCoupon = QStringLiteral("TOVALU2024SPRING");
const QString UsedCoupon = QStringLiteral("TOVALU2023WINTER");

QPoint centreInWindow(QWidget *control)
{
    return control->mapTo(control->window(), control->rect().center());
}

// Presses the left button on control through its window, as the window
// system delivers it; the release comes while the press's work waits (the
// first thing the nested loop handles), and then whileWaiting runs.
void clickDuringWork(QWidget *control, const std::function<void()> &whileWaiting = {})
{
    QWindow *window = control->window()->windowHandle();
    const QPoint at = centreInWindow(control);
    QTimer::singleShot(0, [window, at, whileWaiting] {
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        if (whileWaiting)
            whileWaiting();
    });
    QTest::mousePress(window, Qt::LeftButton, {}, at);
}

// Shows the window and makes it the active one (the main window's login may
// have asked for the activation too).
bool activate(QWidget *window)
{
    window->show();
    for (int i = 0; i < 50 && QApplication::activeWindow() != window; ++i) {
        window->activateWindow();
        QTest::qWait(20);
    }
    return QApplication::activeWindow() == window;
}

// Closes each 充值确认 that opens while it lives, keeping what the first showed.
class ConfirmationWatch
{
public:
    ConfirmationWatch()
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<FormConFirm *>(openForm(QStringLiteral("FormConFirm")));
            if (!dialog)
                return;
            if (opened++ == 0)
                account = dialog->LabelAccount->text();
            dialog->reject();
        });
        m_poll.start(20);
    }

    int opened = 0;
    QString account;

private:
    QTimer m_poll;
};

QStringList messages()
{
    QStringList texts;
    for (const MessageBox::Record &record : MessageBox::records())
        texts << record.text;
    return texts;
}

} // namespace

class TestLeaveWork : public QObject
{
    Q_OBJECT

public:
    enum class Field { Mobile, FlowAccount, Coupon, ShopBox };
    Q_ENUM(Field)

private slots:
    void initTestCase() { MessageBox::setScripted(true); }
    void init()
    {
        MessageBox::clearRecords();
        m_service = std::make_unique<ServiceProcess>();
        QVERIFY(m_service->start());
    }
    void cleanup() { stopService(m_service); }

    void clickActsOnceAfterTheWork_data();
    void clickActsOnceAfterTheWork();
    void keysTypedDuringTheWorkActAfterIt();
    void secondPressDuringTheWorkOpensNoSecondConfirmation_data();
    void secondPressDuringTheWorkOpensNoSecondConfirmation();
    void aMessageBoxDropsTheClick();

private:
    void slowDown(const char *path)
    {
        m_service->admin(QStringLiteral("faults?path=%1&kind=slow&delay_ms=500").arg(QLatin1String(path)));
    }
    RechargePanel &mainWindow(Client &client)
    {
        FormMain &main = client.openLoggedIn();
        if (!activate(&main))
            qWarning("main window not active");
        return main.recharge();
    }
    FormLevelUp &upgradeWindow(Client &client, const QString &coupon)
    {
        FormMain &main = client.openLoggedIn();
        auto *window = new FormLevelUp(client.folder.context, &main);
        window->load();
        if (!activate(window))
            qWarning("upgrade window not active");
        window->CouPon->setFocus(Qt::MouseFocusReason);
        window->CouPon->insert(coupon);
        MessageBox::clearRecords();
        return *window;
    }

    std::unique_ptr<ServiceProcess> m_service;
};

void TestLeaveWork::clickActsOnceAfterTheWork_data()
{
    QTest::addColumn<Field>("field");
    QTest::newRow("充值号码 then 立即充值") << Field::Mobile;
    QTest::newRow("流量 手机号码 then 立即充值") << Field::FlowAccount;
    QTest::newRow("升级折扣券 then 立即升级") << Field::Coupon;
    QTest::newRow("托管店铺 then 追加/更换店铺") << Field::ShopBox;
}

void TestLeaveWork::clickActsOnceAfterTheWork()
{
    QFETCH(Field, field);
    Client client(*m_service);
    ConfirmationWatch confirmation;
    switch (field) {
    case Field::Mobile: {
        PhoneCreditFrame &phone = *mainWindow(client).phone;
        phone.Mobile->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(phone.Mobile, QStringLiteral("13912345678"));
        slowDown("/api/item/mbdetail.asp");
        clickDuringWork(phone.CommandMb);
        QCOMPARE(phone.Attribution->text(), QStringLiteral("上海移动")); // looked up first
        QTRY_COMPARE(confirmation.opened, 1);
        QCOMPARE(confirmation.account, QStringLiteral("139-1234-5678"));
        QCOMPARE(sentTo(*m_service, QStringLiteral("/api/item/mbdetail.asp")).size(), 1);
        break;
    }
    case Field::FlowAccount: {
        RechargePanel &panel = mainWindow(client);
        panel.TabStrip1->setCurrentIndex(3);
        FlowFrame &flow = *panel.flow.build();
        flow.FlowAccount->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(flow.FlowAccount, QStringLiteral("13012345678"));
        slowDown("/api/item/mbdetail.asp");
        clickDuringWork(flow.CommandFl);
        QTRY_COMPARE(confirmation.opened, 1);
        QCOMPARE(confirmation.account, QStringLiteral("130-1234-5678"));
        break;
    }
    case Field::Coupon: {
        FormLevelUp &window = upgradeWindow(client, ValidCoupon);
        slowDown("/api/soft/actcheck.asp");
        MessageBox::setNextAnswer(MessageBox::No);
        clickDuringWork(window.LevelSubmit);
        QTRY_COMPARE(MessageBox::records().size(), 1);
        QVERIFY2(messages().first().startsWith(QStringLiteral("您是否想要花费")), qPrintable(messages().first()));
        QCOMPARE(window.ActType->text(), QStringLiteral("七折券")); // checked first
        delete &window;
        break;
    }
    case Field::ShopBox: {
        CannedHttpServer canned;
        canned.serve(QStringLiteral("/api/monitor/third.asp"),
                     "<status>0</status><infolist></infolist><mainkey></mainkey><ostatus>0</ostatus>");
        FormMain &main = client.openLoggedIn();
        client.folder.context.api.setApiHost(canned.host());
        QPointer<FormOffline> form = new FormOffline(client.folder.context, &main);
        QVERIFY(activate(form));
        form->Offlist->setFocus(Qt::MouseFocusReason);
        QVERIFY(form->Offlist->hasFocus());
        canned.setMode(CannedHttpServer::Mode::Hold);
        const int asked = int(canned.requests().size());
        clickDuringWork(form->Command1, [&canned] { QTimer::singleShot(50, [&canned] { canned.release(); }); });
        QCOMPARE(int(canned.requests().size()), asked + 1); // the list was refreshed first
        QTRY_COMPARE(client.folder.shell().opened.size(), 1);
        QVERIFY(client.folder.shell().opened.first().contains(QStringLiteral("jumplink=/umc/bind/?cc=1")));
        delete form.data();
        break;
    }
    }
}

// Tab leaves 充值号码 for 立即充值 and Space presses it while the number is
// still being looked up: the press acts after the lookup.
void TestLeaveWork::keysTypedDuringTheWorkActAfterIt()
{
    Client client(*m_service);
    PhoneCreditFrame &phone = *mainWindow(client).phone;
    QWidget::setTabOrder(phone.Mobile, phone.CommandMb);
    phone.Mobile->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(phone.Mobile, QStringLiteral("13912345678"));
    slowDown("/api/item/mbdetail.asp");
    QWindow *window = phone.window()->windowHandle();
    ConfirmationWatch confirmation;
    QTimer::singleShot(0, [window] { QTest::keyClick(window, Qt::Key_Space); });
    QTest::keyClick(window, Qt::Key_Tab);
    QTRY_COMPARE(confirmation.opened, 1);
    QCOMPARE(confirmation.account, QStringLiteral("139-1234-5678"));
    QVERIFY2(MessageBox::records().isEmpty(), qPrintable(messages().join(u'|')));
}

void TestLeaveWork::secondPressDuringTheWorkOpensNoSecondConfirmation_data()
{
    QTest::addColumn<QList<QEvent::Type>>("behind");
    const auto press = QEvent::MouseButtonPress, release = QEvent::MouseButtonRelease;
    QTest::newRow("two clicks") << QList<QEvent::Type>{press, release};
    QTest::newRow("three clicks") << QList<QEvent::Type>{press, release, press, release};
}

// 立即充值 clicked twice or more while the number is being looked up: the
// first click opens 充值确认; the presses held behind it open no second one
// once it is closed, as with a number already looked up.
void TestLeaveWork::secondPressDuringTheWorkOpensNoSecondConfirmation()
{
    QFETCH(QList<QEvent::Type>, behind);
    Client client(*m_service);
    PhoneCreditFrame &phone = *mainWindow(client).phone;
    phone.Mobile->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(phone.Mobile, QStringLiteral("13912345678"));
    slowDown("/api/item/mbdetail.asp");
    ConfirmationWatch confirmation;
    QWindow *window = phone.window()->windowHandle();
    const QPoint at = centreInWindow(phone.CommandMb);
    clickDuringWork(phone.CommandMb, [window, at, behind] {
        for (const QEvent::Type type : behind) {
            if (type == QEvent::MouseButtonRelease)
                QTest::mouseRelease(window, Qt::LeftButton, {}, at);
            else
                QTest::mousePress(window, Qt::LeftButton, {}, at);
        }
    });
    QTRY_COMPARE(confirmation.opened, 1);
    QTest::qWait(300);
    QCOMPARE(confirmation.opened, 1);
    QVERIFY2(MessageBox::records().isEmpty(), qPrintable(messages().join(u'|')));
}

// A coupon the service refuses: leaving the box shows the refusal, and the
// click on 我再想想 that left it is not carried out. The agent clicks again.
void TestLeaveWork::aMessageBoxDropsTheClick()
{
    Client client(*m_service);
    FormLevelUp &window = upgradeWindow(client, UsedCoupon);
    QPointer<FormLevelUp> alive(&window);
    slowDown("/api/soft/actcheck.asp");
    clickDuringWork(window.LevelKf);
    QTest::qWait(100);
    QCOMPARE(MessageBox::records().size(), 1);
    QCOMPARE(MessageBox::records().first().title, QStringLiteral("警告"));
    QVERIFY(window.LevelKf->hasFocus());

    MessageBox::setNextAnswer(MessageBox::No);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centreInWindow(window.LevelKf));
    QCOMPARE(MessageBox::records().size(), 2);
    QVERIFY(MessageBox::records().last().text.startsWith(QStringLiteral("首次参与Tovalu升级调查问卷")));
    QTRY_VERIFY(!alive || !alive->isVisible());
    delete alive.data();
}

QTEST_MAIN(TestLeaveWork)
#include "test_leave_work.moc"
