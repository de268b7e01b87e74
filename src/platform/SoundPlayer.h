#pragma once

#include <QString>

#include <memory>

class QAudioOutput;
class QFile;
class QMediaPlayer;

// Plays the client's sounds. Tests replace it with a recorder.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    // Plays a sound file, or one of the client's own sounds (":/sounds/..."),
    // without waiting; a new sound replaces the one still playing.
    virtual void play(const QString &source) = 0;
    // Silences the sound still playing, if any.
    virtual void stop() {}
};

// Qt Multimedia, created on the first sound.
class MediaSoundPlayer final : public SoundPlayer
{
public:
    MediaSoundPlayer();
    ~MediaSoundPlayer() override;

    void play(const QString &source) override;
    void stop() override;

private:
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QFile> m_resource;
};
