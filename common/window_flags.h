#pragma once

#include <Qt>

namespace virelo {

// Windows with a caption and a close box and no other buttons: one with a
// fixed single border, and a tool window (a small caption, not in the task
// bar).
inline constexpr Qt::WindowFlags kFixedWindow =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
inline constexpr Qt::WindowFlags kToolWindow =
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

}  // namespace virelo
