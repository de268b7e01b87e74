#include "platform/SoundPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QUrl>

MediaSoundPlayer::MediaSoundPlayer() = default;

MediaSoundPlayer::~MediaSoundPlayer()
{
    stop();
}

void MediaSoundPlayer::stop()
{
    if (m_effect)
        m_effect->stop();
    if (m_player)
        m_player->stop();
}

void MediaSoundPlayer::play(const QString &source)
{
    if (source.isEmpty() || QMediaDevices::defaultAudioOutput().isNull())
        return;
    stop();
    if (source.startsWith(QLatin1String(":/"))) {
        if (!m_effect)
            m_effect = std::make_unique<QSoundEffect>();
        m_effect->setSource(QUrl(QLatin1String("qrc") + source));
        m_effect->play();
        return;
    }
    if (!m_player) {
        m_output = std::make_unique<QAudioOutput>();
        m_player = std::make_unique<QMediaPlayer>();
        m_player->setAudioOutput(m_output.get());
    }
    // A local path, blanks and all; the media back end reads its format.
    m_player->setSource(QUrl::fromLocalFile(source));
    m_player->play();
}
