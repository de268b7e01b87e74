#pragma once

#include <QObject>
#include <QString>

class QTimer;
class Settings;
class SoundPlayer;

// The preview of the order sounds: the success sound, three seconds later the
// failure sound. The agent's own pair when both are chosen, else the built-in
// pair. The wait is a timer, so the dialog stays usable while it runs.
class SoundPreview : public QObject
{
    Q_OBJECT

public:
    static constexpr int GapMs = 3000;
    static inline const QString BuiltInSuccess = QStringLiteral(":/sounds/success.wav");
    static inline const QString BuiltInFailure = QStringLiteral(":/sounds/fail.wav");

    SoundPreview(const Settings &settings, SoundPlayer &player, QObject *parent = nullptr);

    // Plays the success sound and arms the timer for the failure sound.
    void play();
    // Cancels a waiting failure sound and silences whatever plays.
    void stop();

    QTimer *gapTimer() const { return m_gap; }
    // The timer's work: the first sound stops, the failure sound plays.
    void playFailure();

private:

    const Settings &m_settings;
    SoundPlayer &m_player;
    QTimer *m_gap;
    QString m_failure;
};
