/*
 * Builds the security page: a password link, the auto-login box, and two binding boxes with status
 * labels, one for the hardware address and one for the Vardo key id. Both bindings share press,
 * which takes a Factor naming the box, label, session field and request codes. press sends one
 * request and changes the tick only when the service answers with status 0. An unbind refused with
 * status 222 can be confirmed by SMS through the SmsCodeRow, whose verified signal enables both
 * boxes again. The page's busy flag and Sms->busy() together keep one request at a time.
 */
#include "settings/SecurityPage.h"

#include "account/MachineIdentity.h"
#include "account/SmsCodeRow.h"
#include "core/AppContext.h"
#include "net/Http.h"
#include "net/Reply.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kMagenta(128, 0, 128);
const QString kNotBound = QStringLiteral("未绑定");
const QString kNoKey = QStringLiteral("未插入Vardo");

// A box whose tick follows the service, not the press.
class BindingBox final : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;

protected:
    // A click leaves the tick unchanged but still emits clicked, so press reads the state from
    // before the click: unticked means bind, ticked means unbind.
    void nextCheckState() override {}
};

void showStatus(QLabel *label, const QString &text, const QColor &color)
{
    label->setText(text);
    Controls::setTextLook(label, color);
}

QLabel *statusLabel(QWidget *parent, const QString &name, const QRect &twipsRect)
{
    QLabel *label = Controls::label(parent, name, QString(), twipsRect);
    label->setAlignment(Qt::AlignCenter);
    showStatus(label, kNotBound, kRed);
    return label;
}
} // namespace

// What differs between the machine binding and the key binding.
struct SecurityPage::Factor
{
    QCheckBox *box;
    QLabel *status;
    // The Session member press sets to "1" or "0": HardBindState or VardoBindState.
    QString Session::*state;
    const QLabel *source; // the address or id shown on the page
    // Exact length the shown text must have to be sent: 16 for the hardware address, 32 for the
    // key id; any other text, such as the kNoKey placeholder, is treated as empty.
    int dataLength;
    // Request codes for sendBind: 1 or 2 to bind, 3 or 4 to remove.
    int bindType;
    int removeType;
    QString boundText;
    QString noData;
    QString smsQuestion;
};

SecurityPage::SecurityPage(AppContext &context, QWidget *parent)
    : QGroupBox(QStringLiteral("安全设置"), parent)
    , m_context(context)
{
    Command3 = new QPushButton(QStringLiteral("设置登录/支付密码"), this);
    Controls::place(Command3, QStringLiteral("Command3"), {3300, 300, 2100, 400});
    AutoLogin = new QCheckBox(QStringLiteral("软件启动后自动登录"), this);
    Controls::place(AutoLogin, QStringLiteral("AutoLogin"), {240, 360, 3000, 300});

    BindHard = new BindingBox(QStringLiteral("绑定硬件地址"), this);
    Controls::place(BindHard, QStringLiteral("BindHard"), {240, 900, 2000, 300});
    HardStatus = statusLabel(this, QStringLiteral("HardStatus"), {2400, 900, 1500, 300});
    Controls::describeValue(HardStatus, BindHard->text());
    BindVd = new BindingBox(QStringLiteral("绑定Vardo"), this);
    Controls::place(BindVd, QStringLiteral("BindVd"), {240, 1320, 2000, 300});
    VDStatus = statusLabel(this, QStringLiteral("VDStatus"), {2400, 1320, 1500, 300});
    Controls::describeValue(VDStatus, BindVd->text());

    Sms = new SmsCodeRow(context, this, {240, 1740, 3300, 340});
    // The row can read the page's busy flag through this callback; in turn, press and onCommand1
    // check the row's busy().
    Sms->blocked = [this] { return m_busy; };
    connect(Sms, &SmsCodeRow::verified, this, [this] {
        BindHard->setEnabled(true);
        BindVd->setEnabled(true);
    });

    Label2 = Controls::label(this, QStringLiteral("Label2"), QStringLiteral("当前硬件地址:"), {240, 2340, 1500, 300});
    MacAddress = Controls::label(this, QStringLiteral("MacAddress"), QString(), {1800, 2340, 3600, 300});
    Controls::setTextLook(MacAddress, kBlue);
    Controls::describeValue(MacAddress, QStringLiteral("当前硬件地址"));
    Label4 = Controls::label(this, QStringLiteral("Label4"), QStringLiteral("当前Vardo序号:"), {240, 2760, 1500, 300});
    VardoID = Controls::label(this, QStringLiteral("VardoID"), kNoKey, {1800, 2760, 3700, 300});
    Controls::setTextLook(VardoID, kRed);
    Controls::describeValue(VardoID, QStringLiteral("当前Vardo序号"));
    VardoID->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Command1 = new QPushButton(QStringLiteral("点此购买Vardo"), this);
    Controls::place(Command1, QStringLiteral("Command1"), {240, 3300, 1800, 400});

    connect(BindHard, &QCheckBox::clicked, this, &SecurityPage::onBindHard);
    connect(BindVd, &QCheckBox::clicked, this, &SecurityPage::onBindVd);
    connect(Command3, &QPushButton::clicked, this, &SecurityPage::onCommand3);
    connect(Command1, &QPushButton::clicked, this, &SecurityPage::onCommand1);
}

void SecurityPage::fill()
{
    const Session &session = m_context.session;
    MacAddress->setText(HardwareAddress(*m_context.machine));
    // The placeholder stays when no key id is read.
    if (const QString key = VardoKeyId(*m_context.usbKey, m_context.settings); !key.isEmpty())
        VardoID->setText(key);
    // Only ticks: states other than "1" and "2" leave the box and label as they are. State "2"
    // ticks the box too, but shows the other-machine status in magenta.
    if (session.HardBindState == QLatin1String("1")) {
        BindHard->setChecked(true);
        showStatus(HardStatus, QStringLiteral("本机已绑定"), kBlue);
    } else if (session.HardBindState == QLatin1String("2")) {
        BindHard->setChecked(true);
        showStatus(HardStatus, QStringLiteral("他机已绑定"), kMagenta);
    }
    if (session.VardoBindState == QLatin1String("1")) {
        BindVd->setChecked(true);
        showStatus(VDStatus, QStringLiteral("已绑定"), kBlue);
    }
    // Logging in by itself needs the remembered password.
    if (m_context.settings.ReadIni(QLatin1String(IniKey::SavePass)) == QLatin1String("0")) {
        AutoLogin->setChecked(false);
        AutoLogin->setEnabled(false);
    }
}

void SecurityPage::onBindHard()
{
    press({BindHard, HardStatus, &Session::HardBindState, MacAddress, 16, 1, 3, QStringLiteral("本机已绑定"),
           QStringLiteral("未正确获取到硬件地址,无法绑定!"),
           QStringLiteral("非绑定主机上解除硬件绑定,是否需要短信验证解绑?")});
}

void SecurityPage::onBindVd()
{
    press({BindVd, VDStatus, &Session::VardoBindState, VardoID, 32, 2, 4, QStringLiteral("已绑定"),
           QStringLiteral("未插入Vardo,无法绑定!"), QStringLiteral("非绑定主机上解除Vardo绑定,是否需要短信验证解绑?")});
}

QString SecurityPage::sendBind(int type, const QString &data)
{
    return HttpGet(m_context.api.sessionUrl(QStringLiteral("/api/user/safebind.asp"))
                   + QStringLiteral("&bindtype=%1&binddata=").arg(type) + UrlEncode(data));
}

void SecurityPage::press(const Factor &factor)
{
    // A press while a request of the page waits would send it a second time.
    if (m_busy || Sms->busy())
        return;
    const QString shown = factor.source->text();
    // Binding needs data of the right length; unbinding sends whatever passed the length check,
    // possibly empty.
    const QString data = shown.size() == factor.dataLength ? shown : QString();
    const bool binding = !factor.box->isChecked();
    if (binding && data.isEmpty()) {
        MessageBox::failure(this, factor.noData);
        return;
    }

    QPointer<SecurityPage> alive(this);
    m_busy = true;
    const QString reply = sendBind(binding ? factor.bindType : factor.removeType, data);
    if (!alive)
        return;
    m_busy = false;

    // On status 0 the label, the session state and the tick switch together: a bind shows
    // boundText in blue, sets the state to "1" and ticks the box.
    if (reply.contains(QLatin1String("<status>0</status>"))) {
        showStatus(factor.status, binding ? factor.boundText : kNotBound, binding ? kBlue : kRed);
        m_context.session.*factor.state = binding ? QStringLiteral("1") : QStringLiteral("0");
        factor.box->setChecked(binding);
        return;
    }
    // Status 222 is handled this way only for an unbind. If the agent agrees, the box stays
    // disabled until the row's verified signal enables both boxes again.
    if (!binding && reply.contains(QLatin1String("<status>222</status>"))) {
        if (MessageBox::show(this, MessageBox::Question, QStringLiteral("提示"), factor.smsQuestion, MessageBox::YesNo)
            != MessageBox::Yes)
            return;
        // The question box runs a nested loop, during which the page may be destroyed.
        if (!alive)
            return;
        factor.box->setEnabled(false);
        Sms->requestCode();
        return;
    }
    // Any other reply shows its msg tag, or an empty message when the tag is missing.
    MessageBox::failure(this, TagValue(reply, QStringLiteral("msg")).value_or(QString()));
}

void SecurityPage::onCommand3()
{
    // Does nothing without a logged-in session.
    if (m_context.session.loggedIn())
        m_context.OpenUrl(m_context.api.PortalJumpUrl(QStringLiteral("/umc/security/")), m_context.settings.IEForce);
}

void SecurityPage::onCommand1()
{
    if (m_busy || Sms->busy())
        return;
    // Shares the busy guard with press so the two requests never overlap; the link opens only if
    // the reply has a vdurl tag.
    QPointer<SecurityPage> alive(this);
    m_busy = true;
    const QString reply = HttpGet(m_context.api.apiUrl(QStringLiteral("/api/sys/buyurl.asp")));
    if (!alive)
        return;
    m_busy = false;
    if (const auto address = TagValue(reply, QStringLiteral("vdurl")))
        m_context.OpenUrl(*address, m_context.settings.IEForce);
}
