#include "update/Updater.h"

#include "core/DataFolder.h"
#include "core/Settings.h"
#include "net/Down.h"
#include "net/Http.h"
#include "net/Reply.h"
#include "core/ServiceApi.h"
#include "ui/MessageBox.h"
#include "update/ExecutableReplacement.h"
#include "update/UpdateHost.h"
#include "update/UpdatePackage.h"
#include "update/UpdateVersion.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QStringList>
#include <QUrl>

Updater::Updater(const Settings &settings, const ServiceApi &api, UpdateHost &host, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_api(api)
    , m_host(host)
    , m_executablePath(QCoreApplication::applicationFilePath())
    , m_clientNumber(UpdateVersion::clientNumber())
{
}

void Updater::setExecutablePath(const QString &path)
{
    m_executablePath = path;
}

void Updater::setClientVersion(int major, int minor, int revision)
{
    m_clientNumber = UpdateVersion::number(major, minor, revision);
}

void Updater::setPageOpener(std::function<void(const QString &url)> openPage)
{
    m_openPage = std::move(openPage);
}

int Updater::CheckForUpdate(int channel)
{
    // One update at a time: a second would download again, install twice and
    // make the new executable the backup of itself.
    if (m_state != State::Idle) {
        MessageBox::information(nullptr, BusyText);
        return 1;
    }
    const bool testChannel =
        channel == 1 || m_settings.ReadIniFlag(QString::fromLatin1(IniKey::AutoUpdate));

    const QString reply = HttpGet(QStringLiteral("http://%1/api/sys/version.asp?verflag=%2")
                                      .arg(m_api.PrimaryApiHost())
                                      .arg(testChannel ? 1 : 0));
    const auto tag = [&reply](const char *name) {
        return TagValue(reply, QString::fromLatin1(name)).value_or(QString());
    };
    const auto offered = UpdateVersion::offeredNumber(tag("verid"));
    if (!offered || m_clientNumber >= *offered)
        return 0;

    const QStringList lines = {
        testChannel ? QStringLiteral("发现最新测试版本，请选择是否升级？")
                     : QStringLiteral("发现最新稳定版本，请升级！"),
        QStringLiteral("当前版本号: V") + UpdateVersion::text(m_clientNumber),
        QStringLiteral("最新版本号: V") + UpdateVersion::text(*offered) + QStringLiteral("  发布于:")
            + UpdateVersion::releaseDate(tag("vertime")),
        QString(),
        QStringLiteral("新版更新内容:"),
        QString(),
        tag("verdesc"),
    };
    const QString message = lines.join(QStringLiteral("\r\n"));

    // The system folders first, so no probe file is ever made in them.
    const QString folder = QFileInfo(m_executablePath).absolutePath();
    if (isSystemFolder(folder)) {
        announceElsewhere(message, QStringLiteral("本机的Tovalu由系统的软件包管理器安装，无法自动升级，请用软件包管理器升级。"),
                          tag("verurl"));
        return 1;
    }
    if (!isWritableFolder(folder)) {
        announceElsewhere(message, QStringLiteral("Tovalu所在的文件夹不可写入，无法自动升级。"), tag("verurl"));
        return 1;
    }

    if (testChannel) {
        if (MessageBox::show(nullptr, MessageBox::Question, QStringLiteral("询问"), message,
                             MessageBox::YesNo)
            != MessageBox::Yes)
            return 1;
    } else {
        MessageBox::information(nullptr, message);
    }

    m_offeredNumber = *offered;
    m_expectedSignature = tag("versign");
    m_state = State::Downloading;
    m_host.setUpdating(true);
    Down &down = m_host.updateDownloader();
    connect(&down, &Down::UpdateReceived, this, &Updater::onDownloaded, Qt::UniqueConnection);
    connect(&down, &Down::UpdateProgress, this, &Updater::onProgress, Qt::UniqueConnection);
    down.AsyncDown(tag("verurl"), QStringLiteral("Update"));
    return 1;
}

void Updater::onProgress(qint64 received, qint64 total)
{
    if (m_state == State::Downloading)
        m_host.showUpdateProgress(received, total);
}

void Updater::onDownloaded(const QByteArray &bytes)
{
    if (m_state != State::Downloading)
        return;
    // The signature binds the file to the version it was offered as, and only
    // a newer version replaces the running one: an older signed build cannot
    // come back as an update.
    if (bytes.isEmpty() || !UpdatePackage::isPlatformExecutable(bytes) || m_offeredNumber <= m_clientNumber
        || !UpdatePackage::isSigned(m_offeredNumber, bytes, m_expectedSignature)) {
        refuse();
        return;
    }
    // Closing the client would drop the lines of a batch not sent yet and the
    // answers still to come: the install waits until the orders have settled.
    m_state = State::Installing;
    QPointer<Updater> alive(this);
    m_host.whenOrdersSettled([alive, bytes] {
        if (alive)
            alive->InstallUpdate(bytes);
    });
}

void Updater::refuse()
{
    m_state = State::Idle;
    MessageBox::failure(nullptr, QStringLiteral("软件更新异常，请重试！"));
    m_host.setUpdating(false);
}

void Updater::InstallUpdate(const QByteArray &bytes)
{
    if (!ExecutableReplacement::replace(m_executablePath, bytes)) {
        refuse();
        return;
    }
    m_state = State::Installed;
    MessageBox::information(nullptr, QStringLiteral("版本升级完成，请重新启动软件！"));
    m_host.closeAllWindows();
}

void Updater::announceElsewhere(const QString &announcement, const QString &reason, const QString &downloadUrl)
{
    // The running executable stays as it is: a package's file is the package
    // manager's to replace, and a read-only folder takes no new file. The
    // agent gets the new version from its own download address.
    const QUrl download(downloadUrl);
    const bool canOpen = download.isValid()
        && (download.scheme() == QLatin1String("http") || download.scheme() == QLatin1String("https"));
    QString text = announcement + QStringLiteral("\r\n\r\n") + reason;
    if (canOpen)
        text += QStringLiteral("新版本可从即将打开的下载地址获取。");
    MessageBox::information(nullptr, text);
    if (canOpen && m_openPage)
        m_openPage(downloadUrl);
}
