#pragma once

#include "core/OrderRecord.h"

#include <QString>

// The windows a feature opens without building them: the main window
// provides them (app/FormMain).
class WindowOpener
{
public:
    struct Nobody;
    virtual ~WindowOpener() = default;

    // The settings dialog, modal, opened on its security page.
    virtual void showSecuritySettings() = 0;
    // The notice window, modal.
    virtual void showNotice() = 0;
    // The account upgrade dialog, modal.
    virtual void showLevelUp() = 0;
    // The blinking log-in prompt.
    virtual void startLoginPrompt() = 0;
    // The tool bar's "订单查询" and "离线托管" once logged in; without a
    // session the tools start the prompt instead.
    virtual void showOrderSearch() = 0;
    virtual void showOfflineHosting() = 0;
    // The login dialog, modal.
    virtual void showLoginDialog() = 0;
    // The phone book window, modal, with a number to add ("" = none).
    virtual void showPhoneBook(const QString &number) = 0;
    // The SMS verification dialog, modal.
    virtual void showVerifyCode() = 0;
    // The receipt of an order of the list.
    virtual void printReceipt(const OrderRecord &order) = 0;
};

struct WindowOpener::Nobody : WindowOpener
{
    void showSecuritySettings() override {}
    void showNotice() override {}
    void showLevelUp() override {}
    void startLoginPrompt() override {}
    void showOrderSearch() override {}
    void showOfflineHosting() override {}
    void showLoginDialog() override {}
    void showPhoneBook(const QString &) override {}
    void showVerifyCode() override {}
    void printReceipt(const OrderRecord &) override {}
};
