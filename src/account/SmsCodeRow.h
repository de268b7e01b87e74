#pragma once

#include <QObject>
#include <QRect>

#include <functional>

class AppContext;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The SMS code row of a window whose operation the service answered with 222:
// the label "短信验证码:", a box for the six-digit code and its button "确认",
// hidden until a code is requested, and the button "重新获取". requestCode()
// shows the row and has the code sent; "确认" checks the code and, once the
// service accepts it, hides the row again and says so: the agent then repeats
// the operation. "重新获取" sends a new code, for a send the service refused or
// a code it no longer takes (after five wrong tries).
class SmsCodeRow : public QObject
{
    Q_OBJECT

public:
    // The row is placed in parent at top (twips), from left, across width.
    SmsCodeRow(AppContext &context, QWidget *parent, const QRect &twipsRect);

    // Shows the row and asks the service to send a code to the bound phone.
    void requestCode();
    // The button: checks the typed code with the service.
    void confirm();

    // A request of the row is waiting for its reply.
    bool busy() const { return m_busy; }
    // When set and true, presses are ignored: another request of the window runs.
    std::function<bool()> blocked;
    void setVisible(bool visible);

    QLabel *SmsLabel;
    QLineEdit *SmsText;
    QPushButton *SmsCommand;
    QPushButton *SmsResend;

signals:
    // The service accepted the code; the row is hidden.
    void verified();

private:
    AppContext &m_context;
    QWidget *m_parent;
    bool m_busy = false;
};
