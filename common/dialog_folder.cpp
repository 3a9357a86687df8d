/*
 * Finds the folder a file dialog opens in and keeps it in the user settings under one key, which
 * RememberDialogFolder writes and DialogStartFolder reads.
 */
#include "common/dialog_folder.h"

#include <QFileInfo>
#include <QStandardPaths>

#include "common/user_settings.h"

namespace virelo {
namespace {

const QString kLastFolderKey = QStringLiteral("dialogs/lastFolder");

bool IsFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

}  // namespace

QString DialogStartFolder() {
    const QString last = LoadUserSetting(kLastFolderKey);
    // The remembered folder can have gone since it was stored, so it is checked at each use.
    if (IsFolder(last))
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (IsFolder(documents))
        return documents;
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

void RememberDialogFolder(const QString& chosenFile) {
    // An empty name, as from a cancelled dialog, must not replace the remembered folder.
    if (chosenFile.trimmed().isEmpty())
        return;
    const QString folder = QFileInfo(chosenFile).absolutePath();
    if (IsFolder(folder))
        StoreUserSetting(kLastFolderKey, folder);
}

QString ProposedFileName(const QString& sourcePath, const QString& ending) {
    return QFileInfo(sourcePath).completeBaseName() + ending;
}

}  // namespace virelo
