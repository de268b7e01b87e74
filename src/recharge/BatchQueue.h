#pragma once

#include "recharge/SubmitRequest.h"

#include <QList>
#include <QObject>

#include <functional>

class QTimer;
class SubmitReplies;

// Sends the lines of a confirmed batch one a second, from a timer, so the
// window stays live and replies to earlier lines are handled in between.
// While a reply is being handled (its message box open) the next line waits
// for it. The queue counts as running until a second after its last line.
class BatchQueue : public QObject
{
    Q_OBJECT

public:
    using Sender = std::function<void(const SubmitRequest &line)>;

    BatchQueue(SubmitReplies &replies, Sender send, QObject *parent);

    void start(const QList<SubmitRequest> &lines);
    bool running() const { return m_running; }
    int waitingLines() const { return int(m_lines.size()); }

    // One second after each line; a test fires it directly.
    QTimer *TimerBatch;

signals:
    void finished();

private:
    void sendNext();
    void onTimer();

    SubmitReplies &m_replies;
    Sender m_send;
    QList<SubmitRequest> m_lines;
    bool m_running = false;
    bool m_held = false;
};
