/*
 * Builds the SMS code row inside the parent window and runs its two requests through
 * SmsVerification, each waiting for its reply. The row starts hidden; requestCode shows it, while
 * a successful confirm hides it and emits verified before telling the agent. m_busy and the
 * optional blocked callback keep both buttons from starting a second request while one waits.
 */
#include "account/SmsCodeRow.h"

#include "account/SmsVerification.h"
#include "core/AppContext.h"
#include "net/GbkValidator.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

SmsCodeRow::SmsCodeRow(AppContext &context, QWidget *parent, const QRect &twipsRect)
    : QObject(parent)
    , m_context(context)
    , m_parent(parent)
{
    const int left = twipsRect.x();
    const int top = twipsRect.y();
    const int height = twipsRect.height();
    // Positions are twips from the rect: the label sits 30 lower, the text box starts 40 past the
    // label's right edge, and each button 60 past the control before it.
    SmsLabel = Controls::label(parent, QStringLiteral("SmsLabel"), QStringLiteral("短信验证码:"),
                               {left, top + 30, 1100, height - 30});
    SmsText = new QLineEdit(parent);
    Controls::place(SmsText, QStringLiteral("SmsText"), {left + 1140, top, 1200, height});
    // Six characters, the length isCode demands.
    SmsText->setMaxLength(6);
    SmsText->setValidator(new GbkValidator(SmsText));
    SmsText->setToolTip(QStringLiteral("短信验证码"));
    SmsText->setAccessibleName(SmsText->toolTip());
    SmsLabel->setBuddy(SmsText);
    SmsCommand = new QPushButton(QStringLiteral("确认"), parent);
    Controls::place(SmsCommand, QStringLiteral("SmsCommand"), {left + 2400, top, 800, height});
    SmsResend = new QPushButton(QStringLiteral("重新获取"), parent);
    Controls::place(SmsResend, QStringLiteral("SmsResend"), {left + 3260, top, 1000, height});
    SmsResend->setToolTip(QStringLiteral("重新发送短信验证码"));
    connect(SmsCommand, &QPushButton::clicked, this, &SmsCodeRow::confirm);
    connect(SmsResend, &QPushButton::clicked, this, &SmsCodeRow::requestCode);
    setVisible(false);
}

void SmsCodeRow::setVisible(bool visible)
{
    SmsLabel->setVisible(visible);
    SmsText->setVisible(visible);
    SmsCommand->setVisible(visible);
    SmsResend->setVisible(visible);
}

void SmsCodeRow::requestCode()
{
    // An unset blocked counts as not blocked.
    if (m_busy || (blocked && blocked()))
        return;
    setVisible(true);
    QPointer<SmsCodeRow> alive(this);
    m_busy = true;
    const SmsVerification::Result sent = SmsVerification(m_context.api).requestCode();
    // Destroyed while waiting: m_busy is not reset, as the object no longer exists.
    if (!alive)
        return;
    m_busy = false;
    if (sent.ok)
        MessageBox::information(m_parent, QStringLiteral("短信已发送到您绑定的手机") + sent.mobile + QStringLiteral("上!"));
    else
        MessageBox::failure(m_parent, sent.message);
}

void SmsCodeRow::confirm()
{
    // A second press while the code is on its way would send it again.
    if (m_busy || (blocked && blocked()))
        return;
    const QString code = SmsText->text();
    // The format is checked locally, so a malformed code never reaches the service.
    if (!SmsVerification::isCode(code)) {
        MessageBox::failure(m_parent, QStringLiteral("输入的短信须为6位数字"));
        return;
    }
    QPointer<SmsCodeRow> alive(this);
    m_busy = true;
    const SmsVerification::Result checked = SmsVerification(m_context.api).checkCode(code);
    if (!alive)
        return;
    m_busy = false;
    if (!checked.ok) {
        MessageBox::failure(m_parent, checked.message);
        return;
    }
    setVisible(false);
    // Emitted before the message box opens.
    emit verified();
    MessageBox::information(m_parent, QStringLiteral("短信验证成功,请继续刚才的操作!"));
}
