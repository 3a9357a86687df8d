#pragma once

#include <QLabel>

namespace virelo {

// A one-line label that, when narrower than its text, shows the text's
// beginning and end with an ellipsis in the middle ("File: /home/…/prova.wav")
// instead of cutting off the end. text() is the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT
  public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The text as drawn at the label's present width.
    QString shownText() const;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace virelo
