#pragma once

#include <QString>

#include <memory>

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

// The client's sound library, loaded on the first sound so that the sound
// stack costs the start nothing: Qt Multimedia with PulseAudio and the
// codecs on Linux, the system's PlaySound and MCI on Windows. Without the
// library or an audio output nothing is played.
class MediaSoundPlayer final : public SoundPlayer
{
public:
    MediaSoundPlayer();
    ~MediaSoundPlayer() override;

    void play(const QString &source) override;
    void stop() override;

private:
    std::unique_ptr<SoundPlayer> m_media;
    bool m_loadTried = false;
};
