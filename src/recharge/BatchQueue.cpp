/*
 * Runs a batch as a chain of single-shot ticks. start sends the first line, and each send restarts
 * TimerBatch. Each tick then sends the next line or, with none left, ends the run. A send that
 * finds the replies busy or the queue paused is held instead, and the replies' idle signal or
 * unpausing resumes it.
 */
#include "recharge/BatchQueue.h"

#include "recharge/SubmitReplies.h"

#include <QTimer>

#include <utility>

BatchQueue::BatchQueue(const Session &session, SubmitReplies &replies, Sender send, QObject *parent)
    : QObject(parent)
    , TimerBatch(new QTimer(this))
    , m_session(session)
    , m_replies(replies)
    , m_send(std::move(send))
{
    TimerBatch->setObjectName(QStringLiteral("TimerBatch"));
    TimerBatch->setSingleShot(true);
    TimerBatch->setInterval(1000);
    connect(TimerBatch, &QTimer::timeout, this, &BatchQueue::onTimer);
    // Only a held line is resumed here. Without the m_held check, idle would send a line on top of
    // the one the timer is about to send.
    connect(&m_replies, &SubmitReplies::idle, this, [this] {
        if (m_held) {
            m_held = false;
            sendNext();
        }
    });
}

void BatchQueue::start(const QList<SubmitRequest> &lines)
{
    if (m_running || lines.isEmpty())
        return;
    m_lines = lines;
    m_owner = m_session.key();
    m_running = true;
    sendNext();
}

void BatchQueue::setPaused(bool paused)
{
    m_paused = paused;
    if (!paused && m_held && !m_replies.busy()) {
        m_held = false;
        sendNext();
    }
}

void BatchQueue::sendNext()
{
    if (m_replies.busy() || m_paused) {
        m_held = true;
        return;
    }
    // The whole session key is compared, so a fresh login of the same account also abandons the
    // batch; sameAccount tells the two cases apart.
    if (m_session.key() != m_owner) {
        const QList<SubmitRequest> unsent = std::exchange(m_lines, {});
        m_running = false;
        TimerBatch->stop();
        emit abandoned(unsent, m_session.SessionUserId == m_owner.userId);
        return;
    }
    m_send(m_lines.takeFirst());
    TimerBatch->start();
}

void BatchQueue::onTimer()
{
    if (!m_lines.isEmpty()) {
        sendNext();
        return;
    }
    m_running = false;
    emit finished();
}
