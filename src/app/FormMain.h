#pragma once

#include "account/LoginHost.h"
#include "core/WindowOpener.h"
#include "update/UpdateHost.h"

#include <QWidget>

class AppContext;
class ClickableLabel;
class Down;
class FormTray;
class LoginPrompt;
class MessageIndicator;
class OrderList;
class OrderListView;
class OrderSearch;
class ServicePanel;
class Submission;
class QFrame;
class QLabel;
class QProgressBar;
class QTimer;
class QToolButton;
class RechargePanel;
class SessionLogin;

// The main window "Tovalu智能充值系统": a fixed-width frame whose height the
// agent may change, hidden in the notification area when minimised. It holds
// the account panel, the recharge tabs and frames, the order list, the pop-up
// panels and the tool bar; the work behind most of them lives elsewhere. It
// opens the other features' windows for them: the context's windows role.
class FormMain : public QWidget, public UpdateHost, public LoginHost, public WindowOpener
{
    Q_OBJECT

public:
    static constexpr int WidthTwips = 4750;
    static constexpr int MinimumHeightTwips = 7000;
    static constexpr int OpeningHeightTwips = 8250;
    // The order list ends this far above the window's lower edge (plus its own top) ...
    static constexpr int ListAllowanceTwips = 5150;
    // ... and the tool bar starts this far above it.
    static constexpr int ToolBarAllowanceTwips = 1100;
    // Where a pop-up panel's lower edge sits above the tool bar.
    static constexpr int PopupGapTwips = 50;

    explicit FormMain(AppContext &context);
    ~FormMain() override;

    // The load sequence: settings, order-list columns, API host, automatic
    // login, notification icon, promotional timer. The skin is attached as
    // the window is built, ahead of its controls.
    void load();

    SessionLogin *login() const { return m_login; }
    LoginPrompt *loginPrompt() const { return m_prompt; }
    FormTray *formTray() const { return m_formTray; }
    RechargePanel &recharge() const { return *m_recharge; }
    OrderList *orderList() const { return m_orders; }
    OrderSearch *orderSearch() const { return m_search; }

    // LoginHost
    QWidget *mainWindow() override { return this; }
    AccountPanel &accountPanel() override { return *m_panel; }
    ServicePanel &servicePanel() { return *m_servicePanel; }
    void showMainWindow() override { restoreFromTray(); }
    void enableRechargeFrames() override;

    // UpdateHost
    Down &updateDownloader() override { return *Down1; }
    void setUpdating(bool busy) override;
    void showUpdateProgress(qint64 received, qint64 total) override;
    void whenOrdersSettled(std::function<void()> install) override;
    void closeAllWindows() override;

    // WindowOpener
    void showSecuritySettings() override;
    void showNotice() override;
    void showLevelUp() override;
    void startLoginPrompt() override;
    void showOrderSearch() override;
    void showOfflineHosting() override;
    void showLoginDialog() override;
    void showPhoneBook(const QString &number) override;
    void showVerifyCode() override;
    void printReceipt(const OrderRecord &order) override;

    QFrame *FrameUpdate;
    QLabel *LabelUpdate;
    QProgressBar *ProgressUpdate;
    QFrame *FrameList;
    OrderListView *ListView1;
    QFrame *FrameSearch;
    QFrame *FrameKf;
    QToolButton *Icon1;
    QToolButton *Icon2;
    QToolButton *Icon3;
    QToolButton *Icon4;
    QToolButton *Icon5;
    QToolButton *Kf;
    Down *Down1;
    QTimer *TimerAtLog;
    // Drawn once at load for the promotional timer: a whole number from 0 to 98.
    int AtLogLimit = 0;

public slots:
    // The notification icon's double click: back from the notification area.
    void restoreFromTray();
    // "切换帐号": every other window closes and the login dialog opens beside.
    void changeAccount();
    // The tray's "退出系统": quits without asking, unless batch lines are waiting.
    void exitFromTray();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void attachSkin();
    void buildRegions();
    void buildOrderList();
    void buildToolBar();
    // The order list starts at top and ends above the tool bar.
    void placeOrderList(int topTwips);
    void layoutToHeight();
    void onUserNameClicked();
    // A tool that needs a session: the window it opens, else the log-in prompt.
    void connectSessionTool(QToolButton *tool, void (WindowOpener::*open)());
    void wireWindows();
    // "是否要退出系统?", telling of batch lines not sent yet; none goes out while it is open.
    bool confirmQuit();

    AppContext &m_context;
    AccountPanel *m_panel = nullptr;
    RechargePanel *m_recharge = nullptr;
    OrderList *m_orders = nullptr;
    OrderSearch *m_search = nullptr;
    SessionLogin *m_login = nullptr;
    LoginPrompt *m_prompt = nullptr;
    FormTray *m_formTray = nullptr;
    MessageIndicator *m_indicator = nullptr;
    ServicePanel *m_servicePanel = nullptr;
    Submission *m_submission = nullptr;
};
