/*
 * Builds and runs the login dialog: controls are laid out, wired and then filled from the stored
 * settings. The login button hashes the password unless the remembered mask still shows, points
 * the API at the chosen server and calls SessionLogin. On success the choices are written back,
 * the main window is shown and the dialog unloads itself. On failure the service's message is
 * shown and the dialog stays open.
 */
#include "account/FormLogin.h"

#include "account/LoginHost.h"
#include "account/Md5.h"
#include "account/SessionLogin.h"
#include "core/AppContext.h"
#include "core/UnloadForms.h"
#include "net/GbkValidator.h"
#include "net/ServerTest.h"
#include "ui/ClickableLabel.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QIcon>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace {
// This is the size with the settings frame closed; onSetting adds kFrameGrowth on top of it.
constexpr int kWidth = 4800;
constexpr int kHeight = 3000;
// The dialog grows by the settings frame and a margin when the frame opens.
constexpr int kFrameGrowth = 900 + 200;

// Line breaks and blanks never belong to a login name or a password.
void stripBlanks(QLineEdit *field)
{
    QString text = field->text();
    text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char(' '));
    // setText fires textChanged again and re-enters this function; that second pass finds nothing
    // to remove and stops here, so this comparison ends the recursion. Example: "ab c\n" becomes
    // "abc" in one pass.
    if (text != field->text())
        field->setText(text);
}
} // namespace

FormLogin::FormLogin(AppContext &context, SessionLogin &login, LoginHost &host)
    : QDialog(host.mainWindow(), Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_context(context)
    , m_login(login)
    , m_host(host)
{
    Controls::setUpForm(this, QStringLiteral("FormLogin"), QStringLiteral("客户端登录"), kWidth, kHeight);
    buildControls();
    connectControls();
    // load runs after connectControls so the loaded values pass through the same handlers: blanks
    // are stripped from the stored name, and an auto-login flag without a saved password is
    // cleared.
    load();
}

void FormLogin::buildControls()
{
    auto *banner = Controls::label(this, QStringLiteral("LoginBanner"), QString(), {0, 0, kWidth, 900});
    banner->setPixmap(QIcon(QStringLiteral(":/pictures/login-banner.svg")).pixmap(banner->size()));

    QLabel *nameCaption = Controls::label(this, QStringLiteral("LabelName"), QStringLiteral("帐 号"), {360, 1125, 600, 300});
    LoginName = new QLineEdit(this);
    Controls::place(LoginName, QStringLiteral("LoginName"), {1020, 1080, 2640, 360});
    LoginName->setAccessibleName(QStringLiteral("帐号"));
    nameCaption->setBuddy(LoginName);
    LoginName->setValidator(new GbkValidator(LoginName));
    RegUser = Controls::link(this, QStringLiteral("RegUser"), QStringLiteral("注册帐号"), {3810, 1125, 900, 300});

    QLabel *passCaption = Controls::label(this, QStringLiteral("LabelPass"), QStringLiteral("密 码"), {360, 1545, 600, 300});
    PassWord = new QLineEdit(this);
    Controls::place(PassWord, QStringLiteral("PassWord"), {1020, 1500, 2640, 360});
    PassWord->setAccessibleName(QStringLiteral("密码"));
    passCaption->setBuddy(PassWord);
    Controls::maskPassword(PassWord);
    PassWord->setValidator(new GbkValidator(PassWord));
    CallPass = Controls::link(this, QStringLiteral("CallPass"), QStringLiteral("找回密码"), {3810, 1545, 900, 300});

    SavePass = new QCheckBox(QStringLiteral("记住密码"), this);
    Controls::place(SavePass, QStringLiteral("SavePass"), {1020, 1950, 1500, 300});
    Setting = Controls::link(this, QStringLiteral("Setting"), QStringLiteral("登录设置"), {2880, 1950, 780, 300});
    for (ClickableLabel *link : {RegUser, CallPass, Setting}) {
        Controls::setTextLook(link, QColor(0, 0, 255), 9, true);
        link->setCursor(Qt::PointingHandCursor);
    }

    Command1 = new QPushButton(QStringLiteral("登录"), this);
    Controls::place(Command1, QStringLiteral("Command1"), {1020, 2370, 2640, 450});
    // No default button: Enter logs in from the password field only, once.
    Command1->setAutoDefault(false);

    FrameLogin = new QFrame(this);
    Controls::place(FrameLogin, QStringLiteral("FrameLogin"), {360, 2970, 4080, 900});
    FrameLogin->setFrameShape(QFrame::StyledPanel);
    AutoLogin = new QCheckBox(QStringLiteral("自动登录"), FrameLogin);
    Controls::place(AutoLogin, QStringLiteral("AutoLogin"), {150, 90, 1500, 300});
    Controls::label(FrameLogin, QStringLiteral("LabelServer"), QStringLiteral("服务器:"), {150, 495, 660, 300});
    Server = new QComboBox(FrameLogin);
    Controls::place(Server, QStringLiteral("Server"), {810, 450, 2010, 360});
    // Item order matters: selectServer maps index 0 to the primary host and 1 to the backup host,
    // and the item data is never read.
    Server->addItem(QStringLiteral("双线服务器1"), 0);
    Server->addItem(QStringLiteral("双线服务器2"), 1);
    VTest = new QPushButton(QStringLiteral("测试"), FrameLogin);
    VTest->setAutoDefault(false);
    Controls::place(VTest, QStringLiteral("VTest"), {2940, 450, 960, 360});
    FrameLogin->hide();
}

void FormLogin::connectControls()
{
    connect(LoginName, &QLineEdit::textChanged, this, [this] { stripBlanks(LoginName); });
    connect(PassWord, &QLineEdit::textChanged, this, [this] { stripBlanks(PassWord); });
    connect(PassWord, &QLineEdit::returnPressed, this, &FormLogin::onCommand1);
    connect(Command1, &QPushButton::clicked, this, &FormLogin::onCommand1);
    // Greyed while any login runs, also an automatic one or the watchdog's.
    Command1->setEnabled(!m_login.isRunning());
    connect(&m_login, &SessionLogin::runningChanged, Command1, [this](bool running) { Command1->setEnabled(!running); });
    connect(SavePass, &QCheckBox::toggled, this, [this](bool saved) {
        if (!saved)
            AutoLogin->setChecked(false);
    });
    // Logging in automatically needs the remembered password.
    connect(AutoLogin, &QCheckBox::toggled, this, [this](bool automatic) {
        if (automatic && !SavePass->isChecked())
            AutoLogin->setChecked(false);
    });
    // eventFilter redirects focus on these boxes to whichever control has to be filled first.
    AutoLogin->installEventFilter(this);
    SavePass->installEventFilter(this);
    connect(Setting, &ClickableLabel::clicked, this, &FormLogin::onSetting);
    connect(Server, &QComboBox::currentIndexChanged, this, &FormLogin::selectServer);
    connect(VTest, &QPushButton::clicked, this, &FormLogin::onVTest);
    connect(RegUser, &ClickableLabel::clicked, this, [this] {
        // Both links open pages under the portal host of the current API settings and pass the
        // IEForce setting along with the address.
        m_context.OpenUrl(QLatin1String("http://") + m_context.api.PortalHost() + QLatin1String("/umc/reg/phone/"),
                          m_context.settings.IEForce);
    });
    connect(CallPass, &ClickableLabel::clicked, this, [this] {
        m_context.OpenUrl(QLatin1String("http://") + m_context.api.PortalHost()
                              + QLatin1String("/umc/forgot/password/"),
                          m_context.settings.IEForce);
    });
}

void FormLogin::load()
{
    placeBesideMainWindow();
    const Settings &settings = m_context.settings;
    LoginName->setText(settings.ReadIni(QLatin1String(IniKey::LoginName)));
    const QString remembered = settings.ReadIni(QLatin1String(IniKey::PassWord));
    // A stored value as long as the mask is taken as the saved hash, and the field then shows the
    // mask. The empty value written when remember was off leaves the field empty.
    if (remembered.size() == RememberedMask.size()) {
        PassWord->setText(RememberedMask);
        m_passwordHash = remembered;
    }
    SavePass->setChecked(settings.ReadIniFlag(QLatin1String(IniKey::SavePass)));
    if (SavePass->isChecked())
        AutoLogin->setChecked(settings.ReadIniFlag(QLatin1String(IniKey::AutoLogin)));
    const int server = settings.ReadIniInt(QLatin1String(IniKey::Server)).value_or(0);
    Server->setCurrentIndex(server >= 0 && server < Server->count() ? server : 0);
    // This is called directly because setCurrentIndex emits currentIndexChanged only on a change.
    // The box already sits at 0 after its items are added, so loading 0 would otherwise leave
    // m_serverHost unset.
    selectServer(Server->currentIndex());
}

void FormLogin::placeBesideMainWindow()
{
    const QWidget *main = m_host.mainWindow();
    if (main->isVisible()) {
        // Beside a visible main window, the dialog keeps the same left edge and takes one third of
        // the main window's bottom coordinate as its top. Otherwise it is centred on the primary
        // screen's free area.
        move(main->x(), (main->y() + main->height()) / 3);
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect centred = rect();
        centred.moveCenter(screen->availableGeometry().center());
        move(centred.topLeft());
    }
}

void FormLogin::selectServer(int index)
{
    if (index == 0)
        m_serverHost = m_context.api.PrimaryApiHost();
    else if (index == 1)
        m_serverHost = m_context.api.BackupApiHost();
}

bool FormLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // Focus on AutoLogin while SavePass is unticked moves to SavePass, and focus on SavePass
        // with an empty password moves to PassWord. This leads the agent to the prerequisite
        // first.
        if (watched == AutoLogin && !SavePass->isChecked())
            SavePass->setFocus();
        else if (watched == SavePass && PassWord->text().isEmpty())
            PassWord->setFocus();
    }
    return QDialog::eventFilter(watched, event);
}

void FormLogin::onSetting()
{
    const bool opening = FrameLogin->isHidden();
    FrameLogin->setVisible(opening);
    const int growth = twips(kFrameGrowth);
    // Opening adds the converted growth and closing removes the same amount, so two clicks restore
    // the height; setFixedHeight also stops manual resizing.
    setFixedHeight(height() + (opening ? growth : -growth));
}

void FormLogin::onVTest()
{
    if (serverTest(m_serverHost))
        MessageBox::information(this, QStringLiteral("正常访问!"));
    else
        MessageBox::failure(this, QStringLiteral("您可能连不上这台服务器!"));
}

void FormLogin::onCommand1()
{
    // A call is ignored while any login runs, so Enter and a click, or a manual and an automatic
    // login, never overlap.
    if (m_login.isRunning())
        return;
    if (LoginName->text().isEmpty()) {
        MessageBox::warning(this, QStringLiteral("请输入登录帐号名"));
        return;
    }
    if (PassWord->text().isEmpty()) {
        MessageBox::warning(this, QStringLiteral("请输入登录密码"));
        return;
    }
    // While the mask is unchanged, the stored hash is sent as it is; any typed password is hashed
    // afresh.
    if (PassWord->text() != RememberedMask)
        m_passwordHash = Md5ShortForm(PassWord->text());
    // The host switches before Login is called and stays switched even if the login fails.
    m_context.api.setApiHost(m_serverHost);

    QPointer<FormLogin> alive(this);
    const QString result = m_login.Login(LoginName->text(), m_passwordHash);
    // If the dialog was destroyed while Login ran, alive is null and nothing of the dialog may be
    // touched any more.
    if (!alive)
        return;
    // Login returns "0" on success; any other text is shown in the failure box, and the dialog
    // stays open for another try.
    if (result != QLatin1String("0")) {
        MessageBox::failure(this, result);
        return;
    }

    Settings &settings = m_context.settings;
    const auto flag = [](const QCheckBox *box) { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
    settings.WriteIni(QLatin1String(IniKey::LoginName), LoginName->text());
    settings.WriteIni(QLatin1String(IniKey::PassWord), SavePass->isChecked() ? m_passwordHash : QString());
    settings.WriteIni(QLatin1String(IniKey::SavePass), flag(SavePass));
    settings.WriteIni(QLatin1String(IniKey::AutoLogin), flag(AutoLogin));
    settings.WriteIni(QLatin1String(IniKey::Server), QString::number(Server->currentIndex()));
    m_host.showMainWindow();
    unloadForm(this);
}
