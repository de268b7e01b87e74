/*
 * Finds Qt's own Simplified Chinese catalogue in the first of folders() that holds it, and
 * installs it for the whole application.
 */
#include "ui/QtTranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
const QString kCatalogue = QStringLiteral("qtbase_zh_CN");
} // namespace

QStringList QtTranslation::folders()
{
    const QString executableFolder = QCoreApplication::applicationDirPath();
    return {QLibraryInfo::path(QLibraryInfo::TranslationsPath), executableFolder,
            QDir(executableFolder).filePath(QStringLiteral("translations"))};
}

bool QtTranslation::install()
{
    // Parented to the application object, so an installed translator lives as long as the
    // application; one that loads from no folder is deleted.
    auto *translator = new QTranslator(QCoreApplication::instance());
    for (const QString &folder : folders()) {
        if (translator->load(kCatalogue, folder))
            return QCoreApplication::installTranslator(translator);
    }
    delete translator;
    return false;
}
