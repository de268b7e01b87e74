/*
 * Builds each window of the client in a filled-in, in-use state for window-wide GUI tests. The
 * constructor logs a client in against the given service, with a stylesheet skin, a fixed receipt
 * printer and a protocol handler in place. open() looks a name up in the static table from
 * windows() and runs its opener on that client. Each opener either puts the main window into a
 * state or creates a dialog parented to the main window, fills it and shows it. Pending events are
 * processed after every opener, before the window is returned.
 */
#include "EveryWindow.h"

#include "account/LoginPrompt.h"
#include "app/FormTray.h"
#include "app/SkinFolder.h"
#include "core/Settings.h"
#include "hosting/FormOffline.h"
#include "messages/FormNotice.h"
#include "messages/FormPop.h"
#include "messages/ServicePanel.h"
#include "orders/FormCalendar.h"
#include "orders/FormDetail.h"
#include "orders/OrderList.h"
#include "orders/OrderListModel.h"
#include "orders/OrderSearch.h"
#include "phonebook/FormBook.h"
#include "phonebook/PhoneBookFile.h"
#include "platform/DefaultPrinter.h"
#include "platform/ProtocolHandlers.h"
#include "receipts/FormPrint.h"
#include "recharge/FormConFirm.h"
#include "recharge/FlowFrame.h"
#include "recharge/GameFrame.h"
#include "recharge/NumberField.h"
#include "recharge/PhoneCreditFrame.h"
#include "recharge/QQFrame.h"
#include "recharge/RechargePanel.h"
#include "settings/FormConfig.h"
#include "settings/FormVerifyCode.h"
#include "settings/SecurityPage.h"
#include "account/SmsCodeRow.h"
#include "ui/AppFont.h"
#include "upgrade/FormLevelUp.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// Reports exactly one installed printer and accepts any choice, so the print settings page has a
// printer to list; the constructor also writes its name to the ini.
struct ReceiptPrinter final : DefaultPrinter
{
    QString current() const override { return QStringLiteral("Receipt,POS-58,USB001"); }
    QStringList installed() const override { return {current()}; }
    bool setCurrent(const QString &) override { return true; }
};

// Answers every protocol with the same handler, so windows that ask for one always find one
// present.
struct QQInstalled final : ProtocolHandlers
{
    QString handler(const QString &) const override { return QStringLiteral("QQ.exe"); }
};

const QString kPhone = QStringLiteral("13912345678");
// Twelve characters, the longest shop name the print settings take.
const QString kLongShopName = QStringLiteral("上海浦东张江话费充值总店");

FormMain &mainWindow(Client &client)
{
    return *client.main;
}

RechargePanel &recharge(Client &client)
{
    return client.main->recharge();
}

// Shows the window and processes pending events once, so it is laid out before the caller fills or
// returns it.
QWidget *shown(QWidget *window)
{
    window->show();
    QCoreApplication::processEvents();
    return window;
}

// The base main-window state: phone tab selected with kPhone looked up; the skin and
// points-channel states end by calling this.
QWidget *phoneLookedUp(Client &client)
{
    recharge(client).selectTab(RechargePanel::PhoneTab);
    recharge(client).phone->Mobile->setText(kPhone);
    recharge(client).phone->lookUp();
    return client.main;
}

// A skin file that cannot be read leaves every window unskinned.
QWidget *unskinned(Client &client)
{
    client.folder.context.skin->attach(QString());
    return phoneLookedUp(client);
}

// The channel handler is run before the lookup, so the lookup happens with the points channel in
// effect.
QWidget *pointsChannel(Client &client)
{
    PhoneCreditFrame &phone = *recharge(client).phone;
    phone.ComboChannel->setCurrentIndex(phone.ComboChannel->findText(PhoneCreditFrame::PointsChannel));
    phone.onChannelChanged();
    return phoneLookedUp(client);
}

// Clicks SwitchPL on the phone frame as it stands, with no number typed or looked up first.
QWidget *batch(Client &client)
{
    recharge(client).phone->SwitchPL->click();
    return client.main;
}

// The QQ frame is built on demand; with voucher set, the voucher type is selected and its handler
// run before the QQ number is typed.
QWidget *qq(Client &client, bool voucher)
{
    recharge(client).selectTab(RechargePanel::QQTab);
    QQFrame &frame = *recharge(client).qq.build();
    if (voucher) {
        frame.ComboType->setCurrentIndex(QQFrame::VoucherType);
        frame.onTypeChanged();
    }
    frame.QQNum->setText(QStringLiteral("123456789"));
    return client.main;
}

// findText runs after showAllGames; a name missing from the combo gives -1, which clears the
// selection before onGameChosen is called.
QWidget *worldOfWarcraft(Client &client)
{
    recharge(client).selectTab(RechargePanel::GameTab);
    GameFrame &frame = *recharge(client).game.build();
    frame.showAllGames();
    frame.GameName->setCurrentIndex(frame.GameName->findText(GameFrame::WorldOfWarcraft));
    frame.onGameChosen();
    frame.GameAccount->setText(QStringLiteral("wow@example.com"));
    return client.main;
}

// Types kPhone as the flow account and runs the lookup on the frame that build() returns.
QWidget *flow(Client &client)
{
    recharge(client).selectTab(RechargePanel::FlowTab);
    recharge(client).flow.build()->FlowAccount->setText(kPhone);
    recharge(client).flow.build()->lookUp();
    return client.main;
}

// Opens the search area from the logged-in state and types kPhone as the account criterion without
// running a search.
QWidget *search(Client &client)
{
    OrderSearch &search = *mainWindow(client).orderSearch();
    search.toggle();
    search.CheckAccount->setText(kPhone);
    return client.main;
}

QWidget *customerService(Client &client)
{
    mainWindow(client).servicePanel().toggle();
    return client.main;
}

// pageButton is a pointer to a FormConfig button member, so one function serves every settings
// page, e.g. &FormConfig::PrintSet; the dialog is loaded, then the page button clicked, then
// shown.
QWidget *settingsPage(Client &client, QPushButton *FormConfig::*pageButton)
{
    auto *dialog = new FormConfig(client.folder.context, client.main);
    dialog->load();
    (dialog->*pageButton)->click();
    return shown(dialog);
}

// The security page asking for the SMS code, as after a binding was ticked.
QWidget *smsCode(Client &client)
{
    // settingsPage returns the dialog as QWidget, hence the cast; the Sms row is made visible
    // directly rather than by ticking a binding.
    auto *dialog = static_cast<FormConfig *>(settingsPage(client, &FormConfig::Safe));
    dialog->FrameSafe->Sms->setVisible(true);
    return dialog;
}

// An order of the demo account's list that failed.
QString failedOrderId(Client &client)
{
    const OrderListModel &rows = *mainWindow(client).orderList()->model();
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (rows.cell(row, OrderListModel::Status) == QStringLiteral("失败"))
            return rows.cell(row, OrderListModel::OrderId);
    }
    return {};
}

QWidget *details(Client &client)
{
    // Tag is set and the window shown before loadOrder runs with the failed order's id from the
    // main window's list.
    auto *window = new FormDetail(client.folder.context, client.main);
    window->Tag = QStringLiteral("0");
    shown(window);
    window->loadOrder(failedOrderId(client));
    return window;
}

QWidget *confirmation(Client &client)
{
    // RememberPass with the demo hash stands for a remembered transaction password; fill then
    // supplies the operator, number and amount shown.
    Session &session = client.session();
    session.RememberPass = true;
    session.PayPass = DemoPasswordHash;
    auto *dialog = new FormConFirm(client.folder.context, client.main);
    dialog->fill(QStringLiteral("上海移动"), kPhone, QStringLiteral("100 元"));
    return shown(dialog);
}

QWidget *receipt(Client &client)
{
    // The shop name and contact are written to the ini before FormPrint is created, so they are in
    // place whenever the receipt reads them.
    client.folder.set(IniKey::ShopName, kLongShopName);
    client.folder.set(IniKey::ShopContact, QStringLiteral("电话:021-62345678"));
    auto *window = new FormPrint(client.folder.context, client.main);
    OrderRecord order;
    order.account = kPhone;
    order.operators = QStringLiteral("上海移动");
    order.parvalue = QStringLiteral("100");
    order.addtime = QStringLiteral("2026-12-13 09:05:00");
    window->fill(order);
    return shown(window);
}

QWidget *phoneBook(Client &client)
{
    // Three entries go into pb.db in the app folder before FormBook opens, one of them a landline
    // number.
    PhoneBookFile::write(QDir(client.folder.context.appFolder()).filePath(QStringLiteral("pb.db")),
                         {{QStringLiteral("张师傅"), kPhone},
                          {QStringLiteral("李记小卖部"), QStringLiteral("010-62345678")},
                          {QStringLiteral("王阿姨"), QStringLiteral("13012345670")}});
    return shown(new FormBook(client.folder.context, client.main));
}

QWidget *login(Client &client)
{
    // Stores a saved login with the demo hash and SavePass set, then returns the client's login
    // dialog as it stands, without calling shown().
    client.folder.set(IniKey::LoginName, QStringLiteral("demo"));
    client.folder.set(IniKey::PassWord, DemoPasswordHash);
    client.folder.set(IniKey::SavePass, QStringLiteral("1"));
    return &client.loginDialog();
}

QWidget *notices(Client &client, bool bulletins)
{
    auto *form = new FormNotice(client.folder.context, client.main);
    shown(form);
    // Opaque at once, with both lists read, as after the fade-in.
    while (form->Timer1->isActive())
        form->onTimer1();
    // The 维护公告 entry passes true and 最新消息 passes false.
    if (bulletins)
        form->showBulletins();
    else
        form->showNotices();
    return form;
}

QWidget *upgrade(Client &client)
{
    auto *form = new FormLevelUp(client.folder.context, client.main);
    // load() runs before the form is shown, so the paths and current prices are read first.
    form->load();
    return shown(form);
}

QWidget *about(Client &client)
{
    // The tray form belongs to the main window rather than being created here, so it is only
    // shown.
    return shown(mainWindow(client).formTray());
}

using Opener = std::function<QWidget *(Client &)>;

const QList<std::pair<QString, Opener>> &windows()
{
    // Built once on the first call; this order is the order names() returns and open() searches,
    // so a duplicate name would only ever reach its first entry.
    static const QList<std::pair<QString, Opener>> list = {
        {QStringLiteral("FormMain 话费充值"), phoneLookedUp},
        {QStringLiteral("FormMain 积分特惠"), pointsChannel},
        {QStringLiteral("FormMain 无皮肤"), unskinned},
        {QStringLiteral("FormMain 批量充值"), batch},
        {QStringLiteral("FormMain QQ充值"), [](Client &client) { return qq(client, false); }},
        {QStringLiteral("FormMain QQ点券"), [](Client &client) { return qq(client, true); }},
        {QStringLiteral("FormMain 游戏充值"), worldOfWarcraft},
        {QStringLiteral("FormMain 流量充值"), flow},
        {QStringLiteral("FormMain 订单查询"), search},
        {QStringLiteral("FormMain 客服"), customerService},
        {QStringLiteral("FormLogin"), login},
        {QStringLiteral("FormConFirm"), confirmation},
        {QStringLiteral("FormDetail"), details},
        {QStringLiteral("FormCalendar"),
         [](Client &client) { return shown(new FormCalendar(client.folder.context, client.main)); }},
        {QStringLiteral("FormPrint"), receipt},
        {QStringLiteral("FormBook"), phoneBook},
        {QStringLiteral("FormOffline"),
         [](Client &client) { return shown(new FormOffline(client.folder.context, client.main)); }},
        {QStringLiteral("FormNotice 最新消息"), [](Client &client) { return notices(client, false); }},
        {QStringLiteral("FormNotice 维护公告"), [](Client &client) { return notices(client, true); }},
        {QStringLiteral("FormPop"),
         [](Client &client) { return shown(new FormPop(client.folder.context, client.main)); }},
        {QStringLiteral("FormLevelUp"), upgrade},
        {QStringLiteral("FormVerifyCode"),
         [](Client &client) { return shown(new FormVerifyCode(client.folder.context, client.main)); }},
        {QStringLiteral("FormTray"), about},
        {QStringLiteral("FormConfig 基本设置"), [](Client &client) { return settingsPage(client, &FormConfig::Basic); }},
        {QStringLiteral("FormConfig 安全设置"), [](Client &client) { return settingsPage(client, &FormConfig::Safe); }},
        {QStringLiteral("FormConfig 短信验证"), smsCode},
        {QStringLiteral("FormConfig 界面设置"),
         [](Client &client) { return settingsPage(client, &FormConfig::Surface); }},
        {QStringLiteral("FormConfig 打印设置"),
         [](Client &client) { return settingsPage(client, &FormConfig::PrintSet); }},
    };
    return list;
}

} // namespace

QStringList EveryWindow::names()
{
    QStringList names;
    for (const auto &window : windows())
        names << window.first;
    return names;
}

EveryWindow::EveryWindow(ServiceProcess &service)
{
    applyApplicationFont();
    m_client = std::make_unique<Client>(service);
    AppContext &context = m_client->folder.context;
    context.skin = std::make_unique<StyleSheetSkin>();
    context.printer = std::make_unique<ReceiptPrinter>();
    context.protocolHandlers = std::make_unique<QQInstalled>();
    SkinFolder::install(context.skinFolder());
    m_client->folder.set(IniKey::SkinName, DefaultSkin);
    m_client->folder.set(IniKey::PrinterName, context.printer->current());
    m_client->openLoggedIn();
    m_client->main->show();
    QCoreApplication::processEvents();
}

EveryWindow::~EveryWindow()
{
    // The client is released before the application stylesheet is cleared.
    m_client.reset();
    // The skin is the application's: the next test starts unskinned.
    qApp->setStyleSheet(QString());
}

QWidget *EveryWindow::open(const QString &name)
{
    // Matches names exactly; the opener runs, events are processed once and the window is
    // returned, while an unknown name opens nothing.
    for (const auto &window : windows()) {
        if (window.first == name) {
            QWidget *opened = window.second(*m_client);
            QCoreApplication::processEvents();
            return opened;
        }
    }
    return nullptr;
}
