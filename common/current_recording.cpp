/*
 * Stores path, title and information text together and emits changed() once, after all three are
 * in place, and only when one differs.
 */
#include "common/current_recording.h"

namespace virelo {

void CurrentRecording::set(const std::string& path, const std::string& title,
                           const std::string& infoText) {
    if (path == path_ && title == title_ && infoText == infoText_)
        return;
    path_ = path;
    title_ = title;
    infoText_ = infoText;
    emit changed();
}

}  // namespace virelo
