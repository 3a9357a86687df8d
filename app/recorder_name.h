#pragma once

#include <QString>

#include "common/dialogs.h"

namespace virelo {

// The recorder the program drives when several run on one machine: a name
// remembered in the user's settings ("recorder/name"), empty for the
// user's default recorder. The device library reads it when it is loaded,
// so a new name holds from the program's next start.
QString RememberedRecorderName();

// "Nome del registratore…": asks for the name, refuses one that is no
// recorder's name, stores it and tells when it holds.
void AskRecorderName(Dialogs& dialogs);

// Before the device library is loaded: the remembered name, unless the
// environment (VX310_RECORDER) names one already.
void ApplyRememberedRecorderName();

}  // namespace virelo
