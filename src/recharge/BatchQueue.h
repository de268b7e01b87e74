#pragma once

#include "core/Session.h"
#include "recharge/SubmitRequest.h"

#include <QList>
#include <QObject>

#include <functional>

class QTimer;
class SubmitReplies;

// Sends the lines of a confirmed batch one a second, from a timer, so the
// window stays live and replies to earlier lines are handled in between.
// While a reply is being handled (its message box open) or the queue is
// paused, the next line waits. The queue counts as running until a second
// after its last line.
//
// A batch belongs to the session that confirmed it: once another login has
// succeeded, no further line goes out; the lines not sent are handed back
// with abandoned().
class BatchQueue : public QObject
{
    Q_OBJECT

public:
    using Sender = std::function<void(const SubmitRequest &line)>;

    BatchQueue(const Session &session, SubmitReplies &replies, Sender send, QObject *parent);

    void start(const QList<SubmitRequest> &lines);
    bool running() const { return m_running; }
    int waitingLines() const { return int(m_lines.size()); }
    // While paused (a question about quitting is open) no line goes out.
    void setPaused(bool paused);

    // One second after each line; a test fires it directly.
    QTimer *TimerBatch;

signals:
    void finished();
    // Another session began before these lines went out; the batch has ended.
    // sameAccount: the new session is the same account's, logged in again.
    void abandoned(const QList<SubmitRequest> &lines, bool sameAccount);

private:
    void sendNext();
    void onTimer();

    const Session &m_session;
    SubmitReplies &m_replies;
    Sender m_send;
    QList<SubmitRequest> m_lines;
    SessionKey m_owner;
    bool m_running = false;
    bool m_held = false;
    bool m_paused = false;
};
