#pragma once

#include <QString>

#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QSoundEffect;

// Plays the client's sounds. Tests replace it with a recorder.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    // Plays a sound file, or one of the client's own sounds (":/sounds/..."),
    // without waiting; a new sound replaces the one still playing. A sound
    // that cannot be played is silent.
    virtual void play(const QString &source) = 0;
    // Silences the sound still playing, if any.
    virtual void stop() {}
};

// Qt Multimedia, created on the first sound: the client's own WAV sounds
// through a sound effect, the agent's files of any format the media back end
// reads through a media player. Without an audio output nothing is played.
class MediaSoundPlayer final : public SoundPlayer
{
public:
    MediaSoundPlayer();
    ~MediaSoundPlayer() override;

    void play(const QString &source) override;
    void stop() override;

private:
    std::unique_ptr<QSoundEffect> m_effect;
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
};
