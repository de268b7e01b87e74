/*
 * Shows a modal dialog that takes the SMS code and checks its form locally before sending it to
 * the service through SmsVerification; the dialog is accepted only when the service reports
 * success.
 */
#include "settings/FormVerifyCode.h"

#include "account/SmsVerification.h"
#include "core/AppContext.h"
#include "net/GbkValidator.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

FormVerifyCode::FormVerifyCode(AppContext &context, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_context(context)
{
    Controls::setUpForm(this, QStringLiteral("FormVerifyCode"), QStringLiteral("验证码校验"), 4200, 1500);
    setModal(true);
    QLabel *caption =
        Controls::label(this, QStringLiteral("Label1"), QStringLiteral("请输入您手机收到的验证码:"), {240, 240, 3600, 300});
    verifyCode = new QLineEdit(this);
    Controls::place(verifyCode, QStringLiteral("verifyCode"), {240, 720, 2400, 360});
    verifyCode->setValidator(new GbkValidator(verifyCode));
    verifyCode->setToolTip(QStringLiteral("验证码"));
    verifyCode->setAccessibleName(verifyCode->toolTip());
    caption->setBuddy(verifyCode);
    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    Controls::place(cmdOK, QStringLiteral("cmdOK"), {2820, 700, 1100, 400});
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &FormVerifyCode::onOK);
    // Centred on the owner, the main window.
    if (owner)
        move(owner->geometry().center() - rect().center());
}

// Shows the message and returns focus to the field, so the agent can correct the code and press OK
// again.
void FormVerifyCode::refuse(const QString &title, const QString &text, int icon)
{
    MessageBox::show(this, MessageBox::Icon(icon), title, text);
    verifyCode->setFocus();
}

void FormVerifyCode::onOK()
{
    // A second press while the code is being checked would send it again.
    if (m_busy)
        return;
    const QString code = verifyCode->text().trimmed();
    if (code.isEmpty())
        return refuse(QStringLiteral("错误"), QStringLiteral("请输入验证码"), MessageBox::Question);
    // The local checks run before any request, so an empty or malformed code never reaches the
    // service.
    if (!SmsVerification::isCode(code))
        return refuse(QStringLiteral("错误"), QStringLiteral("验证码只能是6位数字"), MessageBox::Question);

    QPointer<FormVerifyCode> alive(this);
    m_busy = true;
    // The request may wait in a nested loop: m_busy blocks a second send meanwhile, and QPointer
    // detects a dialog closed during the wait.
    const SmsVerification::Result checked = SmsVerification(m_context.api).checkCodeByPost(code);
    if (!alive)
        return;
    m_busy = false;
    if (!checked.ok)
        return refuse(QStringLiteral("错误"), checked.message, MessageBox::Critical);
    MessageBox::information(this, QStringLiteral("验证成功"));
    accept();
}
