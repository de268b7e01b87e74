/*
 * Runs the client's start-up checks in order and then hands back the main window, serving
 * meanwhile as the updater's host. Each step can end the start by returning nullptr: a second
 * instance, an absent runtime prerequisite, or an update that closed the windows for its restart.
 * Update calls that arrive before the main window exists create and load it through mainWindow().
 * Once closeAllWindows has run, no window is made again, and those calls then do nothing, use the
 * idle downloader, or install at once.
 */
#include "app/Startup.h"

#include "core/AppContext.h"
#include "app/FormMain.h"
#include "app/SkinFolder.h"
#include "core/UnloadForms.h"
#include "platform/CrashReport.h"
#include "platform/NotificationArea.h"
#include "platform/Prereq.h"
#include "platform/Shell.h"
#include "platform/SingleInstance.h"
#include "platform/SystemLocale.h"
#include "ui/MessageBox.h"
#include "update/Updater.h"

Startup::Startup(AppContext &context)
    : m_context(context)
{
}

Startup::~Startup()
{
    // The updater is withdrawn from the context's updateCheck role before it is destroyed along
    // with this object, so the role is not left holding it.
    if (m_updater)
        m_context.updateCheck.withdraw(*m_updater);
}

FormMain *Startup::run()
{
    if (!m_context.singleInstance->acquire())
        return nullptr;

    if (!m_context.prereq->present()) {
        MessageBox::warning(nullptr,
                            QStringLiteral("缺少软件运行必要组件,点击确定后下载补丁,补丁请以管理员身份运行!"));
        m_context.shell->start(fallbackBrowser(), {PrereqUrl(m_context.api.PortalHost())});
        return nullptr;
    }

    const QString crashReport = CrashReport::takeUntold(m_context.appFolder());
    if (!crashReport.isEmpty())
        MessageBox::information(nullptr, QStringLiteral("程序上次意外退出,错误报告已保存在") + crashReport);

    SkinFolder::install(m_context.skinFolder());

    m_updater = std::make_unique<Updater>(m_context.settings, m_context.api, *this);
    m_updater->setPageOpener([this](const QString &url) { m_context.OpenUrl(url, m_context.settings.IEForce); });
    m_context.updateCheck.provide(*m_updater);
    m_updater->CheckForUpdate(0);
    // The update check can already have closed the windows for a restart through closeAllWindows.
    if (m_closedForRestart)
        return nullptr;

    // While this warning is open an update download may complete and close
    // the client for its restart.
    if (m_context.locale->defaultLocaleId() != SystemLocale::SimplifiedChinese)
        MessageBox::warning(nullptr, QStringLiteral("你的系统默认语言非简体中文,请进入控制面板->区域和语言选项 "
                                                    "设置为简体中文以确保软件兼容性！"));

    FormMain *main = mainWindow();
    if (!main)
        return nullptr;
    if (!m_context.startedHidden())
        main->show();
    else if (!m_context.notificationArea->available())
        main->showMinimized(); // started hidden, but there is no notification area to come back from
    return main;
}

FormMain *Startup::mainWindow()
{
    if (!m_main && !m_closedForRestart) {
        m_main = new FormMain(m_context);
        // The load logs in, which waits for the service: the client may be
        // closed for an update's restart meanwhile.
        m_main->load();
    }
    // QPointer clears itself when the window is deleted, so a deleted window is never returned.
    return m_closedForRestart ? nullptr : m_main.data();
}

Down &Startup::updateDownloader()
{
    FormMain *main = mainWindow();
    return main ? main->updateDownloader() : m_idleDownloader;
}

void Startup::setUpdating(bool busy)
{
    if (FormMain *main = mainWindow())
        main->setUpdating(busy);
}

void Startup::showUpdateProgress(qint64 received, qint64 total)
{
    if (FormMain *main = mainWindow())
        main->showUpdateProgress(received, total);
}

void Startup::whenOrdersSettled(std::function<void()> install)
{
    if (FormMain *main = mainWindow())
        main->whenOrdersSettled(std::move(install));
    else
        install();
}

void Startup::closeAllWindows()
{
    // Set before the forms unload, so no call that reaches mainWindow() during the unloading
    // creates a new window.
    m_closedForRestart = true;
    UnloadForms(QString(), QString());
}
