/*
 * Plays an outcome's sound only when PlaySound is exactly 1 and a player exists; an empty ini
 * value falls back to the built-in resource.
 */
#include "orders/OrderSound.h"

#include "core/AppContext.h"
#include "platform/SoundPlayer.h"

namespace OrderSound {

void play(AppContext &context, Outcome outcome)
{
    if (context.settings.PlaySound != 1 || !context.sound)
        return;
    const bool success = outcome == Outcome::Success;
    const QString file = context.settings.ReadIni(QLatin1String(success ? IniKey::SucSound : IniKey::FailSound));
    context.sound->play(file.isEmpty() ? QLatin1String(success ? BuiltInSuccess : BuiltInFailure) : file);
}

} // namespace OrderSound
