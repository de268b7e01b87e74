#pragma once

#include "core/AccountBalance.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class AppContext;
class ClickableLabel;
class Down;
class QImage;
class QLabel;
class QTimer;
class QToolButton;

// The top band of the main window: avatar, account name, edition, the
// balance or points line and the small buttons into the web portal. It keeps
// the balance fresh with its timer and runs the panel's own clicks; the login
// fills it through the show... methods. It plays the context's balance role.
class AccountPanel : public QWidget, public AccountBalance
{
    Q_OBJECT

public:
    // The points-discount controls DisTimes and DisExchange sit on the
    // phone-credit frame; down delivers the avatar.
    AccountPanel(AppContext &context, Down &down, QWidget *phoneCreditFrame, QWidget *parent);
    ~AccountPanel() override;

    static inline const QString BalanceCaption = QStringLiteral("余额: ￥");
    static inline const QString PointsCaption = QStringLiteral("积分:");
    static inline const QString LogInCaption = QStringLiteral("从这里登录");

    ClickableLabel *UserImage;
    ClickableLabel *UserName;
    QLabel *UserLevel;
    QLabel *LevelImage;
    ClickableLabel *LevelTips;
    QLabel *MJShow;
    // Holds UserBalance and NoShow, so the points view can take both out of
    // view without touching their own shown or hidden state.
    QWidget *BalanceView;
    ClickableLabel *UserBalance;
    ClickableLabel *NoShow;
    ClickableLabel *JiFen;
    QToolButton *Switch;
    QToolButton *Pickup;
    QToolButton *Deposit;
    QToolButton *MsgCenter;
    QToolButton *MsgCenter1;
    QToolButton *TVLWeb;
    ClickableLabel *DisTimes;
    QToolButton *DisExchange;

    QTimer *TimerBalance;
    // Ticks of TimerBalance since the last refresh; the order poll sets 9 to
    // bring the next refresh forward.
    qint16 BalanceTicks = 0;

    // Filled by the login.
    void showDefaultAvatar();
    void loadAvatar(const QString &url);
    void showAccountName(const QString &name, const QString &userId);
    void showPoints(const QString &points);
    // Caption, badge and upgrade tip of an edition code; an unknown code changes nothing.
    void showEdition(const QString &code);
    // Balance replies race: each balance request takes a number when it
    // starts, and its reply is shown with it. A reply to a request older than
    // the one whose balance shows is dropped, so a slow old reply never
    // overwrites a newer balance.
    quint64 balanceRequestStarted() override { return ++m_balanceRequests; }
    // The service's balance with two decimals; text that is not a number as it is.
    void showBalance(const QString &balance, quint64 request) override;
    QString balanceText() const override;
    QString accountName() const override;
    // The refresh comes at the third following tick of the balance timer.
    void bringBalanceRefreshForward() override { BalanceTicks = 9; }
    void showDiscountTimes(qint16 times);

    // The log-in prompt: blue at 9 points goes to red at 12, anything else back.
    void blinkUserName();

signals:
    void userNameClicked();

public slots:
    // Asks the service for the balance; a reply without one keeps the label.
    void RefreshBalance();
    void onTimerBalance();

private:
    void buildControls(QWidget *phoneCreditFrame);
    void connectControls();
    void setUserNameLook(const QColor &color, int pointSize);
    // Runs action when logged in, else starts the log-in prompt.
    void whenLoggedIn(const std::function<void()> &action);

    void onUserBalancePressed(Qt::MouseButton button);
    void onNoShowClicked();
    void onSwitchClicked();
    void onJiFenClicked();
    void onPickupClicked();
    void onDisTimesClicked();
    void showAvatar(const QImage &image);

    AppContext &m_context;
    Down &m_down;
    QColor m_userNameColor;
    quint64 m_balanceRequests = 0;
    quint64 m_balanceShown = 0;
};
