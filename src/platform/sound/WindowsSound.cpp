// The client's sound library on Windows: the system's own sound calls, so
// the Windows client carries no media framework. The client's WAV sounds
// play from memory through PlaySound; the agent's own files, of any format
// the system's media control reads (WAV, MP3, MIDI, WMA...), through MCI.
#include "platform/SoundLibrary.h"
#include "platform/SoundPlayer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <qt_windows.h>
#include <mmsystem.h>

namespace {

constexpr wchar_t kAlias[] = L"tovalu_sound";

class WindowsSound final : public SoundPlayer
{
public:
    ~WindowsSound() override { stop(); }

    void play(const QString &source) override
    {
        stop();
        if (source.startsWith(QLatin1String(":/"))) {
            QFile file(source);
            if (!file.open(QIODevice::ReadOnly))
                return;
            // PlaySound reads the bytes while it plays: they live until the next sound.
            m_wave = file.readAll();
            PlaySoundW(reinterpret_cast<LPCWSTR>(m_wave.constData()), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
            return;
        }
        // Windows file names hold no quotes, so the quoted path is one word of the command.
        const QString path = QDir::toNativeSeparators(source);
        if (path.contains(QLatin1Char('"')))
            return;
        const QString open = QStringLiteral("open \"%1\" type mpegvideo alias %2").arg(path, QString::fromWCharArray(kAlias));
        if (mciSendStringW(reinterpret_cast<LPCWSTR>(open.utf16()), nullptr, 0, nullptr) != 0)
            return;
        m_open = true;
        mciSendStringW(L"play tovalu_sound", nullptr, 0, nullptr);
    }

    void stop() override
    {
        PlaySoundW(nullptr, nullptr, 0);
        if (m_open)
            mciSendStringW(L"close tovalu_sound", nullptr, 0, nullptr);
        m_open = false;
    }

private:
    QByteArray m_wave;
    bool m_open = false;
};

} // namespace

extern "C" Q_DECL_EXPORT SoundPlayer *tovaluCreateSoundPlayer()
{
    static_assert(std::is_same_v<decltype(&tovaluCreateSoundPlayer), SoundLibrary::CreateFunction>);
    return new WindowsSound;
}
