#pragma once

#include <QPainter>
#include <string>

#include "common/status.h"
#include "overview/overview_picture.h"
#include "recording/file_io.h"

namespace virelo {

// Draws the picture's shapes with painter, at the picture's own size.
void PaintPicture(const Picture& picture, QPainter& painter);

// Writes the picture as PNG or SVG, by path's extension (".png", ".svg", in
// any case): made under a temporary name and given path when whole; an
// existing file is replaced only with ReplaceExisting.
Status SavePicture(const Picture& picture, const std::string& path, ReplacePolicy policy);

}  // namespace virelo
