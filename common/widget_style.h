#pragma once

#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

namespace virelo {

// Small helpers for building the main window's frames: every control
// carries its name as objectName, so that tests and screenshots find it.
template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton* MakeButton(const QString& caption, const char* name, int width = 60);
QGroupBox* MakeFrame(const QString& caption);
QLineEdit* MakeNumberBox(const char* name, const QString& text, int width);

// Frames sit close together so that two rows fit under the trace panel.
template <typename Layout>
Layout* Tight(Layout* layout) {
    layout->setContentsMargins(5, 3, 5, 3);
    layout->setSpacing(3);
    return layout;
}

// "rgb(r,g,b)" of a colour &H00BBGGRR&.
QString ColourCss(uint32_t colour);

// Gives a button or check box a background colour (&H00BBGGRR&), or its
// normal colour back. The caption keeps its font (a bold caption stays bold).
void SetBackColour(QWidget& widget, uint32_t colour);
void ClearBackColour(QWidget& widget);
// A caption in bold type.
void SetBold(QWidget& widget);

}  // namespace virelo
