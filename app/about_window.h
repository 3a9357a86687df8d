#pragma once

#include <QDialog>

namespace virelo {

// `frmAbout`: the program's name and version with two pictures.
class AboutWindow : public QDialog {
    Q_OBJECT
  public:
    explicit AboutWindow(QWidget* parent = nullptr);

    static constexpr int kWidthTwips = 6990;
    static constexpr int kHeightTwips = 2745;
};

}  // namespace virelo
