#pragma once

#include <QObject>
#include <QString>

class QTimer;
class SoundPlayer;

// Reads a number aloud, one character every 400 ms: a digit plays its
// recording, anything else is a pause. One read-out at a time for all the
// read-out buttons; a click while one runs does nothing. Nothing here waits:
// the window stays usable, and a machine without sound just stays silent.
class VoiceReadout : public QObject
{
    Q_OBJECT

public:
    static constexpr int StepMs = 400;

    VoiceReadout(SoundPlayer &player, QObject *parent);

    static QString digitSound(QChar digit);

    void read(const QString &number);
    // 1 while a read-out runs.
    bool SoundRun() const { return m_running; }

    // The pause after each character; its end reads the next one.
    QTimer *Timer;
    void onTimer();

private:

    SoundPlayer &m_player;
    QString m_number;
    qsizetype m_next = 0;
    bool m_running = false;
};
