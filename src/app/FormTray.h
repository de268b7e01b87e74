#pragma once

#include <QDateTime>
#include <QDialog>

class AppContext;
class ClickableLabel;
class QAction;
class QLabel;
class QMenu;
class QSystemTrayIcon;

// The About box. It also carries the notification-area icon with its menu:
// created when the main window loads, hidden when the agent closes it, and
// unloaded only at shutdown, which removes the icon.
class FormTray : public QDialog
{
    Q_OBJECT

public:
    static inline const QString TrayToolTip = QStringLiteral("『Tovalu』智能充值系统");
    static inline const QString WebSiteAddress = QStringLiteral("http://www.tovalu.cn");

    FormTray(AppContext &context, QWidget *mainWindow);

    // "当前版本 V1.6.7  2024-05-01 发布" for an executable built at that date.
    static QString versionLine(const QDateTime &built);

    QSystemTrayIcon *TrayIcon;
    QMenu *Menu;
    QAction *MenuAbout;
    QAction *MenuChange;
    QAction *MenuExit;
    QLabel *Version;
    ClickableLabel *WebSite;

signals:
    // A double click on the icon.
    void restoreRequested();
    // "切换帐号".
    void changeAccountRequested();
    // "退出系统".
    void exitRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLines();
    void buildTrayIcon();

    AppContext &m_context;
    QLabel *m_banner = nullptr;
};
