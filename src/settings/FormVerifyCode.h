#pragma once

#include <QDialog>

class AppContext;
class QLineEdit;
class QPushButton;

// "验证码校验": asks for the SMS code the service has just sent and checks it
// (form POST). It stays open until the service accepts a code or the agent
// closes it, which abandons the verification.
class FormVerifyCode : public QDialog
{
    Q_OBJECT

public:
    FormVerifyCode(AppContext &context, QWidget *owner);

    QLineEdit *verifyCode;
    QPushButton *cmdOK;

public slots:
    void onOK();

private:
    void refuse(const QString &title, const QString &text, int icon);

    AppContext &m_context;
    bool m_busy = false;
};
