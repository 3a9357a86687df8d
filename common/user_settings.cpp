#include "common/user_settings.h"

#include <QDir>
#include <QSettings>

namespace virelo {

QString UserSettingsFile() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is to be ignored, as the base directory
    // convention asks.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/virelo/virelo4.conf");
}

QString LoadUserSetting(const QString& key) {
    QSettings settings(UserSettingsFile(), QSettings::IniFormat);
    return settings.value(key).toString();
}

void StoreUserSetting(const QString& key, const QString& value) {
    QSettings settings(UserSettingsFile(), QSettings::IniFormat);
    settings.setValue(key, value);
}

}  // namespace virelo
