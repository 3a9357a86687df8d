#include "app/version.h"

namespace virelo {
namespace {
const QString kPurpose =
    QStringLiteral(" - Progetto per lo studio del comportamento delle piante ");
}

QString VersionText() {
    return QStringLiteral("%1.%2.%3")
        .arg(VIRELO_VERSION_MAJOR)
        .arg(VIRELO_VERSION_MINOR)
        .arg(VIRELO_VERSION_PATCH);
}

QString VersionTitle() {
    return QStringLiteral("Virelo - Ver. ") + VersionText() + kPurpose;
}

QString StartupCaption() {
    return QStringLiteral("Virelo 4 Channels - Ver. ") + VersionText() + kPurpose;
}

QString CaptionWithFile(const QString& fileTitle) {
    return VersionTitle() + QStringLiteral(" [") + fileTitle + QStringLiteral("]");
}

}  // namespace virelo
