/*
 * Previews the order sounds as a pair. play() chooses the files, stores the failure file in
 * m_failure and starts a single-shot timer. When the timer fires, it runs playFailure(). stop()
 * cancels the timer and silences the player together.
 */
#include "settings/SoundPreview.h"

#include "core/Settings.h"
#include "platform/SoundPlayer.h"

#include <QTimer>

SoundPreview::SoundPreview(const Settings &settings, SoundPlayer &player, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_player(player)
    , m_gap(new QTimer(this))
{
    m_gap->setObjectName(QStringLiteral("PreviewTimer"));
    // Single-shot means each play() arms one failure sound, and a second play() restarts the
    // three-second wait.
    m_gap->setSingleShot(true);
    m_gap->setInterval(GapMs);
    connect(m_gap, &QTimer::timeout, this, &SoundPreview::playFailure);
}

void SoundPreview::play()
{
    const QString success = m_settings.ReadIni(QLatin1String(IniKey::SucSound));
    const QString failure = m_settings.ReadIni(QLatin1String(IniKey::FailSound));
    // One custom sound alone is not a pair: the built-in pair plays instead.
    const bool custom = !success.isEmpty() && !failure.isEmpty();
    m_failure = custom ? failure : BuiltInFailure;
    m_player.play(custom ? success : BuiltInSuccess);
    m_gap->start();
}

void SoundPreview::playFailure()
{
    m_player.stop();
    m_player.play(m_failure);
}

void SoundPreview::stop()
{
    m_gap->stop();
    m_player.stop();
}
