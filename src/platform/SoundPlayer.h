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

// Qt Multimedia, from the client's sound library, loaded on the first sound
// so that the sound stack (Qt Multimedia, PulseAudio, the codecs) costs the
// start nothing: the client's own WAV sounds through a sound effect, the
// agent's files of any format the media back end reads through a media
// player. Without the library or an audio output nothing is played.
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
