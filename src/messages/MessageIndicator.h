#pragma once

#include <QObject>

#include <functional>

class QTimer;
class QToolButton;

// The main window's message buttons: MsgCenter1 ("您有一条新消息") until the
// agent has seen the promotion, MsgCenter ("当前无新消息") after. Each opens
// the promotion; the promotional timer opens it by itself once, some ticks
// after start-up, unless the agent has opened it already.
class MessageIndicator : public QObject
{
    Q_OBJECT

public:
    MessageIndicator(QToolButton &newMessage, QToolButton &noMessage, QTimer &timer,
                     std::function<void()> openPromotion, QObject *parent);

    // The promotion is due once the new-message button still shows and more
    // ticks than the limit have gone by.
    static bool promotionDue(bool newMessageShown, int ticks, int limit) { return newMessageShown && ticks > limit; }

    int ticks() const { return m_ticks; }

public slots:
    // One tick of the promotional timer; limit is the main window's random number.
    void onTick(int limit);
    void onNewMessageClicked();

private:
    QToolButton &m_newMessage;
    QToolButton &m_noMessage;
    QTimer &m_timer;
    std::function<void()> m_openPromotion;
    int m_ticks = 0;
};
