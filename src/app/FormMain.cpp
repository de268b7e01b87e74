#include "app/FormMain.h"

#include "account/AccountPanel.h"
#include "account/LoginPrompt.h"
#include "account/SessionLogin.h"
#include "core/AppContext.h"
#include "app/FormTray.h"
#include "app/SkinFolder.h"
#include "core/UnloadForms.h"
#include "hosting/FormOffline.h"
#include "messages/FormNotice.h"
#include "messages/FormPop.h"
#include "messages/MessageIndicator.h"
#include "messages/ServicePanel.h"
#include "net/Down.h"
#include "orders/OrderList.h"
#include "orders/OrderListView.h"
#include "orders/OrderSearch.h"
#include "phonebook/FormBook.h"
#include "receipts/FormPrint.h"
#include "platform/NotificationArea.h"
#include "platform/SkinEngine.h"
#include "recharge/BatchQueue.h"
#include "recharge/RechargePanel.h"
#include "recharge/SubmitButtons.h"
#include "recharge/Submission.h"
#include "settings/FormConfig.h"
#include "settings/FormVerifyCode.h"
#include "upgrade/FormLevelUp.h"
#include "ui/ClickableLabel.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/NestedLoops.h"
#include "ui/Twips.h"

#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace {
constexpr int kPopupHeightTwips = 2400;
constexpr int kToolWidthTwips = 750;
constexpr int kToolHeightTwips = 810;

// Controls that react to a click show the hand cursor; names of other
// windows' work that are not built yet are passed over.
const char *const kClickableControls[] = {
    "UserName", "UserBalance", "NoShow", "Kf", "LevelTips", "KfClose", "WebOrder", "DisTimes", "Switch", "Pickup",
    "KfPic_0", "KfPic_1", "KfPic_2", "KfPic_3", "KfPic_4", "KfPic_5", "KfPic_6", "KfPic_7",
};
} // namespace

FormMain::FormMain(AppContext &context)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                           | Qt::WindowCloseButtonHint)
    , m_context(context)
{
    setObjectName(QStringLiteral("FormMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The skin's background is drawn on the window itself.
    setAttribute(Qt::WA_StyledBackground);
    setWindowTitle(QStringLiteral("Tovalu智能充值系统"));
    // Only the height can change: the layout is designed for this width.
    setFixedWidth(twips(WidthTwips));
    setMinimumHeight(twips(MinimumHeightTwips));
    resize(twips(WidthTwips), twips(OpeningHeightTwips));
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect centred = rect();
        centred.moveCenter(screen->availableGeometry().center());
        move(centred.topLeft());
    }

    attachSkin();
    Down1 = new Down(this);
    Down1->setObjectName(QStringLiteral("Down1"));
    buildRegions();

    m_login = new SessionLogin(m_context, *this, this);
    m_prompt = new LoginPrompt(m_context, *m_login, *this, this);
    connect(m_panel, &AccountPanel::userNameClicked, this, &FormMain::onUserNameClicked);

    TimerAtLog = new QTimer(this);
    TimerAtLog->setObjectName(QStringLiteral("TimerAtLog"));
    TimerAtLog->setInterval(10000);
    m_indicator = new MessageIndicator(*m_panel->MsgCenter1, *m_panel->MsgCenter, *TimerAtLog,
                                       [this] { FormPop::open(m_context, this); }, this);
    connect(TimerAtLog, &QTimer::timeout, this, [this] { m_indicator->onTick(AtLogLimit); });
    wireWindows();
    layoutToHeight();
    m_context.windows.provide(*this);
}

FormMain::~FormMain()
{
    m_context.windows.withdraw(*this);
}

void FormMain::showSecuritySettings()
{
    FormConfig::showModal(m_context, this, true);
}

void FormMain::showNotice()
{
    FormNotice::open(m_context, this);
}

void FormMain::showLevelUp()
{
    // Its prices are asked before it shows: a second click meanwhile opens nothing.
    if (NestedLoops::isOpen(QStringLiteral("FormLevelUp")))
        return;
    QPointer<FormLevelUp> upgrade = new FormLevelUp(m_context, this);
    upgrade->load();
    if (upgrade)
        NestedLoops::exec(upgrade);
}

void FormMain::startLoginPrompt()
{
    m_prompt->start();
}

void FormMain::showOrderSearch()
{
    m_search->toggle();
}

void FormMain::showOfflineHosting()
{
    FormOffline::open(m_context, this);
}

void FormMain::showLoginDialog()
{
    m_prompt->openLogin(true);
}

void FormMain::showPhoneBook(const QString &number)
{
    FormBook::showModal(m_context, this, number);
}

void FormMain::showVerifyCode()
{
    NestedLoops::exec(new FormVerifyCode(m_context, this));
}

void FormMain::printReceipt(const OrderRecord &order)
{
    FormPrint::printOrder(m_context, this, order);
}

// The tool bar's windows and the service panel.
void FormMain::wireWindows()
{
    connect(Icon4, &QToolButton::clicked, this, [this] { FormConfig::showModal(m_context, this, false); });
    connect(Icon2, &QToolButton::clicked, this, [this] { m_context.windows->showNotice(); });
    connectSessionTool(Icon1, &WindowOpener::showOrderSearch);
    connectSessionTool(Icon3, &WindowOpener::showOfflineHosting);
    m_servicePanel = new ServicePanel(m_context, *FrameKf);
    connect(Kf, &QToolButton::clicked, m_servicePanel, &ServicePanel::toggle);
    connect(Icon5, &QToolButton::clicked, m_servicePanel, &ServicePanel::openRuvik);
}

void FormMain::buildRegions()
{
    m_recharge = new RechargePanel(m_context, this);
    m_panel = new AccountPanel(m_context, *Down1, m_recharge->FrameCZ[0], this);

    FrameUpdate = new QFrame(this);
    Controls::place(FrameUpdate, QStringLiteral("FrameUpdate"), {720, 3240, 3300, 900});
    FrameUpdate->setFrameShape(QFrame::StyledPanel);
    LabelUpdate = Controls::label(FrameUpdate, QStringLiteral("LabelUpdate"),
                                  QStringLiteral("升级程序正在更新,请稍等片刻..."), {150, 120, 3000, 300});
    LabelUpdate->setAlignment(Qt::AlignCenter);
    ProgressUpdate = new QProgressBar(FrameUpdate);
    Controls::place(ProgressUpdate, QStringLiteral("ProgressUpdate"), {150, 480, 3000, 270});
    ProgressUpdate->setAccessibleName(QStringLiteral("升级进度"));
    FrameUpdate->hide();

    buildOrderList();
    buildToolBar();
    connect(m_recharge, &RechargePanel::orderListTopChanged, this, &FormMain::placeOrderList);
    m_submission = new Submission(m_context, *Down1, this);
    connectSubmitButtons(*m_recharge, *m_submission);
}

void FormMain::buildOrderList()
{
    FrameList = new QFrame(this);
    Controls::place(FrameList, QStringLiteral("FrameList"), {50, 3840, 4650, 1850});
    m_orders = new OrderList(m_context, FrameList, this);
    ListView1 = m_orders->view();

    for (QFrame *popup : {FrameSearch = new QFrame(this), FrameKf = new QFrame(this)}) {
        popup->setFrameShape(QFrame::StyledPanel);
        popup->resize(FrameList->width(), twips(kPopupHeightTwips));
        popup->hide();
    }
    FrameSearch->setObjectName(QStringLiteral("FrameSearch"));
    FrameKf->setObjectName(QStringLiteral("FrameKf"));
    m_search = new OrderSearch(m_context, *FrameSearch, *FrameList);
}

void FormMain::buildToolBar()
{
    const struct
    {
        QToolButton *&button;
        const char *name;
        const char *picture;
        QString caption;
    } tools[] = {
        {Icon1, "Icon1", ":/pictures/tool-search.svg", QStringLiteral("订单查询")},
        {Icon2, "Icon2", ":/pictures/tool-notice.svg", QStringLiteral("查看公告")},
        {Icon3, "Icon3", ":/pictures/tool-hosting.svg", QStringLiteral("离线托管")},
        {Icon4, "Icon4", ":/pictures/tool-settings.svg", QStringLiteral("系统设置")},
        {Icon5, "Icon5", ":/pictures/tool-ruvik.svg", QStringLiteral("Ruvik")},
    };
    int left = 120;
    for (const auto &tool : tools) {
        tool.button = Controls::pictureButton(this, QLatin1String(tool.name), QLatin1String(tool.picture), tool.caption,
                                              {left, 0, kToolWidthTwips, kToolHeightTwips});
        tool.button->setText(tool.caption);
        left += kToolWidthTwips;
    }
    Kf = Controls::pictureButton(this, QStringLiteral("Kf"), QStringLiteral(":/pictures/tool-service.svg"),
                                 QStringLiteral("联系在线客服"), {left, 0, kToolWidthTwips, kToolHeightTwips});
    Kf->setText(QStringLiteral("在线客服"));
    // Captions under the pictures, in a smaller type so four characters fit.
    QFont captionFont = font();
    captionFont.setPointSize(8);
    for (QToolButton *tool : {Icon1, Icon2, Icon3, Icon4, Icon5, Kf}) {
        tool->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tool->setIconSize(QSize(24, 24));
        tool->setFont(captionFont);
    }
}

void FormMain::load()
{
    QPointer<FormMain> alive(this);
    Settings &settings = m_context.settings;
    const QString loginName = settings.ReadIni(QLatin1String(IniKey::LoginName));
    const QString passwordHash = settings.ReadIni(QLatin1String(IniKey::PassWord));
    const int autoLogin = settings.ReadIniInt(QLatin1String(IniKey::AutoLogin)).value_or(0);
    const int server = settings.ReadIniInt(QLatin1String(IniKey::Server)).value_or(0);
    settings.loadFlags();

    if (settings.ReadIni(QLatin1String(IniKey::Aero)) == QLatin1String("1"))
        m_context.skin->setAero(true);

    for (const char *name : kClickableControls) {
        if (auto *control = findChild<QWidget *>(QLatin1String(name)))
            control->setCursor(Qt::PointingHandCursor);
    }
    m_orders->createColumns();
    m_context.api.chooseApiHost(server);

    if (autoLogin == 1 && !loginName.isEmpty() && !passwordHash.isEmpty()) {
        m_login->Login(loginName, passwordHash);
        // Closed meanwhile (a finished update closes every window): nothing more is built.
        if (!alive || isUnloading(this))
            return;
    }
    m_recharge->selectFirstChannel();
    if (!alive)
        return;
    m_recharge->limitAmountBoxes();

    m_formTray = new FormTray(m_context, this);
    connect(m_formTray, &FormTray::restoreRequested, this, &FormMain::restoreFromTray);
    connect(m_formTray, &FormTray::changeAccountRequested, this, &FormMain::changeAccount);
    connect(m_formTray, &FormTray::exitRequested, this, &FormMain::exitFromTray);
    m_orders->createBalloon();

    AtLogLimit = int(QRandomGenerator::global()->bounded(99));
    TimerAtLog->start();
}

// Before the controls exist, each takes the skin's look when first shown;
// attached after them, every control would be styled twice (about a sixth of
// the start's work).
void FormMain::attachSkin()
{
    QString skinName = m_context.settings.ReadIni(QLatin1String(IniKey::SkinName));
    if (skinName.isEmpty())
        skinName = SkinFolder::firstFile(m_context.skinFolder());
    if (!skinName.isEmpty())
        m_context.skin->attach(QDir(m_context.skinFolder()).filePath(skinName));
}

void FormMain::enableRechargeFrames()
{
    m_recharge->enableFrames();
}

void FormMain::setUpdating(bool busy)
{
    setEnabled(!busy);
    // The notification icon's menu (carried by the About box, a window of
    // this one) stays usable: 退出系统 and 切换帐号 are always within reach.
    m_formTray->setEnabled(true);
    // Nothing has come yet: the bar moves without telling how far.
    ProgressUpdate->setRange(0, 0);
    FrameUpdate->setVisible(busy);
    FrameUpdate->raise();
}

void FormMain::showUpdateProgress(qint64 received, qint64 total)
{
    if (total <= 0) {
        ProgressUpdate->setRange(0, 0);
        return;
    }
    // In thousandths, so a file of any size fits the bar's whole numbers.
    ProgressUpdate->setRange(0, 1000);
    ProgressUpdate->setValue(int(qBound(qint64(0), received * 1000 / total, qint64(1000))));
}

void FormMain::whenOrdersSettled(std::function<void()> install)
{
    const auto settled = [this] {
        return !m_submission->batch().running() && !m_submission->replies().busy() && Down1->outstandingReads() == 0;
    };
    if (settled()) {
        install();
        return;
    }
    auto *wait = new QTimer(this);
    wait->setInterval(250);
    connect(wait, &QTimer::timeout, this, [wait, settled, install = std::move(install)] {
        if (!settled())
            return;
        wait->stop();
        wait->deleteLater();
        install();
    });
    wait->start();
}

void FormMain::closeAllWindows()
{
    UnloadForms(QString(), QString());
}

void FormMain::restoreFromTray()
{
    setWindowState(Qt::WindowNoState);
    show();
    setWindowState(Qt::WindowNoState);
    raise();
    activateWindow();
    ListView1->viewport()->update();
}

void FormMain::changeAccount()
{
    const QPointer<LoginPrompt> prompt(m_prompt);
    UnloadForms(QStringLiteral("FormTray"), QStringLiteral("FormMain"), [prompt] {
        if (prompt)
            prompt->openLogin(false);
    });
}

void FormMain::exitFromTray()
{
    if (m_submission->batch().waitingLines() > 0 && !confirmQuit())
        return;
    UnloadForms(QString(), QString());
}

bool FormMain::confirmQuit()
{
    BatchQueue &batch = m_submission->batch();
    const QString question = Submission::quitQuestion(batch.waitingLines());
    batch.setPaused(true);
    QPointer<FormMain> alive(this);
    const bool quit = MessageBox::show(this, MessageBox::Question, QStringLiteral("询问"), question, MessageBox::YesNo)
        == MessageBox::Yes;
    if (alive && !quit)
        batch.setPaused(false);
    return quit;
}

void FormMain::connectSessionTool(QToolButton *tool, void (WindowOpener::*open)())
{
    // The window is reached through the context at the click, like any other.
    connect(tool, &QToolButton::clicked, this, [this, open] {
        if (m_context.session.loggedIn())
            ((*m_context.windows).*open)();
        else
            m_context.windows->startLoginPrompt();
    });
}

void FormMain::onUserNameClicked()
{
    TimerAtLog->stop();
    if (!m_context.session.loggedIn())
        m_prompt->openLogin(true);
}

void FormMain::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Minimised, the client lives on in the notification area only; a desktop
    // without one keeps the minimised window in its task bar instead.
    if (windowState() & Qt::WindowMinimized) {
        if (m_context.notificationArea->available())
            hide();
    }
    else if (windowState() & Qt::WindowMaximized)
        setWindowState(windowState() & ~Qt::WindowMaximized);
}

void FormMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The size limits are hints that a window manager may ignore: the window
    // keeps its width and its least height itself, so the order list never
    // shrinks below a few rows.
    const QSize allowed(twips(WidthTwips), qMax(height(), twips(MinimumHeightTwips)));
    if (size() != allowed)
        resize(allowed);
    layoutToHeight();
}

// The order list takes up whatever height the window has beyond the fixed
// regions; the tool bar keeps its distance from the lower edge.
void FormMain::layoutToHeight()
{
    const int listHeight = height() - twips(ListAllowanceTwips);
    FrameList->resize(FrameList->width(), listHeight);
    ListView1->setGeometry(0, 0, FrameList->width(), listHeight);

    const int toolTop = height() - twips(ToolBarAllowanceTwips);
    for (QToolButton *tool : {Icon1, Icon2, Icon3, Icon4, Icon5, Kf})
        tool->move(tool->x(), toolTop);
    for (QFrame *popup : {FrameSearch, FrameKf})
        popup->setGeometry(FrameList->x(), toolTop - twips(PopupGapTwips) - popup->height(), FrameList->width(),
                           popup->height());
    update();
}

void FormMain::placeOrderList(int topTwips)
{
    const int top = twips(topTwips);
    FrameList->move(FrameList->x(), top);
    FrameList->resize(FrameList->width(), Icon1->y() - top - twips(200));
    ListView1->setGeometry(0, 0, FrameList->width(), FrameList->height());
}

// The window goes only by unloading, once every loop has returned: the
// agent's "是" asks for it, and the close waits while other loops still run.
void FormMain::closeEvent(QCloseEvent *event)
{
    if (isUnloading(this)) {
        event->accept();
        UnloadForms(QString(), QString());
        return;
    }
    event->ignore();
    if (!confirmQuit())
        return;
    UnloadForms(QString(), QString());
    // Unloaded at once (no other loop ran): this close, under way, is the main window's own.
    event->setAccepted(!NestedLoops::ending());
}
