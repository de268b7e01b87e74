#include "platform/SoundPlayer.h"

#include "platform/SoundLibrary.h"

#include <QLibrary>

MediaSoundPlayer::MediaSoundPlayer() = default;

MediaSoundPlayer::~MediaSoundPlayer() = default;

void MediaSoundPlayer::play(const QString &source)
{
    if (source.isEmpty())
        return;
    if (!m_loadTried) {
        m_loadTried = true;
        // The library stays loaded for the player it made.
        QLibrary library(SoundLibrary::path());
        if (const auto create = reinterpret_cast<SoundLibrary::CreateFunction>(library.resolve(SoundLibrary::CreateName)))
            m_media.reset(create());
    }
    if (m_media)
        m_media->play(source);
}

void MediaSoundPlayer::stop()
{
    if (m_media)
        m_media->stop();
}
