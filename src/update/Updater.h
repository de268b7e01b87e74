#pragma once

#include "core/UpdateCheck.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class ServiceApi;
class Settings;
class UpdateHost;

// The client's self-update. CheckForUpdate asks the primary API host for the
// latest version of a channel (0 stable, 1 test); a newer stable version is
// announced and downloaded at once, a newer test version only when the agent
// agrees. While the download runs the main window is disabled behind its
// update notice. InstallUpdate receives the download: a file that is this
// platform's executable and carries a valid signature from the update key
// replaces the running executable (the old one is kept as its ".bak" backup),
// the agent is told to restart and every window closes. Anything else is
// refused and nothing on disk changes. A client installed by the package
// manager (in a system folder) is updated by the package manager, and one in a
// folder the agent cannot write by hand: the check announces the new version,
// says why it is not installed, and opens the new version's download address.
//
// One update runs at a time: a check while one downloads or installs only
// says so. A download that has come waits, before it is installed and the
// client closes, until no order is on its way (UpdateHost::whenOrdersSettled).
class Updater : public QObject, public UpdateCheck
{
    Q_OBJECT

public:
    Updater(const Settings &settings, const ServiceApi &api, UpdateHost &host,
            QObject *parent = nullptr);

    // What a check says while an update is under way.
    static inline const QString BusyText = QStringLiteral("升级程序正在更新,请稍等片刻...");

    // 1 when a newer version was found (installed or declined), or an update
    // is under way, else 0. The setting AutoUpdate "1" turns a stable check
    // into a test-channel check.
    int CheckForUpdate(int channel) override;

    // The file replaced by an update: the running executable unless changed.
    void setExecutablePath(const QString &path);
    // The version this client calls its own: the built version unless changed.
    void setClientVersion(int major, int minor, int revision);
    // Opens a web page for the agent: the download of a version this client cannot install itself.
    void setPageOpener(std::function<void(const QString &url)> openPage);

private:
    enum class State { Idle, Downloading, Installing, Installed };

    // The completion of the "Update" download (the updater connects itself to
    // the host's downloader when it starts one): a file that is not this
    // platform's signed executable of the version offered is refused at once.
    void onDownloaded(const QByteArray &bytes);
    void onProgress(qint64 received, qint64 total);
    // Puts the checked download in place of the executable and closes the
    // client; a failure is told and the update ends.
    void InstallUpdate(const QByteArray &bytes);
    // "软件更新异常，请重试！": the update ends, the main window comes back.
    void refuse();
    // Announces a version this client cannot install itself, for reason, and
    // opens its download address when that is a web address.
    void announceElsewhere(const QString &announcement, const QString &reason, const QString &downloadUrl);

    const Settings &m_settings;
    const ServiceApi &m_api;
    UpdateHost &m_host;
    QString m_executablePath;
    qint64 m_clientNumber;
    // The version being downloaded and the signature announced with it.
    qint64 m_offeredNumber = 0;
    QString m_expectedSignature;
    std::function<void(const QString &url)> m_openPage;
    State m_state = State::Idle;
};
