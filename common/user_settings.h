#pragma once

#include <QString>

namespace virelo {

// What the program remembers for its user between runs: a small settings
// file of the user's own, $XDG_CONFIG_HOME/virelo/virelo4.conf
// (~/.config/virelo/virelo4.conf when XDG_CONFIG_HOME is unset). Every read
// and write goes to the file, so that each window and each run sees the last
// value stored. Remembering is a convenience: a file that cannot be written
// leaves the program working with its defaults.
QString UserSettingsFile();

// The stored text of key ("group/name"), or empty when none is stored.
QString LoadUserSetting(const QString& key);
void StoreUserSetting(const QString& key, const QString& value);

}  // namespace virelo
