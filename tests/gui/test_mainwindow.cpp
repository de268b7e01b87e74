// The start-up checks, the main window's frame, the notification icon, the
// About box and shutdown.

#include "CannedHttpServer.h"
#include "GuiFixture.h"

#include "app/FormMain.h"
#include "app/FormTray.h"
#include "app/SkinFolder.h"
#include "app/Startup.h"
#include "orders/OrderListView.h"
#include "recharge/RechargePanel.h"
#include "platform/Prereq.h"
#include "ui/ClickableLabel.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Scripted mode is set once for the whole run, so boxes land in MessageBox::records() and take
    // their answer from setNextAnswer instead of waiting on a modal dialog.
    void initTestCase() { MessageBox::setScripted(true); }
    // Clearing before each test function and each data row makes every count of records start at
    // zero.
    void init() { MessageBox::clearRecords(); }

    // Each slot ending in _data only fills the table read by its namesake, and QtTest runs the
    // namesake once per row, fetching the columns by name.
    void startupEndsAtOnce_data();
    void startupEndsAtOnce();
    void startupShowsOrHides_data();
    void startupShowsOrHides();
    void localeWarning_data();
    void localeWarning();
    void nothingIsCreatedAfterRestartClose_data();
    void nothingIsCreatedAfterRestartClose();
    void skinFolder_data();
    void skinFolder();
    void loadAttachesSkin_data();
    void loadAttachesSkin();
    void resizeRules_data();
    void resizeRules();
    void sizeFromTheWindowSystem_data();
    void sizeFromTheWindowSystem();
    void minimiseHidesUntilTrayDoubleClick();
    void minimiseWithoutNotificationAreaKeepsWindow();
    void maximiseReturnsToNormal();
    void closeBoxAsks_data();
    void closeBoxAsks();
    void exitFromTrayAsksNothing();
    void changeAccountKeepsMainWindowAndTray();
    void aboutBox();
    void openUrl_data();
    void openUrl();
    void regionsAtTheirPlaces();
};

// Both rows end start-up before any window exists. A second instance ends silently with no page
// opened, while a missing runtime gives one warning and opens the prerequisite page.
void TestMainWindow::startupEndsAtOnce_data()
{
    QTest::addColumn<bool>("alone");
    QTest::addColumn<bool>("runtimePresent");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("prereqPageOpened");

    // The runtime is present here, so only the instance check can end start-up, and it shows no
    // box and starts no process.
    QTest::newRow("second instance") << false << true << QStringList() << false;
    // The sole instance fails the prerequisite check instead: one warning, then the prerequisite
    // page is opened.
    QTest::newRow("runtime missing")
        << true << false
        << QStringList{QStringLiteral("缺少软件运行必要组件,点击确定后下载补丁,补丁请以管理员身份运行!")} << true;
}

void TestMainWindow::startupEndsAtOnce()
{
    QFETCH(bool, alone);
    QFETCH(bool, runtimePresent);
    QFETCH(QStringList, messages);
    QFETCH(bool, prereqPageOpened);

    // The fakes reached through the folder are set before Startup is built and run, since run()
    // consults them on its way to deciding whether to go on.
    ClientFolder folder;
    folder.instance().alone = alone;
    folder.prereq().isPresent = runtimePresent;
    Startup startup(folder.context);

    // run() returns a null pointer when start-up ends early, and no FormMain may have been opened
    // on the way.
    QVERIFY(!startup.run());
    QVERIFY(!openForm(QStringLiteral("FormMain")));
    QStringList shown;
    // Every recorded box must carry the same title; only the texts are collected, in the order
    // shown, for one comparison with the row.
    for (const MessageBox::Record &record : MessageBox::records()) {
        QCOMPARE(record.title, QStringLiteral("警告"));
        shown << record.text;
    }
    QCOMPARE(shown, messages);
    // Either exactly one process was started, fallbackBrowser() with the prerequisite URL built
    // from the portal host, or none at all.
    const QList<QStringList> expectedStarts = prereqPageOpened
        ? QList<QStringList>{{fallbackBrowser(), PrereqUrl(folder.context.api.PortalHost())}}
        : QList<QStringList>{};
    QCOMPARE(folder.shell().started, expectedStarts);
    // Ending early writes nothing beside the executable.
    QVERIFY(!QDir(folder.context.skinFolder()).exists());
}

// /start alone starts hidden. Extra arguments or another spelling leave the window shown, and
// without a notification area /start gives a window that is shown but minimised.
void TestMainWindow::startupShowsOrHides_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("notificationArea");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("minimised");

    const QStringList start{QStringLiteral("/start")};
    QTest::newRow("no arguments") << QStringList() << true << true << false;
    QTest::newRow("/start") << start << true << false << false;
    QTest::newRow("/start with more") << QStringList{QStringLiteral("/start"), QStringLiteral("x")} << true << true << false;
    // The switch is compared case for case, so /START counts as some other argument.
    QTest::newRow("other argument") << QStringList{QStringLiteral("/START")} << true << true << false;
    // Without a notification area the hidden window could never come back.
    QTest::newRow("/start, no notification area") << start << false << true << true;
}

// Beside the row's visibility, every row checks the fixed window title, the tray tooltip and that
// the tray icon is visible even when the window is hidden. Start-up must show no box.
void TestMainWindow::startupShowsOrHides()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, notificationArea);
    QFETCH(bool, shown);
    QFETCH(bool, minimised);

    // The arguments go into the folder's context; the notification-area fake is set before run()
    // reads it.
    ClientFolder folder(arguments);
    folder.notificationArea().isAvailable = notificationArea;
    Startup startup(folder.context);
    QPointer<FormMain> main = startup.run();

    QVERIFY(main);
    QCOMPARE(main->isVisible(), shown);
    QCOMPARE(main->isMinimized(), minimised);
    QCOMPARE(main->windowTitle(), QStringLiteral("Tovalu智能充值系统"));
    QVERIFY(main->formTray());
    QCOMPARE(main->formTray()->TrayIcon->toolTip(), QStringLiteral("『Tovalu』智能充值系统"));
    QVERIFY(main->formTray()->TrayIcon->isVisible());
    QVERIFY(MessageBox::records().isEmpty());
}

// Only the simplified Chinese id passes without a box; the other two ids each give exactly one
// warning.
void TestMainWindow::localeWarning_data()
{
    QTest::addColumn<int>("localeId");
    QTest::addColumn<bool>("warned");

    QTest::newRow("simplified Chinese") << 2052 << false;
    QTest::newRow("US English") << 1033 << true;
    QTest::newRow("traditional Chinese") << 1028 << true;
}

// The warning never stops start-up: the window is visible in every row and the box count is
// exactly zero or one.
void TestMainWindow::localeWarning()
{
    QFETCH(int, localeId);
    QFETCH(bool, warned);

    ClientFolder folder;
    folder.locale().id = localeId;
    Startup startup(folder.context);
    QPointer<FormMain> main = startup.run();

    QVERIFY(main);
    QVERIFY(main->isVisible());
    QCOMPARE(MessageBox::records().size(), warned ? 1 : 0);
    if (warned) {
        QCOMPARE(MessageBox::records().first().icon, MessageBox::Warning);
        QCOMPARE(MessageBox::records().first().text,
                 QStringLiteral("你的系统默认语言非简体中文,请进入控制面板->区域和语言选项 设置为简体中文以确保软件兼容性！"));
    }
}

// The restart close comes during one of two boxes: the locale warning in row false, or the login's
// clock warning in row true.
void TestMainWindow::nothingIsCreatedAfterRestartClose_data()
{
    QTest::addColumn<bool>("duringLoad");
    QTest::newRow("while the locale warning is open") << false;
    QTest::newRow("while the main window logs in") << true;
}

// A finished update closes every window for the restart; start-up must then
// end without a main window, or the old process would keep running and hold
// the instance lock against the new version.
void TestMainWindow::nothingIsCreatedAfterRestartClose()
{
    QFETCH(bool, duringLoad);

    ClientFolder folder;
    CannedHttpServer server;
    Startup startup(folder.context);
    // The login path needs a canned login reply, the auto-login flag and saved credentials. The
    // reply's server time lies far from the local clock, which raises the clock warning.
    if (duringLoad) {
        // The automatic login's clock warning is the box open during the load.
        server.serve(QStringLiteral("/api/user/login.asp"),
                     "<status>0</status><userid>10001</userid><token>t</token>"
                     "<systime>2000-01-01 00:00:00</systime>");
        folder.setHosts(server.host());
        folder.set(IniKey::AutoLogin, QStringLiteral("1"));
        folder.set(IniKey::LoginName, QStringLiteral("demo"));
        folder.set(IniKey::PassWord, DemoPasswordHash);
    } else {
        // Otherwise the US English id brings up the locale warning, and that is the box open
        // during the close.
        folder.locale().id = 1033;
    }
    // What the installer does once the new version is in place.
    MessageBox::setWhileShown([&] { startup.closeAllWindows(); });

    // run() must see that its windows were closed while the box was up and return null instead of
    // a main window.
    const FormMain *main = startup.run();
    // The hook is removed at once, so no later box triggers closeAllWindows again.
    MessageBox::setWhileShown(nullptr);
    finishUnloading();

    QVERIFY(!main);
    // Exactly one box, the one during which the close came; start-up asked nothing after it.
    QCOMPARE(MessageBox::records().size(), 1);
    QVERIFY(!openForm(QStringLiteral("FormMain")));
    // Beside openForm, every top-level widget is checked by object name, which also finds a hidden
    // FormMain.
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY2(widget->objectName() != QLatin1String("FormMain"), "a main window was left behind");
}

// Skins are written only into a folder with no files. A missing or empty folder gets every skin;
// one file already there, even a hidden one, prevents any write.
void TestMainWindow::skinFolder_data()
{
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QStringList>("filesBefore");
    QTest::addColumn<QStringList>("filesAfter");

    // The expected contents of a fresh folder: one <id>.she for each id from FirstSkin through
    // LastSkin inclusive.
    QStringList skins;
    for (int id = SkinFolder::FirstSkin; id <= SkinFolder::LastSkin; ++id)
        skins << QStringLiteral("%1.she").arg(id);
    QTest::newRow("no folder") << false << QStringList() << skins;
    QTest::newRow("empty folder") << true << QStringList() << skins;
    QTest::newRow("folder with one file") << true << QStringList{QStringLiteral("mine.she")}
                                          << QStringList{QStringLiteral("mine.she")};
    QTest::newRow("folder with a hidden file") << true << QStringList{QStringLiteral(".keep")}
                                               << QStringList{QStringLiteral(".keep")};
}

void TestMainWindow::skinFolder()
{
    QFETCH(bool, folderExists);
    QFETCH(QStringList, filesBefore);
    QFETCH(QStringList, filesAfter);

    ClientFolder folder;
    QDir skinDir(folder.context.skinFolder());
    // mkpath(".") creates the skin folder itself, together with any missing parents.
    if (folderExists)
        QVERIFY(skinDir.mkpath(QStringLiteral(".")));
    // Opening each name write-only creates it as an empty file before start-up looks at the
    // folder.
    for (const QString &name : filesBefore) {
        QFile file(skinDir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    Startup startup(folder.context);
    QVERIFY(startup.run());

    // QDir::Hidden makes a dot-file count as present; sorting by name gives a stable order for the
    // comparison.
    QStringList present = skinDir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QCOMPARE(present, filesAfter);
    // Only skins written by start-up are compared byte for byte with the resource of the same name
    // under :/skins/. Files that were there before and names without .she are skipped.
    for (const QString &name : present) {
        if (!name.endsWith(QLatin1String(".she")) || filesBefore.contains(name))
            continue;
        QFile written(skinDir.filePath(name));
        QFile resource(QStringLiteral(":/skins/") + name);
        QVERIFY(written.open(QIODevice::ReadOnly) && resource.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), resource.readAll());
    }
}

// With no skin name, the only file in the folder is attached. A named skin is attached by that
// name, and Aero turns on only for the exact text 1, so " 01" leaves it off.
void TestMainWindow::loadAttachesSkin_data()
{
    QTest::addColumn<QString>("skinName");
    QTest::addColumn<QString>("aero");
    QTest::addColumn<QString>("attachedFile");
    QTest::addColumn<bool>("aeroOn");

    QTest::newRow("no skin named: first file") << QString() << QString() << QStringLiteral("only.she") << false;
    QTest::newRow("named skin") << QStringLiteral("119.she") << QStringLiteral("1") << QStringLiteral("119.she") << true;
    QTest::newRow("aero only when exactly 1") << QStringLiteral("119.she") << QStringLiteral(" 01") << QStringLiteral("119.she")
                                             << false;
}

void TestMainWindow::loadAttachesSkin()
{
    QFETCH(QString, skinName);
    QFETCH(QString, aero);
    QFETCH(QString, attachedFile);
    QFETCH(bool, aeroOn);

    // A single empty only.she is created and closed, so it is the folder's sole file when start-up
    // looks for a skin.
    ClientFolder folder;
    QDir skinDir(folder.context.skinFolder());
    QVERIFY(skinDir.mkpath(QStringLiteral(".")));
    QFile only(skinDir.filePath(QStringLiteral("only.she")));
    QVERIFY(only.open(QIODevice::WriteOnly));
    only.close();
    folder.set(IniKey::SkinName, skinName);
    folder.set(IniKey::Aero, aero);

    Startup startup(folder.context);
    QVERIFY(startup.run());
    // The skin fake must have received exactly one attach, with the full path inside the skin
    // folder.
    QCOMPARE(folder.skin().attached, QStringList{skinDir.filePath(attachedFile)});
    QCOMPARE(folder.skin().aero, aeroOn);
}

// twips(7000) is the least height. A row at it is kept, one below it is raised to it, and a taller
// one is kept as asked.
void TestMainWindow::resizeRules_data()
{
    QTest::addColumn<int>("requestedHeight");
    QTest::addColumn<int>("expectedHeight");

    QTest::newRow("taller") << 700 << 700;
    QTest::newRow("exactly the minimum") << twips(7000) << twips(7000);
    QTest::newRow("below the minimum") << 200 << twips(7000);
}

void TestMainWindow::resizeRules()
{
    QFETCH(int, requestedHeight);
    QFETCH(int, expectedHeight);

    ClientFolder folder;
    Startup startup(folder.context);
    QPointer<FormMain> main = startup.run();
    QVERIFY(main);

    // The requested width of 1000 is ignored: the width stays fixed at twips(4750) whatever is
    // asked.
    main->resize(1000, requestedHeight);
    QCOMPARE(main->width(), twips(4750));
    QCOMPARE(main->height(), expectedHeight);
    // The order frame gets what is left after twips(5150) of fixed content, and the list view
    // fills it. At the minimum height that is twips(7000) - twips(5150).
    QCOMPARE(main->FrameList->height(), expectedHeight - twips(5150));
    QCOMPARE(main->ListView1->height(), main->FrameList->height());
    // The three tool buttons sit twips(1100) above the bottom edge, whatever the height.
    for (QWidget *tool : {static_cast<QWidget *>(main->Icon1), static_cast<QWidget *>(main->Icon5),
                          static_cast<QWidget *>(main->Kf)})
        QCOMPARE(tool->y(), expectedHeight - twips(1100));
    // Both pop-up frames line up with the order frame across and end twips(50) above the tool row.
    // bottom() + 1 is used because QRect::bottom() is the last pixel inside the rectangle.
    for (QFrame *popup : {main->FrameSearch, main->FrameKf}) {
        QCOMPARE(popup->x(), main->FrameList->x());
        QCOMPARE(popup->width(), main->FrameList->width());
        QCOMPARE(popup->geometry().bottom() + 1, expectedHeight - twips(1100) - twips(50));
    }
}

// A window manager may ignore the size limits and hand the window any size:
// the window restores its width and least height itself.
void TestMainWindow::sizeFromTheWindowSystem_data()
{
    QTest::addColumn<QSize>("given");
    QTest::addColumn<QSize>("kept");
    // Every row expects the width twips(4750) and a height of at least twips(7000), whatever the
    // window system handed over.
    QTest::newRow("a row and a half high") << QSize(twips(4750), 250) << QSize(twips(4750), twips(7000));
    QTest::newRow("wider and taller") << QSize(500, 720) << QSize(twips(4750), 720);
    QTest::newRow("narrower and short") << QSize(200, 100) << QSize(twips(4750), twips(7000));
}

void TestMainWindow::sizeFromTheWindowSystem()
{
    QFETCH(QSize, given);
    QFETCH(QSize, kept);
    ClientFolder folder;
    Startup startup(folder.context);
    QPointer<FormMain> main = startup.run();
    QVERIFY(main);
    // The window must be exposed before its native window exists and can carry the resize back to
    // the widget.
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));

    // Through the native window, past the widget's own limits, as a window
    // manager's resize arrives.
    main->windowHandle()->resize(given);
    // QTRY_COMPARE waits, because the native resize and the window's correction both arrive as
    // events.
    QTRY_COMPARE(main->size(), kept);
    QCOMPARE(main->FrameList->height(), kept.height() - twips(5150));
    QCOMPARE(main->Icon1->y(), kept.height() - twips(1100));
}

void TestMainWindow::minimiseHidesUntilTrayDoubleClick()
{
    ClientFolder folder;
    Startup startup(folder.context);
    QPointer<FormMain> main = startup.run();
    QVERIFY(main && main->isVisible());

    // With a notification area, minimising hides the window entirely.
    main->setWindowState(Qt::WindowMinimized);
    QVERIFY(!main->isVisible());

    QSystemTrayIcon *tray = main->formTray()->TrayIcon;
    // A single click (Trigger) leaves the window hidden; only DoubleClick brings it back, in its
    // normal state.
    emit tray->activated(QSystemTrayIcon::Trigger);
    QVERIFY(!main->isVisible());
    emit tray->activated(QSystemTrayIcon::DoubleClick);
    QVERIFY(main->isVisible());
    QCOMPARE(main->windowState(), Qt::WindowNoState);
}

// Without a notification area a hidden window could not come back, so minimising leaves it visible
// and minimised.
void TestMainWindow::minimiseWithoutNotificationAreaKeepsWindow()
{
    ClientFolder folder;
    folder.notificationArea().isAvailable = false;
    Startup startup(folder.context);
    QPointer<FormMain> main = startup.run();
    QVERIFY(main);

    main->setWindowState(Qt::WindowMinimized);
    QVERIFY(main->isVisible());
    QVERIFY(main->isMinimized());
}

void TestMainWindow::maximiseReturnsToNormal()
{
    ClientFolder folder;
    Startup startup(folder.context);
    QPointer<FormMain> main = startup.run();
    QVERIFY(main);

    // Maximising is refused: the state falls back to none and the width stays at twips(4750).
    main->setWindowState(Qt::WindowMaximized);
    QCOMPARE(main->windowState(), Qt::WindowNoState);
    QCOMPARE(main->width(), twips(4750));
}

// No keeps both the main window and the tray form, while Yes destroys both.
void TestMainWindow::closeBoxAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("stillOpen");

    QTest::newRow("no") << int(MessageBox::No) << true;
    QTest::newRow("yes") << int(MessageBox::Yes) << false;
}

void TestMainWindow::closeBoxAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, stillOpen);

    ClientFolder folder;
    Startup startup(folder.context);
    QPointer<FormMain> main = startup.run();
    QVERIFY(main);
    QPointer<FormTray> tray = main->formTray();

    // The scripted answer is taken by the next question box, the one close() asks.
    MessageBox::setNextAnswer(MessageBox::Answer(answer));
    main->close();
    // Sending the posted DeferredDelete events runs any deleteLater() now, so the QPointers below
    // reflect destruction.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(MessageBox::records().size(), 1);
    const MessageBox::Record question = MessageBox::records().first();
    QCOMPARE(question.icon, MessageBox::Question);
    QCOMPARE(question.title, QStringLiteral("询问"));
    QCOMPARE(question.text, QStringLiteral("是否要退出系统?"));
    QCOMPARE(question.buttons, MessageBox::YesNo);
    // A QPointer turns null only when its object is destroyed, not when it is merely hidden.
    QCOMPARE(!main.isNull(), stillOpen);
    // The About box and with it the notification icon go with the main window.
    QCOMPARE(!tray.isNull(), stillOpen);
}

// Exit from the tray menu asks nothing and takes the main window and every child dialog with it.
void TestMainWindow::exitFromTrayAsksNothing()
{
    ClientFolder folder;
    Startup startup(folder.context);
    QPointer<FormMain> main = startup.run();
    QVERIFY(main);
    // A shown child dialog named FormNotice must be destroyed along with the main window.
    QPointer<QDialog> other = new QDialog(main);
    other->setObjectName(QStringLiteral("FormNotice"));
    other->show();

    main->formTray()->MenuExit->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QVERIFY(main.isNull());
    QVERIFY(other.isNull());
    QVERIFY(MessageBox::records().isEmpty());
}

// Change account closes the notice but keeps the main window and its tray form, then opens a
// modeless login dialog.
void TestMainWindow::changeAccountKeepsMainWindowAndTray()
{
    ClientFolder folder;
    Startup startup(folder.context);
    QPointer<FormMain> main = startup.run();
    QVERIFY(main);
    QPointer<QDialog> notice = new QDialog(main);
    notice->setObjectName(QStringLiteral("FormNotice"));
    notice->show();

    main->formTray()->MenuChange->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QVERIFY(notice.isNull());
    QVERIFY(main && main->formTray());
    QWidget *login = openForm(QStringLiteral("FormLogin"));
    QVERIFY(login);
    QVERIFY(!login->isModal());
    QCOMPARE(login->windowTitle(), QStringLiteral("客户端登录"));

    // A second request replaces the dialog; there is never more than one.
    main->formTray()->MenuChange->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Each top-level widget named FormLogin adds one, since a bool converts to 0 or 1, so a
    // leftover first dialog would make the count 2.
    int loginDialogs = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        loginDialogs += widget->objectName() == QLatin1String("FormLogin");
    QCOMPARE(loginDialogs, 1);
}

void TestMainWindow::aboutBox()
{
    // versionLine keeps only the day: the time of day in the argument leaves no trace in the text.
    QCOMPARE(FormTray::versionLine(QDateTime(QDate(2024, 5, 1), QTime(23, 59))),
             QStringLiteral("当前版本 V1.6.7  2024-05-01 发布"));

    ClientFolder folder;
    Startup startup(folder.context);
    QPointer<FormMain> main = startup.run();
    QVERIFY(main);
    FormTray *about = main->formTray();
    QCOMPARE(about->windowTitle(), QStringLiteral("关于"));
    // The live label's day is not fixed here, so only its constant start and end are checked.
    QVERIFY(about->Version->text().startsWith(QStringLiteral("当前版本 V1.6.7  ")));
    QVERIFY(about->Version->text().endsWith(QStringLiteral(" 发布")));

    // Closing the About box only hides it: after the deferred deletes it still exists and the tray
    // icon stays.
    about->show();
    about->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(main->formTray());
    QVERIFY(main->formTray()->TrayIcon->isVisible());

    // The web-site label opens WebSiteAddress through the desktop shell's opened list, not through
    // a started browser.
    QTest::mouseClick(about->WebSite, Qt::LeftButton);
    QCOMPARE(folder.shell().opened, QStringList{FormTray::WebSiteAddress});
}

// force 1 skips the desktop and starts fallbackBrowser() directly. 0 tries the desktop first and
// starts the browser only if that fails, and any other value, such as 2, acts as 0.
void TestMainWindow::openUrl_data()
{
    QTest::addColumn<int>("force");
    QTest::addColumn<bool>("desktopSucceeds");
    QTest::addColumn<bool>("askedDesktop");
    QTest::addColumn<bool>("startedBrowser");

    QTest::newRow("default browser") << 0 << true << true << false;
    QTest::newRow("default browser fails") << 0 << false << true << true;
    QTest::newRow("forced") << 1 << true << false << true;
    QTest::newRow("other values are not forced") << 2 << true << true << false;
}

void TestMainWindow::openUrl()
{
    QFETCH(int, force);
    QFETCH(bool, desktopSucceeds);
    QFETCH(bool, askedDesktop);
    QFETCH(bool, startedBrowser);

    ClientFolder folder;
    folder.shell().openSucceeds = desktopSucceeds;
    // The query with ? and & must reach the desktop and the browser as one unchanged argument.
    const QString url = QStringLiteral("http://example.test/a?b=1&c=2");
    folder.context.OpenUrl(url, force);

    QCOMPARE(folder.shell().opened, askedDesktop ? QStringList{url} : QStringList());
    const QList<QStringList> browserStarts = startedBrowser ? QList<QStringList>{{fallbackBrowser(), url}}
                                                            : QList<QStringList>();
    QCOMPARE(folder.shell().started, browserStarts);
}

void TestMainWindow::regionsAtTheirPlaces()
{
    ClientFolder folder;
    Startup startup(folder.context);
    QPointer<FormMain> main = startup.run();
    QVERIFY(main);

    // The tab strip stands on the frames; it may grow upward to its tabs' height.
    const QRect tabs = main->recharge().TabStrip1->geometry();
    // The strip's left edge is twips(120) and its bottom edge twips(1200 + 285). Its top may lie
    // above twips(1200) when the tabs are taller.
    QCOMPARE(tabs.x(), twips(120));
    QCOMPARE(tabs.bottom() + 1, twips(1200 + 285));
    QVERIFY(tabs.top() <= twips(1200));
    // The five frames FrameCZ_0 to FrameCZ_4 are found by object name and must be the same objects
    // as the recharge panel's array, all at one position.
    for (int i = 0; i < 5; ++i) {
        QFrame *frame = main->findChild<QFrame *>(QStringLiteral("FrameCZ_%1").arg(i));
        QCOMPARE(frame, main->recharge().FrameCZ[i]);
        QCOMPARE(frame->pos(), QPoint(twips(120), twips(1480)));
        QCOMPARE(frame->isVisible(), i == 0);
        // Recharging waits for a login.
        QCOMPARE(frame->isEnabled(), i == 4);
    }
    // Choosing tab 2 shows exactly frame 2 and hides the other four.
    main->recharge().TabStrip1->setCurrentIndex(2);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(main->recharge().FrameCZ[i]->isVisible(), i == 2);

    QCOMPARE(main->FrameList->pos(), QPoint(twips(50), twips(3840)));
    // The model has eight columns, of which 0, 6 and 7 are hidden.
    QCOMPARE(main->ListView1->model()->columnCount(), 8);
    QCOMPARE(main->ListView1->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("帐号"));
    QVERIFY(main->ListView1->isColumnHidden(0) && main->ListView1->isColumnHidden(6)
            && main->ListView1->isColumnHidden(7));
    QVERIFY(!main->FrameUpdate->isVisible());
    QCOMPARE(main->FrameUpdate->pos(), QPoint(twips(720), twips(3240)));
    QVERIFY(!main->FrameSearch->isVisible() && !main->FrameKf->isVisible());
    QCOMPARE(main->Icon4->toolTip(), QStringLiteral("系统设置"));

    // Each named label must carry a pointing-hand cursor.
    for (const char *name : {"UserName", "UserBalance", "NoShow", "Kf", "LevelTips", "DisTimes", "Switch", "Pickup"})
        QCOMPARE(main->findChild<QWidget *>(QLatin1String(name))->cursor().shape(), Qt::PointingHandCursor);

    // setUpdating(true) disables the whole window and shows the update frame with its message;
    // false undoes both.
    main->setUpdating(true);
    QVERIFY(!main->isEnabled());
    QVERIFY(main->FrameUpdate->isVisible());
    QCOMPARE(main->LabelUpdate->text(), QStringLiteral("升级程序正在更新,请稍等片刻..."));
    main->setUpdating(false);
    QVERIFY(main->isEnabled());
    QVERIFY(!main->FrameUpdate->isVisible());
}

// Generates main(), which creates the application object that widget tests need and runs every
// private slot in order.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
