/*
 * Creates the small named controls of the window's frames and colours them through style sheets.
 * The makers return widgets without a parent, which the caller must place in a layout or give an
 * owner.
 */
#include "common/widget_style.h"

#include "common/vb_colour.h"

namespace virelo {

QPushButton* MakeButton(const QString& caption, const char* name, int width) {
    auto* button = Named(new QPushButton(caption), name);
    // Otherwise Enter in a dialog could press this button.
    button->setAutoDefault(false);
    button->setFixedSize(width, 22);
    return button;
}

QGroupBox* MakeFrame(const QString& caption) {
    auto* frame = new QGroupBox(caption);
    frame->setFlat(false);
    return frame;
}

QLineEdit* MakeNumberBox(const char* name, const QString& text, int width) {
    auto* box = Named(new QLineEdit(text), name);
    box->setFixedWidth(width);
    return box;
}

QString ColourCss(uint32_t colour) {
    QColor c = FromVbColour(colour);
    return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

void SetBackColour(QWidget& widget, uint32_t colour) {
    // Buttons need a border in the rule as well, and the selector keeps it to buttons; other
    // widgets take just the background.
    if (qobject_cast<QPushButton*>(&widget) != nullptr) {
        // A flat face of the exact colour, not the style's lighter gradient.
        widget.setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid "
                                            "rgb(110,110,110); border-radius: 2px; }")
                                 .arg(ColourCss(colour)));
        return;
    }
    widget.setStyleSheet(QStringLiteral("background-color: %1;").arg(ColourCss(colour)));
}

void ClearBackColour(QWidget& widget) {
    // Removes the widget's whole style sheet, not just its background.
    widget.setStyleSheet(QString());
}

void SetBold(QWidget& widget) {
    QFont font = widget.font();
    font.setBold(true);
    widget.setFont(font);
}

}  // namespace virelo
