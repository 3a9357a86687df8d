#pragma once

#include <QString>

namespace virelo {

// "1.2.0": the build's major, minor and revision numbers.
QString VersionText();
// The caption after a reset, the title of the start-up question and the
// text of the About window (with its trailing space).
QString VersionTitle();
// The caption the main window opens with.
QString StartupCaption();
// VersionTitle followed by " [title]": the caption while a recording is current.
QString CaptionWithFile(const QString& fileTitle);

}  // namespace virelo
