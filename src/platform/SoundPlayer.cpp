#include "platform/SoundPlayer.h"

#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
#include <QUrl>

MediaSoundPlayer::MediaSoundPlayer() = default;

MediaSoundPlayer::~MediaSoundPlayer()
{
    if (m_player)
        m_player->stop();
}

void MediaSoundPlayer::play(const QString &source)
{
    if (!m_player) {
        m_output = std::make_unique<QAudioOutput>();
        m_player = std::make_unique<QMediaPlayer>();
        m_player->setAudioOutput(m_output.get());
    }
    m_player->stop();
    if (source.startsWith(QLatin1String(":/"))) {
        // Resources are not files the media back end can open by name.
        auto resource = std::make_unique<QFile>(source);
        if (!resource->open(QIODevice::ReadOnly))
            return;
        m_player->setSourceDevice(resource.get(), QUrl(QLatin1String("qrc") + source));
        m_resource = std::move(resource);
    } else {
        m_player->setSource(QUrl::fromLocalFile(source));
        m_resource.reset();
    }
    m_player->play();
}

void MediaSoundPlayer::stop()
{
    if (m_player)
        m_player->stop();
}
