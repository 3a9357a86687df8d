#pragma once

#include <QString>

namespace virelo {

// The texts the update check shows.
namespace update_text {

// The start-up question (Yes and No, information icon, No by default).
QString StartUpQuestion();
// No cookie came from the update page within the wait.
QString ConnectionProblem();
// The installed version is the newest: ends with "-> Ver." and the version.
QString UpToDate(const QString& published);
// A newer version is published; the program ends after this message.
QString NewerVersion(const QString& published);
// No browser could be opened for the page at url.
QString NoBrowser(const QString& url);

}  // namespace update_text
}  // namespace virelo
