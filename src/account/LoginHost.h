#pragma once

class AccountPanel;
class QWidget;

// What the login needs of the main window.
class LoginHost
{
public:
    virtual ~LoginHost() = default;
    virtual QWidget *mainWindow() = 0;
    virtual AccountPanel &accountPanel() = 0;
    // Shown in its normal state, also when it was minimised to the notification area.
    virtual void showMainWindow() = 0;
    // The recharge frames are disabled until the first successful login.
    virtual void enableRechargeFrames() = 0;
};
