#pragma once

#include <QIcon>
#include <QPixmap>

namespace virelo {

// The program's picture: a leaf on a dark green square, size × size pixels
// (the same drawing as the installed icon virelo.svg).
QPixmap LeafPicture(int size);

// The windows' icon, the leaf at the sizes a task bar and a title bar ask.
QIcon ProgramIcon();

}  // namespace virelo
