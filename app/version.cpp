/*
 * Puts the caption texts together from one build constant and one shared phrase.
 */
#include "app/version.h"

#include "common/build_info.h"

namespace virelo {
namespace {
// Both end spaces count: CaptionWithFile adds its own before the bracket, so two stand there.
const QString kPurpose =
    QStringLiteral(" - Progetto per lo studio del comportamento delle piante ");
}

QString VersionText() {
    return QString::fromLatin1(build::kVersionText);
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
