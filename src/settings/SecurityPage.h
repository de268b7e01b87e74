#pragma once

#include <QGroupBox>

class AppContext;
class QCheckBox;
class QLabel;
class QPushButton;
class SmsCodeRow;

// The security page "安全设置" of the settings dialog: the account's binding
// to this machine and to a USB key, made and removed with the service. A tick
// shows the binding the service confirmed; a press asks the service to change
// it. Removing a binding away from the bound machine or key needs an SMS code
// first (reply 222). While one request of the page waits for its reply,
// further presses of its buttons are ignored.
class SecurityPage : public QGroupBox
{
    Q_OBJECT

public:
    SecurityPage(AppContext &context, QWidget *parent);

    // Fills the page from the session, the machine, the key and the settings.
    void fill();

    QPushButton *Command3;
    QCheckBox *AutoLogin;
    QCheckBox *BindHard;
    QLabel *HardStatus;
    QCheckBox *BindVd;
    QLabel *VDStatus;
    SmsCodeRow *Sms;
    QLabel *Label2;
    QLabel *MacAddress;
    QLabel *Label4;
    QLabel *VardoID;
    QPushButton *Command1;

public slots:
    void onBindHard();
    void onBindVd();
    void onCommand3();
    void onCommand1();

private:
    struct Factor;
    void press(const Factor &factor);
    QString sendBind(int type, const QString &data);

    AppContext &m_context;
    bool m_busy = false;
};
