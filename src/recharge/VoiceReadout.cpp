/*
 * Reads a number aloud one character per timer step. read starts a run only when none is active;
 * onTimer plays the next digit and restarts the single-shot timer. Reaching the end clears the
 * running flag.
 */
#include "recharge/VoiceReadout.h"

#include "platform/SoundPlayer.h"

#include <QTimer>

VoiceReadout::VoiceReadout(SoundPlayer &player, QObject *parent)
    : QObject(parent)
    , m_player(player)
{
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("VoiceTimer"));
    Timer->setSingleShot(true);
    Timer->setInterval(StepMs);
    connect(Timer, &QTimer::timeout, this, &VoiceReadout::onTimer);
}

QString VoiceReadout::digitSound(QChar digit)
{
    return QStringLiteral(":/sounds/digit-%1.wav").arg(digit);
}

void VoiceReadout::read(const QString &number)
{
    if (m_running)
        return;
    m_running = true;
    m_number = number;
    m_next = 0;
    // The first character plays at once. "138" plays at 0, 400 and 800 ms and ends at 1200.
    onTimer();
}

void VoiceReadout::onTimer()
{
    if (m_next >= m_number.size()) {
        Timer->stop();
        m_running = false;
        return;
    }
    const QChar c = m_number.at(m_next++);
    // A non-digit plays nothing but still takes a full step.
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        m_player.play(digitSound(c));
    Timer->start();
}
