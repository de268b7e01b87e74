#pragma once

#include "core/OrderRecord.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/ServiceApi.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Autostart;
class DefaultPrinter;
class MachineSources;
class NotificationArea;
class Prereq;
class ProtocolHandlers;
class Shell;
class SingleInstance;
class SkinEngine;
class SoundPlayer;
class SystemLocale;
class UsbKey;

// What every window of the client shares: the settings, the session, the
// service addresses, the platform services (each replaceable by tests) and
// the few entry points by which one subsystem reaches another.
class AppContext
{
public:
    // appFolder: where config.ini, pb.db and the "Skin" folder live (the
    // executable's folder, or the per-user data folder when that one cannot
    // be written: see clientDataFolder); arguments: the command line after
    // the program name.
    AppContext(const QString &appFolder, const QStringList &arguments);
    ~AppContext();

    QString appFolder() const { return m_appFolder; }
    QString skinFolder() const;
    const QStringList &arguments() const { return m_arguments; }
    // Started by the autostart entry: the single argument "/start".
    bool startedHidden() const;

    // Opens an http or https page, nothing else: the default browser unless
    // force is 1 or the desktop fails, then the fallback browser (IEForce).
    void OpenUrl(const QString &url, int force);

    Settings settings;
    Session session;
    ServiceApi api;

    std::unique_ptr<Shell> shell;
    std::unique_ptr<SoundPlayer> sound;
    std::unique_ptr<SingleInstance> singleInstance;
    std::unique_ptr<SystemLocale> locale;
    std::unique_ptr<SkinEngine> skin;
    std::unique_ptr<Prereq> prereq;
    std::unique_ptr<MachineSources> machine;
    std::unique_ptr<UsbKey> usbKey;
    std::unique_ptr<NotificationArea> notificationArea;
    std::unique_ptr<Autostart> autostart;
    std::unique_ptr<ProtocolHandlers> protocolHandlers;
    std::unique_ptr<DefaultPrinter> printer;

    // Entry points into other windows. The shell and the login call them; the
    // window that provides one sets it. An entry nobody has set does nothing.
    struct Hooks
    {
        // The settings dialog, modal, opened on its security page.
        std::function<void()> showSecuritySettings;
        // The notice window, modal.
        std::function<void()> showNotice;
        // Replaces the order list with the orders of one day ("" = yesterday
        // and today) for one number ("" = all).
        std::function<void(const QString &number, const QString &date)> LoadOrderList;
        // Empties the number fields of the recharge frames after a login.
        std::function<void()> resetNumberFields;
        // Enables the phone-credit submit button (a points-discount use is left).
        std::function<void()> enableSubmit;
        // The account upgrade dialog, modal.
        std::function<void()> showLevelUp;
        // Starts the blinking log-in prompt (set by the main window).
        std::function<void()> startLoginPrompt;
        // The tool bar's "订单查询" and "离线托管" once logged in (set by
        // their windows); without a session the tools start the prompt.
        std::function<void()> showOrderSearch;
        std::function<void()> showOfflineHosting;
        // The login dialog, modal (set by the main window).
        std::function<void()> showLoginDialog;

        // The order list (set by the orders panel), used by the submission:
        // puts a submitted order at the top as "已提交" ...
        std::function<void(const OrderRecord &order)> addSubmittedOrder;
        // ... gives the accepted order the service's product text and order number ...
        std::function<void(const QString &orderId, const QString &operatorText, const QString &tranId)>
            acceptOrder;
        // ... takes a refused order out of the list ...
        std::function<void(const QString &orderId)> removeOrder;
        // ... and lets the order poll run at its next tick.
        std::function<void()> pollAtNextTick;

        // The recharge frames (set by the recharge panel): an order of the
        // list goes back into the form that sells its product ...
        std::function<void(const OrderRecord &order)> reorder;
        // ... and a number of the phone book into the phone-credit field.
        std::function<void(const QString &number)> putPhoneNumber;

        // The account panel's balance (set by the main window): the text of
        // UserBalance, showing a new one, and bringing the refresh forward
        // after a failed order.
        std::function<QString()> balanceText;
        std::function<void(const QString &balance)> showBalance;
        std::function<void()> bringBalanceRefreshForward;
        // The account name the panel shows (UserName), for the complaint page.
        std::function<QString()> accountName;

        // The phone book window, modal, with a number to add ("" = none).
        std::function<void(const QString &number)> showPhoneBook;
        // The SMS verification dialog, modal, owned by the main window.
        std::function<void()> showVerifyCode;
        // The receipt of an order of the list.
        std::function<void(const OrderRecord &order)> printReceipt;
        // The settings dialog's Apply has replaced the in-memory flags of
        // settings; the windows that show them follow at once.
        std::function<void()> settingsApplied;
        // The running self-update's check on a channel (0 stable, 1 test):
        // 1 when a newer version was found, else 0.
        std::function<int(int channel)> checkForUpdate;
    } hooks;

    static void call(const std::function<void()> &hook)
    {
        if (hook)
            hook();
    }

private:
    QString m_appFolder;
    QStringList m_arguments;
};
