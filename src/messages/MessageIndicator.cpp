#include "messages/MessageIndicator.h"

#include <QTimer>
#include <QToolButton>

MessageIndicator::MessageIndicator(QToolButton &newMessage, QToolButton &noMessage, QTimer &timer,
                                   std::function<void()> openPromotion, QObject *parent)
    : QObject(parent)
    , m_newMessage(newMessage)
    , m_noMessage(noMessage)
    , m_timer(timer)
    , m_openPromotion(std::move(openPromotion))
{
    connect(&m_newMessage, &QToolButton::clicked, this, &MessageIndicator::onNewMessageClicked);
    connect(&m_noMessage, &QToolButton::clicked, this, [this] { m_openPromotion(); });
}

void MessageIndicator::onTick(int limit)
{
    // The button's own state counts, not whether the main window is on screen:
    // a client started in the notification area still opens the promotion.
    if (!promotionDue(!m_newMessage.isHidden(), m_ticks, limit)) {
        ++m_ticks;
        return;
    }
    m_timer.stop();
    onNewMessageClicked();
}

void MessageIndicator::onNewMessageClicked()
{
    m_newMessage.hide();
    m_noMessage.show();
    m_openPromotion();
}
