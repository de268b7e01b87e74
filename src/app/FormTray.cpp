/*
 * Builds the About dialog and, with it, the notification icon and its menu. The dialog is fixed at
 * 5400 by 3690 twips and centred, and its text lines are placed at construction, while the banner
 * image waits for the first showing. The icon's menu shows this dialog itself. Account change,
 * exit and a double click on the icon leave only as signals, so the dialog holds none of that
 * work. The version line carries the executable's creation date, or its last change where the file
 * system keeps no creation time.
 */
#include "app/FormTray.h"

#include "BuildConfig.h"
#include "core/AppContext.h"
#include "core/UnloadForms.h"
#include "platform/TrayClicks.h"
#include "ui/ClickableLabel.h"
#include "ui/Controls.h"
#include "ui/NestedLoops.h"
#include "ui/Twips.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {
constexpr int kWidth = 5400;
constexpr int kHeight = 3690;

QDateTime executableDate()
{
    const QFileInfo executable(QCoreApplication::applicationFilePath());
    const QDateTime born = executable.birthTime();
    return born.isValid() ? born : executable.lastModified();
}
} // namespace

FormTray::FormTray(AppContext &context, QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                  | Qt::WindowCloseButtonHint)
    , m_context(context)
{
    setObjectName(QStringLiteral("FormTray"));
    setWindowTitle(QStringLiteral("关于"));
    setFixedSize(twips(kWidth), twips(kHeight));
    Controls::centreOnScreen(this);
    buildLines();
    buildTrayIcon();
}

QString FormTray::versionLine(const QDateTime &built)
{
    // Each arg() fills the lowest placeholder still left, so the three version numbers and the
    // date land in %1 to %4 in that order; the date is taken in local time, so the same build can
    // show a different day in another time zone.
    return QStringLiteral("当前版本 V%1.%2.%3  %4 发布")
        .arg(BuildConfig::VersionMajor)
        .arg(BuildConfig::VersionMinor)
        .arg(BuildConfig::VersionRevision)
        .arg(built.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")));
}

void FormTray::buildLines()
{
    m_banner = Controls::label(this, QStringLiteral("Banner"), QString(), {0, 0, kWidth, 1200});

    const auto line = [this](const char *name, const QString &text, int top) {
        // Every line shares one width, kWidth - 720 = 4680, leaving 360 on either side; the first
        // five tops step down by 330.
        QLabel *label = Controls::label(this, QLatin1String(name), text, {360, top, kWidth - 720, 300});
        return label;
    };
    line("Brand", QStringLiteral("托瓦鲁 · 便民充值专家"), 1380)->setStyleSheet(QStringLiteral("font-weight: bold;"));
    line("Product", QStringLiteral("『Tovalu』智能充值系统"), 1710);
    Version = line("Version", versionLine(executableDate()), 2040);
    line("Company", QStringLiteral("杭州托瓦鲁网络科技有限公司"), 2370);
    line("Rights", QStringLiteral("Copyright © 2009-2014 Tovalu. 保留所有权利"), 2700);
    line("WebSiteCaption", QStringLiteral("唯一官网:"), 3120);
    WebSite = Controls::link(this, QStringLiteral("WebSite"), WebSiteAddress, {1200, 3120, 3000, 300});
    Controls::setTextLook(WebSite, QColor(0, 0, 255), 9, true);
    WebSite->setCursor(Qt::PointingHandCursor);
    // The link opens its own text, so whatever WebSite shows is what gets opened; OpenUrl drops
    // anything that is not an http or https address.
    connect(WebSite, &ClickableLabel::clicked, this,
            [this] { m_context.OpenUrl(WebSite->text(), m_context.settings.IEForce); });
}

void FormTray::showEvent(QShowEvent *event)
{
    // Drawn on the first showing: the box is built at start-up with the
    // notification icon, and its banner's type would cost the start a font.
    if (m_banner->pixmap().isNull())
        m_banner->setPixmap(QIcon(QStringLiteral(":/pictures/about-banner.svg")).pixmap(m_banner->size()));
    QDialog::showEvent(event);
}

void FormTray::buildTrayIcon()
{
    Menu = new QMenu(this);
    Menu->setObjectName(QStringLiteral("Menu"));
    MenuAbout = Menu->addAction(QStringLiteral("关于Tovalu"));
    MenuAbout->setObjectName(QStringLiteral("MenuAbout"));
    MenuChange = Menu->addAction(QStringLiteral("切换帐号"));
    MenuChange->setObjectName(QStringLiteral("MenuChange"));
    Menu->addSeparator();
    MenuExit = Menu->addAction(QStringLiteral("退出系统"));
    MenuExit->setObjectName(QStringLiteral("MenuExit"));
    connect(MenuAbout, &QAction::triggered, this, [this] {
        // An About box already on screen is only brought forward rather than run a second time;
        // otherwise it runs modal inside a NestedLoops::Scope handed reject(), and it is not
        // opened at all once NestedLoops::ending() is true.
        if (isVisible())
            activateWindow();
        else if (!NestedLoops::ending()) {
            NestedLoops::Scope shown([this] { reject(); });
            exec();
        }
    });
    connect(MenuChange, &QAction::triggered, this, &FormTray::changeAccountRequested);
    connect(MenuExit, &QAction::triggered, this, &FormTray::exitRequested);

    TrayIcon = new QSystemTrayIcon(QIcon(QStringLiteral(":/pictures/tovalu.svg")), this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->setToolTip(TrayToolTip);
    TrayIcon->setContextMenu(Menu);
    connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a double click restores; the menu comes through setContextMenu, so every other
        // activation does nothing here.
        if (reason == QSystemTrayIcon::DoubleClick)
            emit restoreRequested();
    });
    TrayIcon->show();
    TrayClicks::passModalWindows();
}
