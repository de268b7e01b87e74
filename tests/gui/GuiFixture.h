#pragma once

// Helpers shared by the window tests: recording stand-ins for the platform
// services and a client folder of its own for each test.

#include "core/AppContext.h"
#include "core/UnloadForms.h"
#include "platform/Autostart.h"
#include "platform/MachineSources.h"
#include "platform/NotificationArea.h"
#include "platform/Prereq.h"
#include "platform/Shell.h"
#include "platform/SingleInstance.h"
#include "platform/SkinEngine.h"
#include "platform/SoundPlayer.h"
#include "platform/SystemLocale.h"
#include "platform/UsbKey.h"
#include "ui/NestedLoops.h"

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

// Lets an unloading that waits for loops to return complete, and deletes
// what it closed.
inline void finishUnloading()
{
    while (NestedLoops::ending())
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct RecordingShell final : Shell
{
    bool openSucceeds = true;
    QStringList opened;
    QList<QStringList> started; // program first, then its arguments

    bool open(const QString &url) override
    {
        opened << url;
        return openSucceeds;
    }
    void start(const QString &program, const QStringList &arguments) override
    {
        started << (QStringList{program} + arguments);
    }
};

struct FixedNotificationArea final : NotificationArea
{
    bool isAvailable = true;
    bool available() const override { return isAvailable; }
};

struct FixedInstance final : SingleInstance
{
    bool alone = true;
    bool acquire() override { return alone; }
};

struct FixedLocale final : SystemLocale
{
    int id = SimplifiedChinese;
    int defaultLocaleId() const override { return id; }
};

struct FixedPrereq final : Prereq
{
    bool isPresent = true;
    bool present() const override { return isPresent; }
};

struct RecordingSkin final : SkinEngine
{
    QStringList attached;
    bool aero = false;
    bool attach(const QString &skinFile) override
    {
        attached << skinFile;
        return true;
    }
    void setAero(bool on) override { aero = on; }
};

struct SilentSound final : SoundPlayer
{
    void play(const QString &) override {}
};

// Start at logon as a switch: what was asked, and whether the system allows it.
struct RecordingAutostart final : Autostart
{
    bool allowed = true;
    bool registered = false;
    int adds = 0;
    bool add() override
    {
        ++adds;
        registered = allowed;
        return allowed;
    }
    void remove() override { registered = false; }
};

// A machine whose first disk has a known serial, so the identifier on the wire is fixed.
struct FixedMachine final : MachineSources
{
    DiskReading disk(int drive) const override { return {drive == 0 ? QStringLiteral("abc") : QString(), true}; }
    QList<NetworkAdapter> adapters() const override { return {}; }
};

struct NoUsbKey final : UsbKey
{
    std::optional<QByteArray> readHardwareId(const QByteArray &) const override { return std::nullopt; }
};

// "abc" on drive 0 gives this identifier.
inline const QString FixedHardwareAddress = QStringLiteral("3CD24FB0D6963F7D");
// The password hash of "123456", the demo accounts' password.
inline const QString DemoPasswordHash = QStringLiteral("49ba59abbe56e057");

// A client folder with config.ini and an AppContext whose platform services record.
class ClientFolder
{
public:
    explicit ClientFolder(const QStringList &arguments = {})
        : context(dir.path(), arguments)
    {
        context.shell = std::make_unique<RecordingShell>();
        context.singleInstance = std::make_unique<FixedInstance>();
        context.locale = std::make_unique<FixedLocale>();
        context.prereq = std::make_unique<FixedPrereq>();
        context.skin = std::make_unique<RecordingSkin>();
        context.sound = std::make_unique<SilentSound>();
        context.machine = std::make_unique<FixedMachine>();
        context.usbKey = std::make_unique<NoUsbKey>();
        context.notificationArea = std::make_unique<FixedNotificationArea>();
        context.autostart = std::make_unique<RecordingAutostart>();
        // Nothing listens on port 1: calls that are not pointed at a service fail at once.
        setHosts(QStringLiteral("127.0.0.1:1"));
    }

    // The windows built on this folder's context go before it does.
    ~ClientFolder()
    {
        UnloadForms(QString(), QString());
        finishUnloading();
    }

    void set(const char *key, const QString &value) { context.settings.WriteIni(QLatin1String(key), value); }
    QString get(const char *key) const { return context.settings.ReadIni(QLatin1String(key)); }

    void setHosts(const QString &host)
    {
        for (const char *key : {IniKey::PrimaryApiHost, IniKey::BackupApiHost, IniKey::PortalHost, IniKey::AuxApiHost})
            set(key, host);
        context.api.setApiHost(host);
    }

    RecordingShell &shell() { return static_cast<RecordingShell &>(*context.shell); }
    FixedInstance &instance() { return static_cast<FixedInstance &>(*context.singleInstance); }
    FixedLocale &locale() { return static_cast<FixedLocale &>(*context.locale); }
    FixedPrereq &prereq() { return static_cast<FixedPrereq &>(*context.prereq); }
    RecordingSkin &skin() { return static_cast<RecordingSkin &>(*context.skin); }
    FixedNotificationArea &notificationArea() { return static_cast<FixedNotificationArea &>(*context.notificationArea); }
    RecordingAutostart &autostart() { return static_cast<RecordingAutostart &>(*context.autostart); }

    QTemporaryDir dir;
    AppContext context;
};

// A test's stand-in for one role of a context: it plays the role from its
// construction to its end and does nothing but what it overrides (or, with
// another base, what that base does).
template <class Interface, class Base = typename Interface::Nobody>
class StandIn : public Base
{
public:
    explicit StandIn(Role<Interface> &role)
        : m_role(role)
    {
        role.provide(*this);
    }
    ~StandIn() override { m_role.withdraw(*this); }
    StandIn(const StandIn &) = delete;
    StandIn &operator=(const StandIn &) = delete;

private:
    Role<Interface> &m_role;
};

// The open top-level window with this object name, or nullptr.
inline QWidget *openForm(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    }
    return nullptr;
}
