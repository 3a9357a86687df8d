/*
 * Loads Qt's Italian texts and installs them, leaving the application as it was when either step
 * fails.
 */
#include "app/qt_translations.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace virelo {

bool InstallQtItalianTranslation(QCoreApplication& application, const QString& folder) {
    const QString where =
        folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // Owned by the application, which keeps it for its whole life.
    auto* translator = new QTranslator(&application);
    // The locale lookup tries the name with the country first, qtbase_it_IT, and then falls back
    // to qtbase_it.
    if (!translator->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"),
                          QStringLiteral("_"), where) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

}  // namespace virelo
