#pragma once

#include <QString>
#include <QStringList>

// Qt's own texts (file dialogs, the text boxes' context menus, the buttons of
// standard boxes) in Simplified Chinese, as every other text of the client.
namespace QtTranslation {

// Where Qt's translation of its base module is looked for, in order: Qt's own
// translations folder (Debian's qt6-translations-l10n), then beside the
// executable and in its "translations" folder, as a Windows installation
// keeps it.
QStringList folders();

// Installs qtbase_zh_CN from the first folder that holds it; false when none
// does, and Qt's texts stay in English.
bool install();

} // namespace QtTranslation
