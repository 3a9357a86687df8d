/*
 * Turns a picture's list of shapes into pixels or into a file. One painting routine draws the
 * shapes in list order, and saving a PNG uses it on an in-memory image, while the SVG text comes
 * from SvgText(). Saving makes the whole content in memory first, then creates, writes and
 * publishes the output file, so a wrong extension or a failed PNG encoding ends before the output
 * file is created.
 */
#include "overview/picture_file.h"

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <cctype>

#include "recording/output_file.h"

namespace virelo {
namespace {

QColor Colour(uint32_t rgb) {
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

// The extension runs from the last dot, which stays in it: "Notte.PNG" gives ".png", and a path
// without a dot gives an empty string.
std::string LowerExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? "" : path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

}  // namespace

void PaintPicture(const Picture& picture, QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    QFont font(QStringLiteral("Liberation Sans"));
    for (const PictureShape& shape : picture.shapes) {
        switch (shape.kind) {
            case PictureShape::Kind::Rect:
                painter.fillRect(QRectF(shape.x, shape.y, shape.w, shape.h), Colour(shape.rgb));
                break;
            case PictureShape::Kind::Line:
                // Width 0 is Qt's cosmetic pen, one pixel wide whatever the painter's scale. For a
                // line, w and h are the offset to its end.
                painter.setPen(QPen(Colour(shape.rgb), 0));
                painter.drawLine(QPointF(shape.x, shape.y),
                                 QPointF(shape.x + shape.w, shape.y + shape.h));
                break;
            case PictureShape::Kind::Text:
                // QFont refuses a pixel size of 0 or less, so a size such as 0.6, cut to 0,
                // becomes 1.
                font.setPixelSize(std::max(1, static_cast<int>(shape.size)));
                painter.setFont(font);
                painter.setPen(Colour(shape.rgb));
                painter.drawText(QPointF(shape.x, shape.y), QString::fromStdString(shape.text));
                break;
        }
    }
}

Status SavePicture(const Picture& picture, const std::string& path, ReplacePolicy policy) {
    const std::string extension = LowerExtension(path);
    QByteArray bytes;
    if (extension == ".svg") {
        bytes = QByteArray::fromStdString(SvgText(picture));
    } else if (extension == ".png") {
        QImage image(picture.width, picture.height, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the painter, so that drawing is finished before the image is
            // saved.
            QPainter painter(&image);
            PaintPicture(picture, painter);
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return Status::Failure("l'immagine PNG non si compone");
    } else {
        return Status::Failure(path + ": il nome deve finire in .png o .svg");
    }
    OutputFile file;
    if (Status created = file.create(path); !created)
        return created;
    if (Status written =
            WriteAllAt(file.fd(), bytes.constData(), static_cast<size_t>(bytes.size()), 0, path);
        !written)
        return written;
    if (Status published = file.publish(policy); !published) {
        if (published.systemError() == EEXIST)
            return Status::Failure(path + " esiste già: non viene sostituito");
        return published;
    }
    return {};
}

}  // namespace virelo
