#pragma once

#include <QCoreApplication>
#include <QString>

namespace virelo {

// Gives Qt's own texts (the Yes and No of message boxes, the file and colour
// dialogs, "already exists, replace?") in Italian, like the rest of the
// program: loads Qt's Italian translation (qtbase_it.qm, from Debian's
// qt6-translations-l10n) from folder, or from Qt's translations folder when
// folder is empty, and installs it in the application. False when it cannot
// be found; the program then goes on with Qt's English texts.
bool InstallQtItalianTranslation(QCoreApplication& application, const QString& folder = {});

}  // namespace virelo
