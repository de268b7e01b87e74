/*
 * Builds and runs the offline hosting dialog. The constructor lays out the controls, sizes the
 * record columns and loads the state. requestState posts the session's identity; fillShops fills
 * the shop box and enables the button from the reply; load copies the keyword, status, time and
 * options into the controls; loadRecords fills the list. Each service call waits for its reply and
 * the window may be deleted meanwhile, so a QPointer check follows each one. onCommandOK sends a
 * start or a stop, chosen by the button's caption, and updates the controls from the reply.
 */
#include "hosting/FormOffline.h"

#include "account/Md5.h"
#include "account/SmsCodeRow.h"
#include "core/AppContext.h"
#include "core/Clock.h"
#include "core/ListTime.h"
#include "hosting/HostingRules.h"
#include "net/GbkValidator.h"
#include "net/Http.h"
#include "net/Reply.h"
#include "ui/Controls.h"
#include "ui/LeaveWork.h"
#include "ui/ListColumns.h"
#include "ui/MessageBox.h"
#include "ui/NestedLoops.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

namespace {
constexpr int kWidth = 8820;
constexpr int kOptionsLeft = 5500;
// The options' captions are up to 15 characters of the 9 pt font.
constexpr int kOptionsWidth = kWidth - kOptionsLeft - 120;
constexpr int kHeight = 7000;
constexpr int kFieldLeft = 1380;
// This header goes with every POST here, because the bodies are name=value pairs joined by "&".
const QString FormHeader = QStringLiteral("Content-Type: application/x-www-form-urlencoded");
const QString ShopsToolTip = QStringLiteral("点击刷新列表");
const QColor SucceededColour(0, 128, 0);
const QColor FailedColour(255, 0, 0);

// Places a right-aligned caption to the left of a field. It starts at 120 and is kFieldLeft - 150
// = 1230 wide, so it ends 30 before the field at 1380. It also sits 30 below the field's top.
QLabel *caption(QWidget *parent, const QString &name, const QString &text, int top)
{
    QLabel *label = Controls::label(parent, name, text, {120, top + 30, kFieldLeft - 150, 300});
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}
} // namespace

// The order matters: load() fills the box and list that buildControls and createColumns made. It
// also sets sessionEnded() before open() reads it.
FormOffline::FormOffline(AppContext &context, QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_context(context)
{
    Controls::setUpForm(this, QStringLiteral("FormOffline"), QStringLiteral("离线托管"), kWidth, kHeight);
    Controls::centreOnScreen(this);
    buildControls();
    createColumns();
    load();
}

void FormOffline::open(AppContext &context, QWidget *mainWindow)
{
    // Its load waits for the service: a second click meanwhile opens nothing.
    if (NestedLoops::isOpen(QStringLiteral("FormOffline")))
        return;
    QPointer<FormOffline> form = new FormOffline(context, mainWindow);
    // The constructor has already waited for the service, and the form may have been deleted
    // during that wait.
    if (!form)
        return;
    // A live session shows the window modally through NestedLoops, so unloading can end it.
    if (!form->sessionEnded()) {
        NestedLoops::exec(form);
        return;
    }
    // Nothing of an ended session can be shown or changed: log in first.
    delete form.data();
    // The window is never shown in this case. Yes opens the login dialog through the main window's
    // opener; No leaves nothing open.
    if (MessageBox::show(mainWindow, MessageBox::Question, QStringLiteral("提示"), LoginQuestion, MessageBox::YesNo)
        == MessageBox::Yes)
        context.windows->showLoginDialog();
}

void FormOffline::buildControls()
{
    caption(this, QStringLiteral("LabelShop"), QStringLiteral("托管店铺:"), 150);
    Offlist = new QComboBox(this);
    Controls::place(Offlist, QStringLiteral("Offlist"), {kFieldLeft, 150, 2400, 360});
    // Only the list chooses; the box may still show the hosted shop's name.
    Offlist->setEditable(true);
    Offlist->lineEdit()->setReadOnly(true);
    Offlist->setAccessibleName(QStringLiteral("托管店铺"));
    // Both the box and its line edit are watched, so focus moving into or out of either one
    // reaches eventFilter.
    Offlist->installEventFilter(this);
    Offlist->lineEdit()->installEventFilter(this);
    Command1 = new QPushButton(QStringLiteral("追加/更换店铺"), this);
    Controls::place(Command1, QStringLiteral("Command1"), {3900, 135, 1500, 390});

    caption(this, QStringLiteral("LabelStatus"), QStringLiteral("托管状态:"), 600);
    OffStatus = Controls::label(this, QStringLiteral("OffStatus"), QStringLiteral("未托管"), {kFieldLeft, 630, 2400, 300});
    caption(this, QStringLiteral("LabelTime"), QStringLiteral("上次启停时间:"), 1020);
    StartTime = Controls::label(this, QStringLiteral("StartTime"), QStringLiteral("-"), {kFieldLeft, 1050, 2400, 300});

    caption(this, QStringLiteral("LabelKey"), QStringLiteral("监控关键字:"), 1440);
    MainKey = new QLineEdit(QStringLiteral("电脑"), this);
    Controls::place(MainKey, QStringLiteral("MainKey"), {kFieldLeft, 1440, 2400, 360});
    // The length cap and the validator only limit typing. checkFields still tests the whole
    // keyword with keywordValid before any request.
    MainKey->setMaxLength(HostingRules::KeywordMaxLength);
    MainKey->setValidator(new GbkValidator(MainKey));
    MainKey->setToolTip(QStringLiteral("监控关键字:2-10位字符,不能有特殊字符"));
    MainKey->setAccessibleName(QStringLiteral("监控关键字"));

    const QString options[] = {QStringLiteral("限制对同一商品单次只能购买一件"), QStringLiteral("单笔订单售价低于进价不予充值"),
                               QStringLiteral("限制同一买家单月只能购买六次"), QStringLiteral("商品维护时自动关闭交易"),
                               QStringLiteral("监控商品交易完成自动给买家好评")};
    // One check box for each caption, spaced 390 apart from 150. The fifth therefore sits at 1710,
    // and the grey note below it at 2130.
    for (int i = 0; i < HostingRules::Options; ++i) {
        Check[size_t(i)] = new QCheckBox(options[i], this);
        Controls::place(Check[size_t(i)], QStringLiteral("Check%1").arg(i + 1), {kOptionsLeft, 150 + i * 390, kOptionsWidth, 330});
    }
    Controls::label(this, QStringLiteral("LabelCloud"), QStringLiteral("以上设置启动托管后自动保存在云端"),
                    {kOptionsLeft, 2130, kOptionsWidth, 300})
        ->setStyleSheet(QStringLiteral("color: gray;"));

    caption(this, QStringLiteral("LabelPass"), QStringLiteral("交易密码:"), 1860);
    PassWord = new QLineEdit(this);
    Controls::place(PassWord, QStringLiteral("PassWord"), {kFieldLeft, 1860, 2400, 360});
    Controls::maskPassword(PassWord);
    PassWord->setValidator(new GbkValidator(PassWord));
    PassWord->setToolTip(QStringLiteral("交易密码"));
    PassWord->setAccessibleName(QStringLiteral("交易密码"));
    // The caption doubles as the hosting state: onCommandOK starts hosting only while the caption
    // reads StartCaption.
    CommandOK = new QPushButton(StartCaption, this);
    Controls::place(CommandOK, QStringLiteral("CommandOK"), {3900, 1845, 1500, 390});

    // The SMS code row, shown when a change of shop needs a verification.
    m_sms = new SmsCodeRow(m_context, this, {240, 2310, 3600, 360});
    // The SMS row is given m_switching as its blocked test. That test is true while a start or
    // stop waits for the service.
    m_sms->blocked = [this] { return m_switching; };
    SmsLabel = m_sms->SmsLabel;
    SmsText = m_sms->SmsText;
    SmsCommand = m_sms->SmsCommand;

    FrameRecords = new QGroupBox(QStringLiteral("托管记录(仅显示最近100条)"), this);
    Controls::place(FrameRecords, QStringLiteral("FrameRecords"), {120, 2820, kWidth - 240, 4020});
    ListView1 = new QTreeWidget(FrameRecords);
    Controls::place(ListView1, QStringLiteral("ListView1"), {120, 330, kWidth - 480, 3060});
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->header()->setStretchLastSection(false);
    PicRefresh = Controls::pictureButton(FrameRecords, QStringLiteral("PicRefresh"),
                                         QStringLiteral(":/pictures/refresh.svg"), ShopsToolTip,
                                         {kWidth - 600, 0, 300, 300});
    PicRefresh->setAccessibleName(ShopsToolTip);
    Command2 = new QPushButton(QStringLiteral("查看更多记录"), FrameRecords);
    Controls::place(Command2, QStringLiteral("Command2"), {kWidth - 1860, 3480, 1500, 390});

    // Blanks are removed as the agent types. setText fires textChanged again, but the second pass
    // finds nothing to remove, which ends the recursion.
    connect(MainKey, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString kept = HostingRules::withoutBlanks(text);
        if (kept != text)
            MainKey->setText(kept);
    });
    connect(CommandOK, &QPushButton::clicked, this, &FormOffline::onCommandOK);
    connect(PicRefresh, &QToolButton::clicked, this, &FormOffline::loadRecords);
    // Shops are bound in the portal, not here. This button opens the portal's binding page, signed
    // in, and passes the IEForce setting along.
    connect(Command1, &QPushButton::clicked, this, [this] {
        m_context.OpenUrl(m_context.api.PortalJumpUrl(QStringLiteral("/umc/bind/?cc=1")), m_context.settings.IEForce);
    });
    // Opens the web page of hosting records, for records beyond those listed here.
    connect(Command2, &QPushButton::clicked, this, [this] {
        m_context.OpenUrl(m_context.api.WebQuickLoginUrl(QStringLiteral("/page/offline/query/")),
                          m_context.settings.IEForce);
    });
}

void FormOffline::createColumns()
{
    const QStringList headers = {QStringLiteral("淘宝订单号"), QStringLiteral("淘宝买家"), QStringLiteral("支付时间"),
                                 QStringLiteral("处理时间"),   QStringLiteral("订单状态"), QStringLiteral("订单描述")};
    // Each column gets the list's usable width divided by its divisor. With 600 of space, column 0
    // gets 120 and column 2 gets int(92.3) = 92. The six shares add up to about 97% of the width.
    const double divisors[] = {5, 6, 6.5, 6.5, 8, 6};
    ListView1->setColumnCount(int(headers.size()));
    ListView1->setHeaderLabels(headers);
    const double width = ListColumns::space(ListView1);
    for (int column = 0; column < int(headers.size()); ++column)
        ListView1->setColumnWidth(column, int(width / divisors[column]));
}

// Asks for the hosting state using the lower-case identity form. Both fillShops and load read the
// same reply.
QString FormOffline::requestState()
{
    return HttpPost(m_context.api.ApiHost(), QStringLiteral("/api/monitor/third.asp"), FormHeader,
                    m_context.api.identityBody(ServiceApi::IdentityForm::LowerCase));
}

// Rebuilds the shop box and m_shopIds in step, so entry i of the box names shop m_shopIds[i]. It
// also decides whether the start/stop button can be pressed.
void FormOffline::fillShops(const QString &reply)
{
    Offlist->clear();
    m_shopIds.clear();
    // Without an answer the box stays empty and starting is refused by the shop check.
    if (reply.isEmpty()) {
        CommandOK->setEnabled(true);
        return;
    }
    // A refused session is remembered for open(), which then discards the window and offers a new
    // login.
    m_sessionEnded = isSessionRefused(reply);
    if (m_sessionEnded) {
        Offlist->addItem(SessionEnded);
        CommandOK->setEnabled(false);
        return;
    }
    const HostingRules::State state = HostingRules::parseState(reply);
    // With no bound shop the box shows NoShop, the text refreshShops looks for, and the tooltip
    // invites a click to refresh.
    if (state.shops.isEmpty()) {
        Offlist->addItem(NoShop);
        CommandOK->setEnabled(false);
        Offlist->setToolTip(ShopsToolTip);
        return;
    }
    for (const HostingRules::Shop &shop : state.shops) {
        Offlist->addItem(shop.name);
        m_shopIds << shop.openId;
    }
    CommandOK->setEnabled(true);
    Offlist->setToolTip(QString());
}

void FormOffline::load()
{
    QPointer<FormOffline> alive(this);
    const QString reply = requestState();
    // An unload can end the wait and delete the window, so nothing is touched unless the form
    // still exists.
    if (!alive)
        return;
    fillShops(reply);
    if (m_sessionEnded)
        return;
    // The reply is parsed again here, because fillShops keeps only the shop list. The keyword,
    // status, time and options come from the same reply.
    const HostingRules::State state = HostingRules::parseState(reply);
    if (!state.keyword.isEmpty())
        MainKey->setText(state.keyword);
    // While hosting runs, the box shows the hosted shop's name as text and is locked. The button
    // then offers to stop.
    if (state.hosting) {
        Offlist->setEditText(state.hostedShop);
        Offlist->setEnabled(false);
        OffStatus->setText(QStringLiteral("已托管"));
        CommandOK->setText(StopCaption);
        CommandOK->setEnabled(true);
    }
    else {
        // When not hosting, the first listed entry is chosen. The box is empty only after an empty
        // reply, and then the state's shop name is set as text.
        if (Offlist->count() > 0)
            Offlist->setCurrentIndex(0);
        else
            Offlist->setEditText(state.hostedShop);
        OffStatus->setText(QStringLiteral("未托管"));
        CommandOK->setText(StartCaption);
    }
    // The time is shown only when ListTime can parse it; otherwise the "-" placeholder stays.
    if (ListTime::parse(state.lastTime))
        StartTime->setText(state.lastTime);
    for (int i = 0; i < HostingRules::Options; ++i)
        Check[size_t(i)]->setChecked(state.options[size_t(i)]);
    loadRecords();
}

void FormOffline::loadRecords()
{
    ListView1->clear();
    QPointer<FormOffline> alive(this);
    // The body is the identity followed by a query built from today's date.
    const QString reply = HttpPost(m_context.api.ApiHost(), QStringLiteral("/api/monitor/offlist.asp"), FormHeader,
                                   m_context.api.identityBody(ServiceApi::IdentityForm::LowerCase)
                                       + HostingRules::recordsQuery(Clock::today()));
    if (!alive)
        return;
    // The reply is URL-decoded before it is parsed into records.
    for (const HostingRules::Record &record : HostingRules::parseRecords(UrlDecode(reply))) {
        auto *item = new QTreeWidgetItem(ListView1, {record.tradeId, record.buyer, record.payTime, record.dealTime,
                                                     record.status, record.description});
        // The status text is compared with the display text for codes "1" and "2". Code 1 colours
        // the status column green, code 2 red, and any other status keeps the default colour.
        if (record.status == HostingRules::recordStatus(QStringLiteral("1")))
            item->setForeground(4, SucceededColour);
        else if (record.status == HostingRules::recordStatus(QStringLiteral("2")))
            item->setForeground(4, FailedColour);
        // The description is wider than its column.
        item->setToolTip(5, record.description);
    }
}

void FormOffline::refreshShops()
{
    // Runs only while the box shows NoShop and no refresh is already waiting. m_refreshing stops a
    // second focus change from sending another request during the wait.
    if (m_refreshing || Offlist->currentText() != NoShop)
        return;
    m_refreshing = true;
    QPointer<FormOffline> alive(this);
    const QString reply = requestState();
    if (!alive)
        return;
    // The flag is cleared only when the form has survived the wait.
    m_refreshing = false;
    fillShops(reply);
    if (Offlist->count() > 0)
        Offlist->setCurrentIndex(0);
}

bool FormOffline::eventFilter(QObject *watched, QEvent *event)
{
    // Focus entering or leaving the shop box or its line edit goes to LeaveWork::run, with
    // refreshShops as the action. The event still continues to QDialog's filter.
    if ((watched == Offlist || watched == Offlist->lineEdit())
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        LeaveWork::run(static_cast<QFocusEvent *>(event), Offlist, [this] { refreshShops(); });
    return QDialog::eventFilter(watched, event);
}

// Checks the fields in screen order and stops at the first failure, warning and focusing that
// field. For example, an empty keyword together with an empty password reports only the keyword.
bool FormOffline::checkFields()
{
    const auto refuse = [this](QWidget *field, const QString &text) {
        MessageBox::warning(this, text);
        field->setFocus();
        return false;
    };
    if (Offlist->currentText().isEmpty())
        return refuse(Offlist, QStringLiteral("请先选择需要托管的淘宝店铺!"));
    if (MainKey->text().isEmpty())
        return refuse(MainKey, QStringLiteral("请先输入监控关键字!"));
    if (!HostingRules::keywordValid(MainKey->text()))
        return refuse(MainKey, QStringLiteral("监控关键字必须为2-10位字符且不能有特殊字符!"));
    if (PassWord->text().isEmpty())
        return refuse(PassWord, QStringLiteral("请输入交易密码!"));
    return true;
}

void FormOffline::onCommandOK()
{
    // A press while a start, stop or SMS request waits for the service would send it twice.
    if (m_switching || m_sms->busy() || !checkFields())
        return;
    // The caption chooses between start and stop, and only a start sends a shop. m_shopIds.value
    // gives an empty string when the current index is -1, as when the box shows only text.
    HostingRules::Switch request;
    request.start = CommandOK->text() == StartCaption;
    if (request.start)
        request.shop = m_shopIds.value(Offlist->currentIndex());
    request.keyword = MainKey->text();
    for (int i = 0; i < HostingRules::Options; ++i)
        request.options[size_t(i)] = Check[size_t(i)]->isChecked();
    // Only the password's digest goes into the query, never its text.
    request.passwordDigest = Md5ShortForm(PassWord->text());

    QPointer<FormOffline> alive(this);
    // m_switching is set before the request and cleared after it. Presses and SMS requests are
    // therefore refused during the wait; on a deleted form the flag is simply left.
    m_switching = true;
    const QString reply = HttpGet(m_context.api.sessionUrl(QStringLiteral("/api/monitor/runoff.asp"))
                                  + HostingRules::switchQuery(request));
    if (!alive)
        return;
    m_switching = false;

    // Status 222 leads to the question about SMS verification, and the controls are left as they
    // were. Yes asks the SMS row to request a code.
    if (reply.contains(QLatin1String("<status>222</status>"))) {
        if (MessageBox::show(this, MessageBox::Question, QStringLiteral("提示"),
                             QStringLiteral("本次操作有更换托管店铺行为,需短信验证才能启动,是否需要验证?"),
                             MessageBox::YesNo)
            == MessageBox::Yes)
            m_sms->requestCode();
        return;
    }
    // Any reply without status 0, an empty one included, counts as a failure. Its msg tag is
    // shown, or an empty message when the reply has none.
    if (!reply.contains(QLatin1String("<status>0</status>"))) {
        MessageBox::failure(this, TagValue(reply, QStringLiteral("msg")).value_or(QString()));
        return;
    }
    // The start or stop time shown here comes from the client's clock.
    StartTime->setText(Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (request.start) {
        Offlist->setEnabled(false);
        OffStatus->setText(QStringLiteral("已托管"));
        CommandOK->setText(StopCaption);
        MessageBox::information(this, QStringLiteral("离线托管已成功启动，启动托管后有5-10分钟的淘宝订单同步时间。\r\n"
                                                     "在此期间如产生待发货的充值订单可能造成延迟发货，此为正常现象！"));
    }
    else {
        // After a stop, the box is unlocked and reset to its first entry.
        Offlist->setEnabled(true);
        if (Offlist->count() > 0)
            Offlist->setCurrentIndex(0);
        OffStatus->setText(QStringLiteral("未托管"));
        CommandOK->setText(StartCaption);
    }
}
