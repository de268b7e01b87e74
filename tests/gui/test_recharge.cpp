// The recharge frames against the reference service: tabs and catalogue
// requests, the number lookup, prices and their hiding, the amount boxes,
// the batch box, the read-out, and the entry points of the login and the
// order list.

#include "ConfirmationAnswer.h"
#include "ServiceFixture.h"

#include "account/SessionLogin.h"
#include "core/OrderRecord.h"
#include "orders/OrderList.h"
#include "orders/OrderListModel.h"
#include "recharge/AmountBox.h"
#include "recharge/BatchBox.h"
#include "recharge/BatchFrame.h"
#include "recharge/FlowFrame.h"
#include "recharge/GameFrame.h"
#include "recharge/NumberField.h"
#include "recharge/PhoneCreditFrame.h"
#include "recharge/PriceLabel.h"
#include "recharge/QQFrame.h"
#include "recharge/RechargePanel.h"
#include "recharge/VoiceReadout.h"
#include "settings/FormConfig.h"
#include "ui/ClickableLabel.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

// Takes the place of the context's sound player so voiceReadout can compare the exact sequence of
// sources asked for; play only records and produces no audio.
struct RecordingSound final : SoundPlayer
{
    // Every source passed to play, in call order, with repeats kept.
    QStringList played;
    void play(const QString &source) override { played << source; }
};

// Each test slot gets a fresh ServiceProcess from init, which cleanup stops afterwards, so
// requests recorded in one test never show up in another test's queries. The slots ending in _data
// fill the table that QFETCH reads in the slot of the same name, and QtTest runs that slot once
// per row.
class TestRecharge : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first slot, so the scripted mode holds for every test in the run.
    void initTestCase() { MessageBox::setScripted(true); }
    void init();
    // Stops the service that init created for this test.
    void cleanup() { stopService(m_service); }

    void beforeAndAfterLogin();
    void hiddenFramesBuiltWhenFirstShown();
    void tabRequests_data();
    void tabRequests();
    void voucherLayout();
    void phoneLookup_data();
    void phoneLookup();
    void lookupOncePerNumber();
    void dataPackLookup();
    void lookupReplyOfAnEarlierNumber_data();
    void lookupReplyOfAnEarlierNumber();
    void detailOfAnEarlierProduct_data();
    void detailOfAnEarlierProduct();
    void channelChange();
    void hiddenPrices();
    void settingsApplyHidesAndShowsPricesAtOnce();
    void qqAmountAndPrice();
    void lockedAmount();
    void games();
    void gameAccountFilter();
    void numberFieldTyping();
    void batchBox();
    void voiceReadout();
    void reorder_data();
    void reorder();
    void phoneBook();
    void clearNumberFields();
    void submitButtons_data();
    void submitButtons();

private:
    // A logged-in demo account, shown and active, with the reminder silenced.
    RechargePanel &loggedIn(Client &client);
    // Query strings of the requests the service recorded for path, in the order sentTo returns
    // them; empty when none was sent.
    QStringList queries(const QString &path);
    // Gives the field the focus and moves it on to another control.
    static void leave(QWidget *field, QWidget *next);

    // Owned here, and replaced by each call to init.
    std::unique_ptr<ServiceProcess> m_service;
};

// The MessageBox records are cleared before the new service starts, so records from the previous
// test cannot be read by this one. If start fails, QVERIFY fails init and the test slot does not
// run.
void TestRecharge::init()
{
    MessageBox::clearRecords();
    m_service = std::make_unique<ServiceProcess>();
    QVERIFY(m_service->start());
}

// Many tests check hasFocus, and focus only lands in an active window, so the main window is shown
// and activated before the panel is handed out.
RechargePanel &TestRecharge::loggedIn(Client &client)
{
    FormMain &main = client.openLoggedIn();
    main.show();
    main.activateWindow();
    // A timeout only warns; any focus check that depends on activation then fails on its own.
    if (!QTest::qWaitForWindowActive(&main))
        qWarning("main window not active");
    // The panel belongs to the main window held by client, so the reference is valid only while
    // client lives.
    return main.recharge();
}

QStringList TestRecharge::queries(const QString &path)
{
    QStringList list;
    for (const SentRequest &request : sentTo(*m_service, path))
        list << request.query;
    return list;
}

// Focus goes to field first even if it already had it, so moving it to next always gives field a
// focus-out. Every number lookup in these tests starts from that focus-out.
void TestRecharge::leave(QWidget *field, QWidget *next)
{
    field->setFocus(Qt::MouseFocusReason);
    next->setFocus(Qt::MouseFocusReason);
}

// NoSafeInfo is written before open() and no login is made, so the first half sees the panel in
// its logged-out state.
void TestRecharge::beforeAndAfterLogin()
{
    Client client(*m_service);
    client.folder.set(IniKey::NoSafeInfo, QStringLiteral("1"));
    FormMain &main = client.open();
    RechargePanel &panel = main.recharge();

    // Load: the first channel with its controls, amount boxes of five characters.
    QCOMPARE(panel.phone->ComboChannel->currentText(), QStringLiteral("Marbel快充"));
    // On the first channel the switch to the batch frame shows; channelChange shows it hidden on
    // channel 3.
    QVERIFY(!panel.phone->SwitchPL->isHidden());
    QVERIFY(panel.phone->findChild<QWidget *>(QStringLiteral("DisExchange"))->isHidden());
    // Each build() makes an on-demand frame exist, so its controls can be read before any tab is
    // opened. The amount boxes take at most five characters.
    QCOMPARE(panel.qq.build()->QQAmount->lineEdit()->maxLength(), 5);
    QCOMPARE(panel.game.build()->GameAmount->lineEdit()->maxLength(), 5);
    QCOMPARE(panel.qq.build()->QQAmount->currentText(), QStringLiteral("100"));
    QCOMPARE(panel.flow.build()->FlowAmount->count(), 8);
    QCOMPARE(panel.batch.build()->PlAmount->itemText(7), QStringLiteral("100"));

    // Only the first four frames have a NumberField; the batch frame uses PlMobile, so it is not
    // in this list.
    const QList<NumberField *> fields = {panel.phone->Mobile, panel.qq.build()->QQNum, panel.game.build()->GameAccount,
                                         panel.flow.build()->FlowAccount};
    for (NumberField *field : fields) {
        QCOMPARE(field->text(), QStringLiteral("请先登录"));
        QVERIFY(field->styleSheet().contains(QLatin1String("#ff0000")));
    }
    // Only FrameCZ[0..3] are checked as disabled here, while after login all five are checked as
    // enabled.
    for (int i = 0; i < 4; ++i)
        QVERIFY(!panel.FrameCZ[i]->isEnabled());
    // Nothing of the catalogue is fetched before a tab asks for it.
    QCOMPARE(queries(QStringLiteral("/api/item/hotlist.asp")), QStringList());

    // Login returns the string "0" for the demo account and its password hash.
    QCOMPARE(main.login()->Login(QStringLiteral("demo"), DemoPasswordHash), QStringLiteral("0"));
    // Login empties every field and changes its colour from #ff0000 to #000000.
    for (NumberField *field : fields) {
        QCOMPARE(field->text(), QString());
        QVERIFY(field->styleSheet().contains(QLatin1String("#000000")));
    }
    // Emptying FlowAccount is an edit: the data-pack amounts wait for a lookup.
    QCOMPARE(panel.flow.build()->FlowAmount->count(), 0);
    for (int i = 0; i < 5; ++i)
        QVERIFY(panel.FrameCZ[i]->isEnabled());

    // Every button is named by its caption or tool tip.
    for (QAbstractButton *button : main.findChildren<QAbstractButton *>()) {
        if (panel.FrameCZ[0]->isAncestorOf(button) && button->objectName().startsWith(QLatin1String("Dis")))
            continue;
        for (QFrame *frame : panel.FrameCZ) {
            if (frame->isAncestorOf(button))
                QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->objectName()));
        }
    }
    // There is one submit button per frame: phone, QQ, game, data pack and batch.
    for (QPushButton *submit : {panel.phone->CommandMb, panel.qq.build()->CommandQQ, panel.game.build()->GameSubmit,
                                panel.flow.build()->CommandFl, panel.batch.build()->CommandPl}) {
        QCOMPARE(submit->text(), QStringLiteral("立即充值"));
        QCOMPARE(submit->accessibleName(), QStringLiteral("立即充值"));
    }
}

// The frames hidden at start are built when the agent first opens them, and
// then look as if they had been there all along.
void TestRecharge::hiddenFramesBuiltWhenFirstShown()
{
    // Only open() is used, with no login. Waiting for exposure makes isVisible report the real
    // on-screen state.
    Client client(*m_service);
    FormMain &main = client.open();
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    RechargePanel &panel = main.recharge();
    // FrameCZ[1..4] are FrameOnDemand; the static_cast depends on that, and FrameCZ[0] is left out
    // of the loop.
    for (int i = 1; i < 5; ++i)
        QVERIFY(!static_cast<FrameOnDemand *>(panel.FrameCZ[i])->isBuilt());
    // No widget named QQNum exists yet, which shows the QQ frame's children have not been created.
    QVERIFY(!main.findChild<QWidget *>(QStringLiteral("QQNum")));

    panel.TabStrip1->setCurrentIndex(RechargePanel::QQTab);
    QVERIFY(panel.qq.isBuilt());
    auto *number = main.findChild<NumberField *>(QStringLiteral("QQNum"));
    QVERIFY(number);
    QVERIFY(number->isVisible());
    // Although it is built after the window loaded, the frame takes the same logged-out state as
    // the frames built at start: the red text and a disabled field.
    QCOMPARE(number->text(), QStringLiteral("请先登录"));
    QVERIFY(number->styleSheet().contains(QLatin1String("#ff0000")));
    QVERIFY(!number->isEnabled());
    QCOMPARE(main.findChild<AmountBox *>(QStringLiteral("QQAmount"))->lineEdit()->maxLength(), 5);
    QVERIFY(!panel.game.isBuilt());

    // The batch frame, reached from the phone-credit frame after a login, comes up whole too.
    QCOMPARE(main.login()->Login(QStringLiteral("demo"), DemoPasswordHash), QStringLiteral("0"));
    panel.TabStrip1->setCurrentIndex(RechargePanel::PhoneTab);
    QVERIFY(!panel.batch.isBuilt());
    panel.phone->SwitchPL->click();
    QVERIFY(panel.batch.isBuilt());
    QVERIFY(main.findChild<QWidget *>(QStringLiteral("PlMobile"))->isVisible());
}

// Each row gives the tab index, the exact hotlist queries expected and the product selected first
// in that tab.
void TestRecharge::tabRequests_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("lists");
    QTest::addColumn<QString>("firstProduct");
    QTest::newRow("QQ") << 1 << QStringList{QStringLiteral("shoptype=2&qqtype=0")} << QStringLiteral("腾讯Q币直充");
    QTest::newRow("games") << 2 << QStringList{QStringLiteral("shoptype=3&ishot=1")} << QStringLiteral("魔兽世界");
}

// Opening a tab sends one hotlist request, then one gamedetail request for the first product. That
// request carries the session's user id, the token passed through loggedSecret, and the shopid
// stored as the product item's data.
void TestRecharge::tabRequests()
{
    QFETCH(int, tab);
    QFETCH(QStringList, lists);
    QFETCH(QString, firstProduct);
    Client client(*m_service);
    RechargePanel &panel = loggedIn(client);

    panel.TabStrip1->setCurrentIndex(tab);
    // The list must equal a single element, so the tab switch fetched its catalogue exactly once
    // since login.
    QCOMPARE(queries(QStringLiteral("/api/item/hotlist.asp")), lists);
    QComboBox *products = tab == 1 ? panel.qq.build()->ComboPid : panel.game.build()->GameName;
    QCOMPARE(products->currentText(), firstProduct);
    const int shopid = products->currentData().toInt();
    // The first arg fills %1 and %2 with strings, and the second arg fills %3 with the integer
    // shopid.
    QCOMPARE(queries(QStringLiteral("/api/item/gamedetail.asp")),
             QStringList{QStringLiteral("userid=%1&token=%2&shopid=%3")
                             .arg(client.session().SessionUserId, loggedSecret(client.session().SessionToken))
                             .arg(shopid)});
    // Only the chosen tab's frame is visible; the other four are hidden.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(panel.FrameCZ[i]->isVisible(), i == tab);
    // The games list ends with the GameFrame::AllGames entry; the games test shows that choosing
    // it reloads the list.
    if (tab == 2)
        QCOMPARE(products->itemText(products->count() - 1), GameFrame::AllGames);
}

// QQ type 2 adds the area row, which lowers the frame's bottom edge and everything below it by
// twips(300). The frame height goes from 2250 to 2550, CommandQQ from 1800 to 2100 and FrameList
// from 3840 to 4140.
void TestRecharge::voucherLayout()
{
    Client client(*m_service);
    RechargePanel &panel = loggedIn(client);
    FormMain &main = *client.main;
    panel.TabStrip1->setCurrentIndex(1);
    QCOMPARE(main.FrameList->y(), twips(3840));

    panel.qq.build()->ComboType->setCurrentIndex(2);
    // onTypeChanged is called directly because setCurrentIndex does not emit activated; the type
    // list is then fetched again with qqtype=2.
    panel.qq.build()->onTypeChanged();
    QCOMPARE(queries(QStringLiteral("/api/item/hotlist.asp")).last(), QStringLiteral("shoptype=2&qqtype=2"));
    QCOMPARE(panel.qq.build()->ComboPid->currentText(), QStringLiteral("QQ点券"));
    QVERIFY(panel.qq.build()->ComboArea->isVisible());
    QVERIFY(panel.qq.build()->Label3->isVisible());
    QCOMPARE(panel.qq.build()->height(), twips(2550));
    QCOMPARE(panel.qq.build()->CommandQQ->y(), twips(2100));
    QCOMPARE(main.FrameList->y(), twips(4140));
    // FrameList stretches down to Icon1 and leaves a gap of twips(200) above it.
    QCOMPARE(main.FrameList->height(), main.Icon1->y() - twips(4140) - twips(200));

    // The area list loads when the agent reaches it; nothing is chosen.
    m_service->clearRequests();
    // The area list is requested only when the box gets the focus, here for shopid=221. It fills
    // six entries and leaves the selection at -1.
    panel.qq.build()->ComboArea->setFocus(Qt::MouseFocusReason);
    QCOMPARE(queries(QStringLiteral("/api/item/area.asp")), QStringList{QStringLiteral("shopid=221")});
    QCOMPARE(panel.qq.build()->ComboArea->count(), 6);
    QCOMPARE(panel.qq.build()->ComboArea->currentIndex(), -1);
    panel.qq.build()->ComboArea->setCurrentIndex(4);
    // activated is emitted by hand because setCurrentIndex alone does not emit it; the chosen
    // area's text then becomes the tool tip.
    emit panel.qq.build()->ComboArea->activated(4);
    QCOMPARE(panel.qq.build()->ComboArea->toolTip(), QStringLiteral("英雄联盟 艾欧尼亚"));

    // Going back to tab 0 hides the area row, and the QQ frame and FrameList return to their
    // original twips(2250), twips(1800) and twips(3840).
    panel.TabStrip1->setCurrentIndex(0);
    QVERIFY(panel.qq.build()->ComboArea->isHidden());
    QCOMPARE(panel.qq.build()->height(), twips(2250));
    QCOMPARE(panel.qq.build()->CommandQQ->y(), twips(1800));
    QCOMPARE(main.FrameList->y(), twips(3840));
}

// An empty "sent" means no request is expected; an empty "attribution" means none is shown, and
// phoneLookup stops after that check.
void TestRecharge::phoneLookup_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("attribution");
    QTest::newRow("mobile") << "13800138000" << "13800138000" << "北京移动";
    // A landline is rewritten with a dash after its area code: 01062345678 becomes 010-62345678,
    // and 0731123456 becomes 0731-123456. The second gets no attribution from the service; the
    // 9-character row sends nothing.
    QTest::newRow("landline, three-digit code") << "01062345678" << "010-62345678" << "北京固话";
    QTest::newRow("landline, four-digit code") << "0731123456" << "0731-123456" << "";
    QTest::newRow("landline with its dash") << "0731-12345678" << "0731-12345678" << "湖南固话";
    QTest::newRow("9 characters") << "138001380" << "" << "";
}

void TestRecharge::phoneLookup()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    QFETCH(QString, attribution);
    Client client(*m_service);
    RechargePanel &panel = loggedIn(client);
    PhoneCreditFrame &phone = *panel.phone;

    // Typing then leaving the field starts the lookup, which also rewrites the field into the sent
    // form.
    QTest::keyClicks(phone.Mobile, typed);
    leave(phone.Mobile, phone.ComboAmount);
    const QString prefix = QStringLiteral("userid=%1&token=%2&mobile=")
                               .arg(client.session().SessionUserId, loggedSecret(client.session().SessionToken));
    // The phone lookup sends partner=0, the first channel. channelChange shows partner=5 for
    // channel 3.
    QCOMPARE(queries(QStringLiteral("/api/item/mbdetail.asp")),
             sent.isEmpty() ? QStringList() : QStringList{prefix + sent + QStringLiteral("&partner=0")});
    // When no request goes out, the field keeps exactly what was typed.
    QCOMPARE(phone.Mobile->text(), sent.isEmpty() ? typed : sent);
    QCOMPARE(phone.Attribution->text(), attribution);
    if (attribution.isEmpty())
        return;
    QVERIFY(phone.City->text().startsWith(QStringLiteral("归属城市:")));
    QCOMPARE(phone.ComboAmount->currentIndex(), 0);
    QCOMPARE(phone.ComboAmount->currentText(), QStringLiteral("10"));
    // The first amount, 10, costs 9.90 for a 固话 attribution and 9.85 for the mobile number.
    QCOMPARE(phone.MbPrice->text(), attribution.endsWith(QStringLiteral("固话")) ? QStringLiteral("9.90")
                                                                                 : QStringLiteral("9.85"));
    // The price is not underlined while HidePrice is off; hiddenPrices shows the underline marks a
    // hidden price.
    QVERIFY(!phone.MbPrice->underlined());

    // Any edit forgets the lookup.
    QTest::keyClick(phone.Mobile, Qt::Key_Backspace);
    QCOMPARE(phone.Attribution->text(), QString());
    QCOMPARE(phone.ComboAmount->count(), 0);
    QCOMPARE(phone.MbPrice->text(), QString());
}

// Leaving the field twice with the same number sends only one mbdetail request.
void TestRecharge::lookupOncePerNumber()
{
    Client client(*m_service);
    RechargePanel &panel = loggedIn(client);
    PhoneCreditFrame &phone = *panel.phone;
    phone.Mobile->setText(QStringLiteral("13800138000"));
    leave(phone.Mobile, phone.ComboAmount);
    leave(phone.Mobile, phone.ComboAmount);
    QCOMPARE(queries(QStringLiteral("/api/item/mbdetail.asp")).size(), 1);

    // The big display shows while typing, grouped 3-4-4, and goes on leaving.
    client.folder.context.settings.BigNum = 1;
    phone.Mobile->setFocus(Qt::MouseFocusReason);
    phone.Mobile->setText(QStringLiteral("13900139000"));
    QVERIFY(!phone.NumBig->isHidden());
    // An 11-digit number is shown in groups of 3-4-4, so 13900139000 becomes 139-0013-9000; the
    // 7-character 0731123 is shown ungrouped.
    QCOMPARE(phone.NumBig->text(), QStringLiteral("139-0013-9000"));
    phone.Mobile->setText(QStringLiteral("0731123"));
    QCOMPARE(phone.NumBig->text(), QStringLiteral("0731123"));
    phone.ComboAmount->setFocus(Qt::MouseFocusReason);
    QVERIFY(phone.NumBig->isHidden());

    // A text that is no number keeps the focus.
    phone.Mobile->setFocus(Qt::MouseFocusReason);
    // pasteText gets "13a" past the typing filter, which numberFieldTyping shows dropping letters.
    // Leaving is then refused, and QTRY_VERIFY keeps processing events until the focus is back in
    // the field.
    phone.Mobile->pasteText(QStringLiteral("13a"));
    phone.ComboAmount->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(phone.Mobile->hasFocus());
}

// The data-pack frame (tab 3) uses the same mbdetail endpoint with &shoptype=4 added. Its first
// amount, 5, is priced 4.75.
void TestRecharge::dataPackLookup()
{
    Client client(*m_service);
    RechargePanel &panel = loggedIn(client);
    panel.TabStrip1->setCurrentIndex(3);
    FlowFrame &flow = *panel.flow.build();
    flow.FlowAccount->setText(QStringLiteral("13012345678"));
    leave(flow.FlowAccount, flow.FlowAmount);
    QCOMPARE(queries(QStringLiteral("/api/item/mbdetail.asp")),
             QStringList{QStringLiteral("userid=%1&token=%2&mobile=13012345678&partner=0&shoptype=4")
                             .arg(client.session().SessionUserId, loggedSecret(client.session().SessionToken))});
    QCOMPARE(flow.Attribution2->text(), QStringLiteral("上海联通"));
    QCOMPARE(flow.FlowAmount->currentText(), QStringLiteral("5"));
    QCOMPARE(flow.MbPrice2->text(), QStringLiteral("4.75"));

    // FlowDetail opens the help page with id=155 through the folder's shell; the test reads only
    // the last URL that was opened.
    flow.FlowDetail->click();
    QCOMPARE(client.folder.shell().opened.last(),
             QStringLiteral("http://%1/umc/helpcenter/detail/?id=155").arg(m_service->host()));
}

void TestRecharge::lookupReplyOfAnEarlierNumber_data()
{
    QTest::addColumn<int>("tab");
    QTest::newRow("phone credit") << int(RechargePanel::PhoneTab);
    QTest::newRow("data pack") << int(RechargePanel::FlowTab);
}

// A slow lookup's answer arrives after the agent has typed another number:
// it is not shown for that number, and leaving the field looks that one up.
void TestRecharge::lookupReplyOfAnEarlierNumber()
{
    QFETCH(int, tab);
    Client client(*m_service);
    RechargePanel &panel = loggedIn(client);
    panel.TabStrip1->setCurrentIndex(tab);
    const bool phone = tab == RechargePanel::PhoneTab;
    NumberField *field = phone ? panel.phone->Mobile : panel.flow.build()->FlowAccount;
    QLabel *attribution = phone ? static_cast<QLabel *>(panel.phone->Attribution) : panel.flow.build()->Attribution2;
    QComboBox *amounts = phone ? panel.phone->ComboAmount : panel.flow.build()->FlowAmount;

    m_service->admin(QStringLiteral("faults?path=/api/item/mbdetail.asp&kind=slow&delay_ms=800"));
    QTest::keyClicks(field, QStringLiteral("13912345678"));
    QTimer::singleShot(200, this, [field] {
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("13012345678"));
    });
    leave(field, amounts);
    QCOMPARE(field->text(), QStringLiteral("13012345678"));
    QCOMPARE(attribution->text(), QString());

    // The number now differs from the one last looked up, so leaving sends a second request, and
    // its answer is shown.
    leave(field, amounts);
    const QStringList asked = queries(QStringLiteral("/api/item/mbdetail.asp"));
    QCOMPARE(asked.size(), 2);
    QVERIFY(asked.last().contains(QStringLiteral("&mobile=13012345678&")));
    QCOMPARE(attribution->text(), QStringLiteral("上海联通"));
}

// Channel 3 sends a new lookup for the same number with partner=5. It offers 4 amounts priced
// 9.60, hides the batch switch and shows DisTimes and DisExchange.
void TestRecharge::channelChange()
{
    Client client(*m_service);
    RechargePanel &panel = loggedIn(client);
    PhoneCreditFrame &phone = *panel.phone;
    phone.Mobile->setText(QStringLiteral("13800138000"));
    leave(phone.Mobile, phone.ComboAmount);
    // Requests from the first lookup are dropped, so the compare below sees only the channel
    // change's lookup.
    m_service->clearRequests();

    // DiscountTimes is set to 0 before the switch, and with that value the channel brings
    // CommandMb up disabled.
    client.session().DiscountTimes = 0;
    phone.ComboChannel->setCurrentIndex(3);
    emit phone.ComboChannel->activated(3);
    QVERIFY(!phone.CommandMb->isEnabled());
    QVERIFY(phone.SwitchPL->isHidden());
    QVERIFY(!phone.findChild<QWidget *>(QStringLiteral("DisTimes"))->isHidden());
    QVERIFY(!phone.findChild<QWidget *>(QStringLiteral("DisExchange"))->isHidden());
    QCOMPARE(queries(QStringLiteral("/api/item/mbdetail.asp")),
             QStringList{QStringLiteral("userid=%1&token=%2&mobile=13800138000&partner=5")
                             .arg(client.session().SessionUserId, loggedSecret(client.session().SessionToken))});
    QCOMPARE(phone.ComboAmount->count(), 4);
    QCOMPARE(phone.MbPrice->text(), QStringLiteral("9.60"));

    // The account panel's counter found uses left.
    client.folder.context.rechargeFrames->enableSubmit();
    QVERIFY(phone.CommandMb->isEnabled());

    // Back on channel 0 the button stays enabled, 8 amounts return, SwitchPL shows and DisTimes
    // hides.
    phone.ComboChannel->setCurrentIndex(0);
    emit phone.ComboChannel->activated(0);
    QVERIFY(phone.CommandMb->isEnabled());
    QVERIFY(!phone.SwitchPL->isHidden());
    QVERIFY(phone.findChild<QWidget *>(QStringLiteral("DisTimes"))->isHidden());
    QCOMPARE(phone.ComboAmount->count(), 8);
}

void TestRecharge::hiddenPrices()
{
    Client client(*m_service);
    RechargePanel &panel = loggedIn(client);
    // HidePrice is set before the lookup, so the first price shown is already hidden.
    client.folder.context.settings.HidePrice = 1;
    PhoneCreditFrame &phone = *panel.phone;
    phone.Mobile->setText(QStringLiteral("13800138000"));
    leave(phone.Mobile, phone.ComboAmount);

    // The label shows PriceLabel::Hidden and is underlined, while keptValue and price still give
    // the real 9.85.
    QCOMPARE(phone.MbPrice->text(), PriceLabel::Hidden);
    QVERIFY(phone.MbPrice->underlined());
    QCOMPARE(phone.MbPrice->keptValue(), QStringLiteral("9.85"));
    QCOMPARE(phone.MbPrice->price(), QStringLiteral("9.85"));

    // Hovering the label shows the value without underline; moving to point (5, 5) of the frame
    // hides it again.
    QTest::mouseMove(phone.MbPrice);
    QCOMPARE(phone.MbPrice->text(), QStringLiteral("9.85"));
    QVERIFY(!phone.MbPrice->underlined());
    QTest::mouseMove(&phone, QPoint(5, 5));
    QCOMPARE(phone.MbPrice->text(), PriceLabel::Hidden);

    // Not on sale: "维护", hidden or not.
    phone.ComboAmount->setCurrentIndex(7);
    emit phone.ComboAmount->activated(7);
    QCOMPARE(phone.ComboAmount->currentText(), QStringLiteral("500"));
    QCOMPARE(phone.MbPrice->text(), PriceLabel::Maintenance);
    QVERIFY(!phone.MbPrice->underlined());
    // Turning HidePrice off directly takes effect on the next amount chosen, which shows 9.85. The
    // 500 amount still shows Maintenance.
    client.folder.context.settings.HidePrice = 0;
    phone.ComboAmount->setCurrentIndex(0);
    emit phone.ComboAmount->activated(0);
    QCOMPARE(phone.MbPrice->text(), QStringLiteral("9.85"));
    phone.ComboAmount->setCurrentIndex(7);
    emit phone.ComboAmount->activated(7);
    QCOMPARE(phone.MbPrice->text(), PriceLabel::Maintenance);
}

void TestRecharge::settingsApplyHidesAndShowsPricesAtOnce()
{
    Client client(*m_service);
    RechargePanel &panel = loggedIn(client);
    PhoneCreditFrame &phone = *panel.phone;
    phone.Mobile->setText(QStringLiteral("13800138000"));
    leave(phone.Mobile, phone.ComboAmount);
    QCOMPARE(phone.MbPrice->text(), QStringLiteral("9.85"));

    // The dialog works on the same context, so Apply and Confirm change the label already on
    // screen without a new lookup.
    auto *dialog = new FormConfig(client.folder.context);
    dialog->load();
    dialog->show();
    // Each click on ShowPrice flips the setting. Apply keeps the dialog open for the second flip,
    // which Confirm then commits.
    dialog->ShowPrice->click();
    dialog->ApplyButton->click();
    // HidePrice is compared as qint16 because QCOMPARE needs both sides to have the same type.
    QCOMPARE(client.folder.context.settings.HidePrice, qint16(1));
    QCOMPARE(phone.MbPrice->text(), PriceLabel::Hidden);
    QVERIFY(phone.MbPrice->underlined());

    dialog->ShowPrice->click();
    dialog->ConfirmButton->click();
    QCOMPARE(phone.MbPrice->text(), QStringLiteral("9.85"));
    QVERIFY(!phone.MbPrice->underlined());
}

void TestRecharge::qqAmountAndPrice()
{
    Client client(*m_service);
    RechargePanel &panel = loggedIn(client);
    panel.TabStrip1->setCurrentIndex(1);
    QQFrame &qq = *panel.qq.build();
    // The first QQ product has no areas: the area box reads 无区服 and is disabled.
    QCOMPARE(qq.ComboPid->currentText(), QStringLiteral("腾讯Q币直充"));
    QCOMPARE(qq.QQDetail->toolTip(), QStringLiteral("腾讯Q币直充,即时到账"));
    QCOMPARE(qq.ComboArea->currentText(), QStringLiteral("无区服"));
    QVERIFY(!qq.ComboArea->isEnabled());
    // "<rightvalue>" 10,30,50,100,200 with 10 chosen.
    QCOMPARE(qq.QQAmount->count(), 5);
    QCOMPARE(qq.QQAmount->currentText(), QStringLiteral("10"));
    // The price is the amount times the unit price 0.95, shown with three decimals: 10 gives 9.500
    // and 100 gives 95.000.
    QCOMPARE(qq.QQPrice->text(), QStringLiteral("9.500"));

    // The edit text is emptied first because keyClicks appends. Letters and '-' are refused, so
    // "100" stays.
    qq.QQAmount->setEditText(QString());
    qq.QQAmount->lineEdit()->setFocus();
    QTest::keyClicks(qq.QQAmount->lineEdit(), QStringLiteral("100"));
    QCOMPARE(qq.QQAmount->currentText(), QStringLiteral("100"));
    QCOMPARE(qq.QQPrice->text(), QStringLiteral("95.000"));
    QTest::keyClicks(qq.QQAmount->lineEdit(), QStringLiteral("a-"));
    QCOMPARE(qq.QQAmount->currentText(), QStringLiteral("100"));

    // A leading 0 goes at once.
    qq.QQAmount->setEditText(QString());
    QTest::keyClick(qq.QQAmount->lineEdit(), Qt::Key_0);
    QCOMPARE(qq.QQAmount->currentText(), QString());

    // QQDetail opens the help page with id=201 for this product.
    qq.QQDetail->click();
    QCOMPARE(client.folder.shell().opened.last(),
             QStringLiteral("http://%1/umc/helpcenter/detail/?id=201").arg(m_service->host()));
}

void TestRecharge::lockedAmount()
{
    Client client(*m_service);
    RechargePanel &panel = loggedIn(client);
    panel.TabStrip1->setCurrentIndex(1);
    QQFrame &qq = *panel.qq.build();
    // QQ type 1 selects QQ会员, whose amount box is locked at "1", so typed digits are ignored.
    qq.ComboType->setCurrentIndex(1);
    emit qq.ComboType->activated(1);
    QCOMPARE(qq.ComboPid->currentText(), QStringLiteral("QQ会员"));
    QVERIFY(qq.QQAmount->locked());
    QCOMPARE(qq.QQAmount->currentText(), QStringLiteral("1"));
    qq.QQAmount->lineEdit()->setFocus();
    QTest::keyClicks(qq.QQAmount->lineEdit(), QStringLiteral("23"));
    QCOMPARE(qq.QQAmount->currentText(), QStringLiteral("1"));
    // The offered amounts can still be chosen.
    qq.QQAmount->setCurrentIndex(2);
    emit qq.QQAmount->activated(2);
    QCOMPARE(qq.QQPrice->text(), QStringLiteral("57.000"));

    // Type 0 unlocks the box again: typing 30 gives 30 × 0.95 = 28.500.
    qq.ComboType->setCurrentIndex(0);
    emit qq.ComboType->activated(0);
    QVERIFY(!qq.QQAmount->locked());
    qq.QQAmount->setEditText(QString());
    qq.QQAmount->lineEdit()->setFocus();
    QTest::keyClicks(qq.QQAmount->lineEdit(), QStringLiteral("30"));
    QCOMPARE(qq.QQAmount->currentText(), QStringLiteral("30"));
    QCOMPARE(qq.QQPrice->text(), QStringLiteral("28.500"));
}

void TestRecharge::games()
{
    Client client(*m_service);
    RechargePanel &panel = loggedIn(client);
    panel.TabStrip1->setCurrentIndex(2);
    GameFrame &game = *panel.game.build();
    // The first hot game is the one with a Battle.net pass.
    QCOMPARE(game.GameName->currentText(), GameFrame::WorldOfWarcraft);
    // For this game the pass row (GameTxz, LabelZw) shows and the area row (GameArea, Label13) is
    // hidden.
    QVERIFY(!game.GameTxz->isHidden());
    QVERIFY(!game.LabelZw->isHidden());
    QVERIFY(game.GameArea->isHidden());
    QVERIFY(game.Label13->isHidden());

    // A game with areas: the area row comes back ...
    const int shanda = game.GameName->findText(QStringLiteral("盛大一卡通"));
    game.GameName->setCurrentIndex(shanda);
    emit game.GameName->activated(shanda);
    QVERIFY(game.GameTxz->isHidden());
    QVERIFY(!game.GameArea->isHidden());
    QVERIFY(game.GameArea->isEnabled());
    // 盛大一卡通 has areas: the pass row hides, the area box shows enabled, and the price is 8.700.
    QCOMPARE(game.GamePrice->text(), QStringLiteral("8.700"));
    // ... and with it shown, choosing a game loads its areas, none chosen.
    m_service->clearRequests();
    const int perfect = game.GameName->findText(QStringLiteral("完美世界"));
    game.GameName->setCurrentIndex(perfect);
    emit game.GameName->activated(perfect);
    // 完美世界 asks area.asp with shopid=304 and gets four areas. None is selected, and the focus
    // moves to the area box.
    QCOMPARE(queries(QStringLiteral("/api/item/area.asp")), QStringList{QStringLiteral("shopid=304")});
    QCOMPARE(game.GameArea->count(), 4);
    QCOMPARE(game.GameArea->currentIndex(), -1);
    QVERIFY(game.GameArea->hasFocus());

    // "显示全部游戏" fetches the full list, without that entry.
    m_service->clearRequests();
    const int all = game.GameName->count() - 1;
    game.GameName->setCurrentIndex(all);
    emit game.GameName->activated(all);
    // The full list is fetched with shoptype=3 and no ishot=1. It holds eight games, and the
    // AllGames entry is gone.
    QCOMPARE(queries(QStringLiteral("/api/item/hotlist.asp")), QStringList{QStringLiteral("shoptype=3")});
    QCOMPARE(game.GameName->count(), 8);
    QCOMPARE(game.GameName->findText(GameFrame::AllGames), -1);
}

void TestRecharge::detailOfAnEarlierProduct_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("slowProduct");
    QTest::addColumn<QString>("chosenProduct");
    QTest::addColumn<QString>("unitPrice");
    QTest::addColumn<QStringList>("amounts");
    // unitPrice and amounts are those of chosenProduct; the 0.95 unit matches the QQ prices in
    // qqAmountAndPrice.
    QTest::newRow("QQ product") << int(RechargePanel::QQTab) << "QQ点直充" << "腾讯Q币直充" << "0.95"
                                << QStringList{"10", "30", "50", "100", "200"};
    QTest::newRow("game") << int(RechargePanel::GameTab) << "盛大一卡通" << "魔兽世界" << "0.90"
                          << QStringList{"15", "30", "50", "100"};
}

// The agent chooses another product while the detail of the one chosen
// before is still coming: the controls keep the detail of the one chosen.
void TestRecharge::detailOfAnEarlierProduct()
{
    QFETCH(int, tab);
    QFETCH(QString, slowProduct);
    QFETCH(QString, chosenProduct);
    QFETCH(QString, unitPrice);
    QFETCH(QStringList, amounts);
    Client client(*m_service);
    RechargePanel &panel = loggedIn(client);
    panel.TabStrip1->setCurrentIndex(tab);
    const bool qq = tab == RechargePanel::QQTab;
    QComboBox *products = qq ? panel.qq.build()->ComboPid : panel.game.build()->GameName;
    AmountBox *amountBox = qq ? panel.qq.build()->QQAmount : panel.game.build()->GameAmount;
    // setCurrentIndex followed by a hand-emitted activated, which is what a pick from the list
    // produces.
    const auto choose = [products](const QString &text) {
        const int index = products->findText(text);
        products->setCurrentIndex(index);
        emit products->activated(index);
    };

    m_service->admin(QStringLiteral("faults?path=/api/item/gamedetail.asp&kind=slow&delay_ms=800"));
    QTimer::singleShot(200, this, [&] { choose(chosenProduct); });
    choose(slowProduct);

    QCOMPARE(products->currentText(), chosenProduct);
    QCOMPARE(amountBox->unitPrice(), unitPrice);
    QStringList offered;
    for (int i = 0; i < amountBox->count(); ++i)
        offered << amountBox->itemText(i);
    QCOMPARE(offered, amounts);
    // After the game switch, 魔兽世界 shows the pass row with the area box disabled.
    if (!qq) {
        // The Battle.net pass row of 魔兽世界, not the area row of the game before.
        QVERIFY(!panel.game.build()->GameTxz->isHidden());
        QVERIFY(!panel.game.build()->GameArea->isEnabled());
    }
}

// By default the game account drops '#', so ab#1 becomes ab1. The AnyAccountGame entry accepts it
// as typed.
void TestRecharge::gameAccountFilter()
{
    Client client(*m_service);
    RechargePanel &panel = loggedIn(client);
    panel.TabStrip1->setCurrentIndex(2);
    GameFrame &game = *panel.game.build();
    game.GameAccount->setFocus();
    QTest::keyClicks(game.GameAccount, QStringLiteral("ab#1"));
    QCOMPARE(game.GameAccount->text(), QStringLiteral("ab1"));

    const int anyKey = game.GameName->findText(GameFrame::AnyAccountGame);
    game.GameName->setCurrentIndex(anyKey);
    emit game.GameName->activated(anyKey);
    // The field is cleared first because keyClicks appends to the text.
    game.GameAccount->clear();
    QTest::keyClicks(game.GameAccount, QStringLiteral("ab#1"));
    QCOMPARE(game.GameAccount->text(), QStringLiteral("ab#1"));
}

// Mobile keeps only digits and '-', so "1a3 8-" becomes "138-".
void TestRecharge::numberFieldTyping()
{
    Client client(*m_service);
    RechargePanel &panel = loggedIn(client);
    NumberField *mobile = panel.phone->Mobile;
    mobile->setFocus();
    QTest::keyClicks(mobile, QStringLiteral("1a3 8-"));
    QCOMPARE(mobile->text(), QStringLiteral("138-"));

    // Ctrl+V takes the clipboard past the filter; the cleaning then applies.
    mobile->clear();
    // Pasted text skips the key filter and is cleaned instead: the spaces and CR LF are removed,
    // giving 13800138000.
    QGuiApplication::clipboard()->setText(QStringLiteral("138 0013 8000\r\n"));
    QTest::keyClick(mobile, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(mobile->text(), QStringLiteral("13800138000"));

    // The QQ field takes digits only, without '-', so 12-34x becomes 1234, and its limit is 11
    // characters.
    NumberField *qq = panel.qq.build()->QQNum;
    panel.TabStrip1->setCurrentIndex(1);
    qq->setFocus();
    QTest::keyClicks(qq, QStringLiteral("12-34x"));
    QCOMPARE(qq->text(), QStringLiteral("1234"));
    QCOMPARE(qq->maxLength(), 11);
}

void TestRecharge::batchBox()
{
    Client client(*m_service);
    RechargePanel &panel = loggedIn(client);
    // SwitchPL swaps FrameCZ[0] for FrameCZ[4]. The batch box starts on the hint text with amount
    // "1" and count "0".
    panel.phone->SwitchPL->click();
    QVERIFY(panel.FrameCZ[4]->isVisible());
    QVERIFY(!panel.FrameCZ[0]->isVisible());
    BatchFrame &batch = *panel.batch.build();
    QCOMPARE(batch.PlAmount->currentText(), QStringLiteral("1"));
    QVERIFY(batch.PlMobile->showsHint());
    QCOMPARE(batch.CountNum->text(), QStringLiteral("0"));

    // Clicking the box removes the hint, leaving it empty rather than holding the hint text.
    QTest::mouseClick(batch.PlMobile->viewport(), Qt::LeftButton);
    QCOMPARE(batch.PlMobile->toPlainText(), QString());
    QTest::keyClicks(batch.PlMobile, QStringLiteral("13800138000"));
    // The second Return adds no blank line and the letter is dropped, so the text holds two
    // numbers, each ending in a newline.
    QTest::keyClick(batch.PlMobile, Qt::Key_Return);
    QTest::keyClick(batch.PlMobile, Qt::Key_Return);
    QTest::keyClicks(batch.PlMobile, QStringLiteral("13900139a000"));
    QTest::keyClick(batch.PlMobile, Qt::Key_Return);
    QCOMPARE(batch.PlMobile->toPlainText(), QStringLiteral("13800138000\n13900139000\n"));
    // Count 2 and sum 2 × 1 = 2; choosing 50 makes the sum 2 × 50 = 100.
    QCOMPARE(batch.CountNum->text(), QStringLiteral("2"));
    QCOMPARE(batch.SumNum->text(), QStringLiteral("2"));
    const int fifty = batch.PlAmount->findText(QStringLiteral("50"));
    batch.PlAmount->setCurrentIndex(fifty);
    emit batch.PlAmount->activated(fifty);
    QCOMPARE(batch.SumNum->text(), QStringLiteral("100"));

    // Left empty, the hint comes back and counts nothing.
    batch.PlMobile->clear();
    // Moving the focus away from the emptied box brings the hint back and resets the count to 0.
    batch.PlAmount->setFocus(Qt::MouseFocusReason);
    QVERIFY(batch.PlMobile->showsHint());
    QCOMPARE(batch.CountNum->text(), QStringLiteral("0"));

    // Tab 1 returns to the single phone-credit frame.
    panel.TabStrip1->setCurrentIndex(1);
    panel.TabStrip1->setCurrentIndex(0);
    QVERIFY(panel.FrameCZ[0]->isVisible());
    QVERIFY(!panel.FrameCZ[4]->isVisible());
}

void TestRecharge::voiceReadout()
{
    Client client(*m_service);
    // The recorder is moved into the context before login, so the panel uses it. The reference
    // played stays valid only as long as the context keeps the object.
    auto sound = std::make_unique<RecordingSound>();
    RecordingSound &played = *sound;
    client.folder.context.sound = std::move(sound);
    RechargePanel &panel = loggedIn(client);
    VoiceReadout &voice = *panel.voice;

    panel.phone->Mobile->setText(QStringLiteral("138-1"));
    // Text "138-1" starts a readout with a 400 ms timer; a second click during the readout starts
    // nothing new.
    panel.phone->Voice->click();
    QVERIFY(voice.SoundRun());
    QCOMPARE(voice.Timer->interval(), 400);
    panel.phone->Voice->click(); // a second click while reading does nothing
    // onTimer is called five times directly instead of waiting: the '-' plays nothing, four digits
    // play, and the readout ends.
    for (int step = 0; step < 5; ++step)
        voice.onTimer();
    QVERIFY(!voice.SoundRun());
    QCOMPARE(played.played, (QStringList{VoiceReadout::digitSound(u'1'), VoiceReadout::digitSound(u'3'),
                                         VoiceReadout::digitSound(u'8'), VoiceReadout::digitSound(u'1')}));
    // Each digit maps to the resource path :/sounds/digit-N.wav.
    QCOMPARE(VoiceReadout::digitSound(u'7'), QStringLiteral(":/sounds/digit-7.wav"));
}

// Each product name is paired with the tab its reorder opens; the row named other expects tab 2.
void TestRecharge::reorder_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<int>("tab");
    QTest::newRow("联通") << "北京联通" << 0;
    QTest::newRow("固话") << "湖南固话" << 0;
    QTest::newRow("盛大") << "盛大一卡通" << 2;
    QTest::newRow("完美") << "完美世界" << 2;
    QTest::newRow("QQ") << "QQ会员" << 1;
    QTest::newRow("钻") << "黄钻" << 1;
    QTest::newRow("腾讯") << "腾讯Q币" << 1;
    QTest::newRow("other") << "网易一卡通" << 2;
}

void TestRecharge::reorder()
{
    QFETCH(QString, product);
    QFETCH(int, tab);
    // The static mapping is checked first; the full reorder through the context follows.
    QCOMPARE(RechargePanel::tabForProduct(product), tab);

    Client client(*m_service);
    RechargePanel &panel = loggedIn(client);
    OrderRecord order;
    order.account = QStringLiteral("10086");
    order.operators = product;
    order.parvalue = QStringLiteral("30");
    // reorder switches to the tab, shows its frame and puts the account into the frame's field
    // with the focus there. For the QQ and game tabs it also sets the amount from parvalue.
    client.folder.context.rechargeFrames->reorder(order);
    QCOMPARE(panel.TabStrip1->currentIndex(), tab);
    QCOMPARE(panel.FrameCZ[tab]->isVisible(), true);
    QLineEdit *field = tab == 0 ? static_cast<QLineEdit *>(panel.phone->Mobile)
                     : tab == 1 ? static_cast<QLineEdit *>(panel.qq.build()->QQNum)
                                : static_cast<QLineEdit *>(panel.game.build()->GameAccount);
    QCOMPARE(field->text(), QStringLiteral("10086"));
    QVERIFY(field->hasFocus());
    if (tab == 2) {
        QCOMPARE(panel.game.build()->GameAmount->currentText(), QStringLiteral("30"));
        // Only the 盛大一卡通 row checks that the game list lands on the product itself.
        if (product == QStringLiteral("盛大一卡通"))
            QCOMPARE(panel.game.build()->GameName->currentText(), product);
    }
    if (tab == 1)
        QCOMPARE(panel.qq.build()->QQAmount->currentText(), QStringLiteral("30"));
}

void TestRecharge::phoneBook()
{
    Client client(*m_service);
    RechargePanel &panel = loggedIn(client);
    // Stands in for the phone book window that the main window opens.
    struct PhoneBooks : StandIn<WindowOpener>
    {
        using StandIn::StandIn;
        void showPhoneBook(const QString &number) override { opened << number; }
        QStringList opened;
    } phoneBooks(client.folder.context.windows);
    const QStringList &opened = phoneBooks.opened;
    panel.phone->PhoneBook->click();
    // With Mobile empty the click passes one empty string.
    QCOMPARE(opened, QStringList{QString()});

    panel.TabStrip1->setCurrentIndex(3);
    // putPhoneNumber from the data-pack tab switches back to the phone frame, writes the number
    // and gives the field the focus.
    client.folder.context.rechargeFrames->putPhoneNumber(QStringLiteral("13912345678"));
    QVERIFY(panel.FrameCZ[0]->isVisible());
    QCOMPARE(panel.phone->Mobile->text(), QStringLiteral("13912345678"));
    QVERIFY(panel.phone->Mobile->hasFocus());
}

void TestRecharge::clearNumberFields()
{
    Client client(*m_service);
    RechargePanel &panel = loggedIn(client);
    panel.phone->Mobile->setText(QStringLiteral("13800138000"));
    panel.phone->lookUp();
    panel.flow.build()->FlowAccount->setText(QStringLiteral("13800138000"));
    panel.flow.build()->lookUp();
    panel.qq.build()->QQNum->setText(QStringLiteral("12345"));
    panel.game.build()->GameAccount->setText(QStringLiteral("abc"));
    QCOMPARE(panel.phone->Attribution->text(), QStringLiteral("北京移动"));

    // All four number fields are emptied, and the phone and data-pack frames also drop their
    // lookup results: attribution, amounts and price.
    panel.clearNumberFields();
    for (QLineEdit *field : std::initializer_list<QLineEdit *>{panel.phone->Mobile, panel.qq.build()->QQNum,
                                                               panel.game.build()->GameAccount, panel.flow.build()->FlowAccount})
        QCOMPARE(field->text(), QString());
    QCOMPARE(panel.phone->Attribution->text(), QString());
    QCOMPARE(panel.flow.build()->Attribution2->text(), QString());
    QCOMPARE(panel.phone->ComboAmount->count(), 0);
    QCOMPARE(panel.flow.build()->MbPrice2->text(), QString());
}


// Each tab's 立即充值 as the agent uses it: fields filled through the frame,
// the button clicked, the password given; the service receives what the frame
// showed and the order list gets the new row on top.
enum class Tab { Phone, DataPack, QQ, GameWithArea, Batch };
Q_DECLARE_METATYPE(Tab)

void TestRecharge::submitButtons_data()
{
    QTest::addColumn<Tab>("tab");
    QTest::addColumn<QString>("shownAccount");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("rowAccount");

    // Phone and data-pack numbers are shown grouped 3-4-4 but sent and listed ungrouped.
    QTest::newRow("phone credit") << Tab::Phone << "139-1234-5678"
                                  << "&shoptype=1&account=13912345678&amount=10&seprice=10.00&partner=0"
                                  << "13912345678";
    QTest::newRow("data pack") << Tab::DataPack << "130-1234-5678"
                               << "&shoptype=4&account=13012345678&amount=5&seprice=5.00&partner=0"
                               << "13012345678";
    QTest::newRow("qq") << Tab::QQ << "123456" << "&shoptype=2&account=123456&amount=10&seprice=10.00&shopid=201"
                        << "123456";
    QTest::newRow("game with area") << Tab::GameWithArea << "abc"
                                    << "&shoptype=3&account=abc&amount=15&seprice=15.00&shopid=304&paypass=hidden-16-58fc264a&area=3041" << "abc";
    // The batch dialog shows the count of numbers, while the query and the list row carry the
    // first number.
    QTest::newRow("batch") << Tab::Batch << "2个号码" << "&shoptype=1&account=13800138000&amount=1&partner=0"
                           << "13800138000";
}

// Each case fills its frame as the agent would, then clicks submit with the confirmation dialog
// answered in advance.
void TestRecharge::submitButtons()
{
    QFETCH(Tab, tab);
    QFETCH(QString, shownAccount);
    QFETCH(QString, sent);
    QFETCH(QString, rowAccount);

    Client client(*m_service);
    RechargePanel &panel = loggedIn(client);
    QPushButton *button = nullptr;
    switch (tab) {
    case Tab::Phone:
        QTest::keyClicks(panel.phone->Mobile, QStringLiteral("13912345678"));
        leave(panel.phone->Mobile, panel.phone->ComboAmount);
        button = panel.phone->CommandMb;
        break;
    case Tab::DataPack:
        panel.TabStrip1->setCurrentIndex(3);
        QTest::keyClicks(panel.flow.build()->FlowAccount, QStringLiteral("13012345678"));
        leave(panel.flow.build()->FlowAccount, panel.flow.build()->FlowAmount);
        button = panel.flow.build()->CommandFl;
        break;
    case Tab::QQ:
        panel.TabStrip1->setCurrentIndex(1);
        QTest::keyClicks(panel.qq.build()->QQNum, QStringLiteral("123456"));
        button = panel.qq.build()->CommandQQ;
        break;
    case Tab::GameWithArea: {
        panel.TabStrip1->setCurrentIndex(2);
        GameFrame &game = *panel.game.build();
        // A game with areas shows the area row; the next one chosen loads its areas.
        for (const QString &name : {QStringLiteral("盛大一卡通"), QStringLiteral("完美世界")}) {
            const int index = game.GameName->findText(name);
            game.GameName->setCurrentIndex(index);
            emit game.GameName->activated(index);
        }
        QTRY_VERIFY(game.GameArea->count() > 0);
        game.GameArea->setCurrentIndex(0);
        emit game.GameArea->activated(0);
        QTest::keyClicks(game.GameAccount, QStringLiteral("abc"));
        button = game.GameSubmit;
        break;
    }
    case Tab::Batch:
        panel.phone->SwitchPL->click();
        QTest::mouseClick(panel.batch.build()->PlMobile->viewport(), Qt::LeftButton);
        QTest::keyClicks(panel.batch.build()->PlMobile, QStringLiteral("13800138000"));
        QTest::keyClick(panel.batch.build()->PlMobile, Qt::Key_Return);
        QTest::keyClicks(panel.batch.build()->PlMobile, QStringLiteral("13900139000"));
        button = panel.batch.build()->CommandPl;
        break;
    }
    // Lookups made while filling are cleared, so exactly one submit request is expected.
    m_service->clearRequests();

    ShownDialog shown;
    // The answer is armed before the click, so the dialog opened by the click is answered and
    // records what it showed.
    answerNextDialog(shown);
    button->click();
    QVERIFY(shown.opened);
    QCOMPARE(shown.account, shownAccount);
    // QTRY_COMPARE keeps processing events until the service has recorded exactly one submit.
    QTRY_COMPARE(sentTo(*m_service, QStringLiteral("/api/order/submit.asp")).size(), 1);
    const QString query = sentTo(*m_service, QStringLiteral("/api/order/submit.asp")).first().query;
    QVERIFY2(query.contains(sent), qPrintable(query));
    QVERIFY2(query.contains(QStringLiteral("&paypass=hidden-16-58fc264a&")), qPrintable(query));

    const OrderListModel &rows = *client.main->orderList()->model();
    QCOMPARE(rows.cell(0, OrderListModel::Account), rowAccount);
    // The order id is the text after "&orderid=" up to the next '&'; in "…&orderid=77&amount=1"
    // the two section calls give 77.
    QCOMPARE(rows.cell(0, OrderListModel::OrderId), query.section(QLatin1String("&orderid="), 1).section('&', 0, 0));
}

// QTEST_MAIN supplies main, which creates the application and runs every slot. The moc output is
// included because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestRecharge)
#include "test_recharge.moc"
