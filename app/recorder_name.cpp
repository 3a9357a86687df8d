/*
 * Keeps the recorder's name in the user settings and hands it on through the environment variable
 * VX310_RECORDER. The same name check guards both ways, on storing and on reading back.
 */
#include "app/recorder_name.h"

#include <cstdlib>

#include "acquisition/recorder_status.h"
#include "common/user_settings.h"

namespace virelo {
namespace {

const QString kKey = QStringLiteral("recorder/name");
const QString kPrompt = QString::fromUtf8(
    "Nome del registratore da usare (lettere, cifre, - e _, fino a 32; vuoto per quello "
    "predefinito). Ogni registratore ha il suo server e la sua sorgente.");
const QString kTitle = QStringLiteral("Nome del registratore");
const QString kRefused = QString::fromUtf8(
    "«%1» non è un nome di registratore: lettere, cifre, - e _, fino a 32 caratteri.");
const QString kFromNextStart =
    QString::fromUtf8("Il programma userà il registratore «%1» dal prossimo avvio.");

}  // namespace

QString RememberedRecorderName() {
    const QString name = LoadUserSetting(kKey);
    // A stored value that fails the check counts as no name, so it never reaches the environment.
    return IsRecorderName(name.toStdString()) ? name : QString();
}

void AskRecorderName(Dialogs& dialogs) {
    std::optional<QString> typed = dialogs.inputText(kPrompt, kTitle, RememberedRecorderName());
    // No value means the dialog was cancelled and the setting stays; an empty text goes on and is
    // stored, which brings back the default recorder.
    if (!typed)
        return;
    const QString name = typed->trimmed();
    if (!name.isEmpty() && !IsRecorderName(name.toStdString())) {
        dialogs.inform(kRefused.arg(name), BoxIcon::Exclamation);
        return;
    }
    StoreUserSetting(kKey, name);
    dialogs.inform(
        kFromNextStart.arg(name.isEmpty() ? QString::fromLatin1(kDefaultRecorderName) : name));
}

void ApplyRememberedRecorderName() {
    const char* named = std::getenv("VX310_RECORDER");
    // A variable that is set but empty counts as not set.
    if (named != nullptr && *named != '\0')
        return;
    const QString name = RememberedRecorderName();
    // The final 1 allows overwriting, needed when the variable exists but is empty.
    if (!name.isEmpty())
        setenv("VX310_RECORDER", name.toUtf8().constData(), 1);
}

}  // namespace virelo
