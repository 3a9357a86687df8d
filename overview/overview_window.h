#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "common/dialogs.h"
#include "overview/overview_picture.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace virelo {

// Shows an overview picture and maps the mouse on it back to time.
class OverviewView : public QWidget {
    Q_OBJECT
  public:
    explicit OverviewView(QWidget* parent = nullptr);
    void show(Picture picture, OverviewLayout layout);
    const OverviewLayout& layout() const { return layout_; }
    QSize sizeHint() const override;

  signals:
    void hovered(std::optional<int64_t> second);
    void clicked(int64_t second);
    // The width changed: the picture is drawn again for it.
    void widthChanged(int width);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    Picture picture_;
    OverviewLayout layout_;
};

// "Panoramica giorni": a recording or its whole series folded by day. The
// channel, the 48-hour rows, the night (lights off and on, or the sun at a
// place) are chosen above the picture; it is drawn again from the summary
// at once. Under the mouse: the time and the channel's range; a click asks
// for playback at that moment; "Salva immagine…" writes PNG or SVG.
class OverviewWindow : public QWidget {
    Q_OBJECT
  public:
    OverviewWindow(OverviewData data, std::string title, Dialogs& dialogs,
                   QWidget* parent = nullptr);

    OverviewView& view() { return *view_; }

  signals:
    // The user clicked a moment: play the recording from the record
    // holding it.
    void playbackWanted(const QString& path, qint64 record);

  private:
    OverviewOptions options() const;
    void redraw();
    void describe(std::optional<int64_t> second);
    void saveImage();

    OverviewData data_;
    std::string title_;
    Dialogs& dialogs_;
    QComboBox* channel_;
    QCheckBox* doublePlot_;
    QSpinBox* lightsOff_;
    QSpinBox* lightsOn_;
    QLineEdit* place_;
    QLabel* status_;
    OverviewView* view_;
};

}  // namespace virelo
