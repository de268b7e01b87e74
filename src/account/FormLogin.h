#pragma once

#include <QDialog>
#include <QString>

class AppContext;
class ClickableLabel;
class LoginHost;
class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class SessionLogin;

// The login dialog "客户端登录". A remembered password shows as sixteen
// asterisks and is used as its stored hash until the agent types over it.
class FormLogin : public QDialog
{
    Q_OBJECT

public:
    static inline const QString RememberedMask = QStringLiteral("****************");

    FormLogin(AppContext &context, SessionLogin &login, LoginHost &host);

    QLineEdit *LoginName;
    QLineEdit *PassWord;
    QCheckBox *SavePass;
    QCheckBox *AutoLogin;
    ClickableLabel *Setting;
    QFrame *FrameLogin;
    QComboBox *Server;
    QPushButton *VTest;
    ClickableLabel *RegUser;
    ClickableLabel *CallPass;
    QPushButton *Command1;

    // The password hash to send (the field's tag).
    QString passwordHash() const { return m_passwordHash; }
    // The API host of the selected server (the combo box's tag).
    QString serverHost() const { return m_serverHost; }

public slots:
    void onCommand1();
    void onVTest();
    void onSetting();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void connectControls();
    void load();
    void placeBesideMainWindow();
    void selectServer(int index);

    AppContext &m_context;
    SessionLogin &m_login;
    LoginHost &m_host;
    QString m_passwordHash;
    QString m_serverHost;
};
