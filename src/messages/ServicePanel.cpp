/*
 * Drives the customer-service panel inside a frame it does not own. There are eight agent slots,
 * each a picture and a caption, plus a suggestion button and a close link. toggle shows the frame,
 * draws the pictures once, and fetches the agent list each time it opens. m_slots holds the agent
 * shown in each slot; setPicture, restorePictures, the event filter and startChat all read it. The
 * event filter switches an online agent's picture to its hover look on Enter, and a mouse move
 * over the frame restores every picture.
 */
#include "messages/ServicePanel.h"

#include "core/AppContext.h"
#include "net/Http.h"
#include "platform/Messengers.h"
#include "ui/ClickableLabel.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"

#include <QEvent>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {
constexpr int kPictureSide = 330;
constexpr int kColumnWidth = 1400;
constexpr int kRowHeight = 420;
constexpr int kColumns = 3;
const QString ServiceToolTip = QStringLiteral("联系在线客服");
} // namespace

ServicePanel::ServicePanel(AppContext &context, QFrame &frame)
    : QObject(&frame)
    , m_context(context)
    , m_frame(frame)
{
    buildControls();
}

void ServicePanel::buildControls()
{
    // Mouse tracking lets the frame receive MouseMove without a pressed button, and the filter
    // uses those moves to undo hover pictures.
    m_frame.setMouseTracking(true);
    m_frame.installEventFilter(this);
    for (int i = 0; i < ServiceAgents::Slots; ++i) {
        // Lays the eight slots on a three-column grid. Slot i sits at left 120 + (i % 3) × 1400
        // and top 150 + (i / 3) × 420, so slot 7 is at 1520, 990.
        const int left = 120 + (i % kColumns) * kColumnWidth;
        const int top = 150 + (i / kColumns) * kRowHeight;
        KfPic[i] = Controls::link(&m_frame, QStringLiteral("KfPic_%1").arg(i), QString(),
                                  {left, top, kPictureSide, kPictureSide});
        KfPic[i]->setToolTip(ServiceToolTip);
        KfPic[i]->setAccessibleName(Placeholder);
        KfPic[i]->installEventFilter(this);
        KfLabel[i] = Controls::label(&m_frame, QStringLiteral("KfLabel_%1").arg(i), Placeholder,
                                     {left + kPictureSide + 60, top + 15, kColumnWidth - kPictureSide - 120, 300});
        KfLabel[i]->setToolTip(ServiceToolTip);
        connect(KfPic[i], &ClickableLabel::clicked, this, [this, i] { startChat(i); });
        // m_slots still holds default agents (kind 0, offline), so each slot takes its own kind's
        // offline picture. It is only recorded here, not yet drawn.
        setPicture(i, ServiceAgents::Look::Offline);
    }

    Label19 = Controls::label(&m_frame, QStringLiteral("Label19"), QStringLiteral("查单催单请直接右键订单投诉"),
                              {150, 1500, 2800, 300});
    Controls::setTextLook(Label19, QColor(255, 0, 0));
    Command1 = new QPushButton(QStringLiteral("建议留言"), &m_frame);
    Controls::place(Command1, QStringLiteral("Command1"), {3300, 1440, 1100, 390});
    Command1->setAccessibleName(Command1->text());
    connect(Command1, &QPushButton::clicked, this, &ServicePanel::openHelpCentre);

    KfClose = Controls::link(&m_frame, QStringLiteral("KfClose"), QString(), {4380, 30, 240, 240});
    KfClose->setToolTip(QStringLiteral("关闭"));
    KfClose->setAccessibleName(QStringLiteral("关闭"));
    // The close link only hides the frame. The panel and its slots stay as they are for the next
    // toggle.
    connect(KfClose, &ClickableLabel::clicked, &m_frame, &QFrame::hide);
}

void ServicePanel::toggle()
{
    if (!m_frame.isHidden()) {
        m_frame.hide();
        return;
    }
    // Pictures are drawn before the frame is shown. The agent list is fetched every time the panel
    // opens.
    drawPictures();
    m_frame.show();
    m_frame.raise();
    loadAgents();
}

void ServicePanel::loadAgents()
{
    QPointer<ServicePanel> alive(this);
    const QString reply =
        HttpGet(QLatin1String("http://") + m_context.api.AuxApiHost() + QLatin1String("/api/sys/kflist.asp?sysid=2"));
    // Returns early if the panel was deleted while the request was awaited.
    if (!alive)
        return;
    // Slots beyond the list keep what they showed.
    const QList<ServiceAgent> agents = ServiceAgents::parse(reply);
    for (int i = 0; i < int(agents.size()); ++i)
        showAgent(i, agents[i]);
}

void ServicePanel::showAgent(int index, const ServiceAgent &agent)
{
    // A copy is needed, because the slot is overwritten before the kind may be restored from it.
    const ServiceAgent previous = m_slots[size_t(index)];
    m_slots[size_t(index)] = agent;
    const QString caption = QStringLiteral("客服:") + agent.name;
    KfLabel[index]->setText(caption);
    KfPic[index]->setToolTip(agent.contact);
    KfPic[index]->setAccessibleName(caption);
    // For an unknown kind no picture is set now. The slot keeps its old kind, and the next
    // restorePictures draws it with the new online flag.
    if (agent.kind == ServiceAgent::AliWangWang || agent.kind == ServiceAgent::QQ)
        setPicture(index, agent.online ? ServiceAgents::Look::Online : ServiceAgents::Look::Offline);
    else
        m_slots[size_t(index)].kind = previous.kind; // an unknown messenger keeps the slot's picture
}

void ServicePanel::setPicture(int index, ServiceAgents::Look look)
{
    const QString picture = ServiceAgents::picture(m_slots[size_t(index)].kind, index, look);
    // The picture path is stored as a property, so drawPictures can render every slot later.
    KfPic[index]->setProperty("picture", picture);
    // Until the panel is first shown, only the path is stored.
    if (m_picturesDrawn)
        KfPic[index]->setPixmap(QIcon(picture).pixmap(KfPic[index]->size()));
}

void ServicePanel::drawPictures()
{
    if (m_picturesDrawn)
        return;
    m_picturesDrawn = true;
    for (ClickableLabel *picture : KfPic)
        picture->setPixmap(QIcon(picture->property("picture").toString()).pixmap(picture->size()));
    KfClose->setPixmap(QIcon(QStringLiteral(":/pictures/kf-close.svg")).pixmap(KfClose->size()));
}

void ServicePanel::restorePictures()
{
    for (int i = 0; i < ServiceAgents::Slots; ++i)
        setPicture(i, m_slots[size_t(i)].online ? ServiceAgents::Look::Online : ServiceAgents::Look::Offline);
}

bool ServicePanel::eventFilter(QObject *watched, QEvent *event)
{
    // A move over the frame itself, outside the pictures, resets all pictures to online or
    // offline.
    if (watched == &m_frame && event->type() == QEvent::MouseMove) {
        restorePictures();
    }
    else if (event->type() == QEvent::Enter) {
        for (int i = 0; i < ServiceAgents::Slots; ++i) {
            // Enter events of the other watched objects match no picture and change nothing.
            if (watched != KfPic[i])
                continue;
            const bool online = m_slots[size_t(i)].online;
            if (online)
                setPicture(i, ServiceAgents::Look::Hover);
            KfPic[i]->setCursor(online ? Qt::PointingHandCursor : Qt::ArrowCursor);
        }
    }
    // Calls the base implementation, which returns false, so the watched widgets still get every
    // event.
    return QObject::eventFilter(watched, event);
}

void ServicePanel::startChat(int index)
{
    const ServiceAgent &agent = m_slots[size_t(index)];
    // Clicks on offline agents do nothing. Only the NotInstalled outcome shows a warning; any
    // other outcome is silent.
    if (!agent.online)
        return;
    if (agent.kind == ServiceAgent::AliWangWang) {
        if (Messengers::chatOnAliWangWang(*m_context.shell, *m_context.protocolHandlers, agent.contact)
            == Messengers::Outcome::NotInstalled)
            MessageBox::show(m_frame.window(), MessageBox::Warning, QStringLiteral("提示"),
                             QStringLiteral("未能发起旺旺对话,请先安装最新版旺旺!"));
    }
    else if (agent.kind == ServiceAgent::QQ) {
        // QQ chats go to the operator's number chosen from the contact code, not to the contact
        // itself.
        if (Messengers::chatOnQQ(*m_context.shell, *m_context.protocolHandlers,
                                 ServiceAgents::qqNumber(agent.contact))
            == Messengers::Outcome::NotInstalled)
            MessageBox::show(m_frame.window(), MessageBox::Warning, QStringLiteral("提示"),
                             QStringLiteral("未能发起QQ临时会话,请先安装最新版QQ!"));
    }
}

void ServicePanel::openHelpCentre()
{
    // A logged-in session goes through the portal's jump URL; otherwise the help centre opens on
    // the portal host directly.
    const QString url = m_context.session.loggedIn()
        ? m_context.api.PortalJumpUrl(HelpCentre)
        : QLatin1String("http://") + m_context.api.PortalHost() + HelpCentre;
    m_context.OpenUrl(url, m_context.settings.IEForce);
}

void ServicePanel::openRuvik()
{
    // Passes 1 in place of the settings' IEForce value.
    m_context.OpenUrl(QLatin1String("http://") + m_context.api.PortalHost() + QLatin1String("/ruvik/"), 1);
}
