#include "update/Updater.h"

#include "app/Settings.h"
#include "net/Down.h"
#include "net/Http.h"
#include "net/Reply.h"
#include "net/ServiceApi.h"
#include "ui/MessageBox.h"
#include "update/ExecutableReplacement.h"
#include "update/UpdateHost.h"
#include "update/UpdatePackage.h"
#include "update/UpdateVersion.h"

#include <QCoreApplication>
#include <QStringList>

namespace {
const QString kRefused = QStringLiteral("软件更新异常，请重试！");
} // namespace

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

int Updater::CheckForUpdate(int channel)
{
    if (m_settings.ReadIniFlag(QString::fromLatin1(IniKey::AutoUpdate)))
        channel = 1;

    const QString reply = HttpGet(QStringLiteral("http://%1/api/sys/version.asp?verflag=%2")
                                      .arg(m_api.PrimaryApiHost())
                                      .arg(channel == 1 ? 1 : 0));
    const auto offered = UpdateVersion::offeredNumber(TagValue(reply, QStringLiteral("verid")).value_or(QString()));
    if (!offered || m_clientNumber >= *offered)
        return 0;

    const QString url = TagValue(reply, QStringLiteral("verurl")).value_or(QString());
    const QStringList lines = {
        channel == 1 ? QStringLiteral("发现最新测试版本，请选择是否升级？")
                     : QStringLiteral("发现最新稳定版本，请升级！"),
        QStringLiteral("当前版本号: V") + UpdateVersion::text(m_clientNumber),
        QStringLiteral("最新版本号: V") + UpdateVersion::text(*offered) + QStringLiteral("  发布于:")
            + UpdateVersion::releaseDate(TagValue(reply, QStringLiteral("vertime")).value_or(QString())),
        QString(),
        QStringLiteral("新版更新内容:"),
        QString(),
        TagValue(reply, QStringLiteral("verdesc")).value_or(QString()),
    };
    const QString message = lines.join(QStringLiteral("\r\n"));

    if (channel == 1) {
        if (MessageBox::show(nullptr, MessageBox::Question, QStringLiteral("询问"), message,
                             MessageBox::YesNo)
            != MessageBox::Yes)
            return 1;
    } else {
        MessageBox::information(nullptr, message);
    }

    m_expectedSignature = TagValue(reply, QStringLiteral("versign")).value_or(QString());
    m_host.setUpdating(true);
    Down &down = m_host.updateDownloader();
    connect(&down, &Down::UpdateReceived, this, &Updater::InstallUpdate, Qt::UniqueConnection);
    down.AsyncDown(url, QStringLiteral("Update"));
    return 1;
}

void Updater::InstallUpdate(const QByteArray &bytes)
{
    if (bytes.isEmpty() || !UpdatePackage::isPlatformExecutable(bytes)
        || !UpdatePackage::isSigned(bytes, m_expectedSignature)
        || !ExecutableReplacement::replace(m_executablePath, bytes)) {
        refuse();
        return;
    }
    MessageBox::information(nullptr, QStringLiteral("版本升级完成，请重新启动软件！"));
    m_host.closeAllWindows();
}

void Updater::refuse()
{
    MessageBox::failure(nullptr, kRefused);
    m_host.setUpdating(false);
}
