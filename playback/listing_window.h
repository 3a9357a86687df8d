#pragma once

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QWidget>

#include "common/dialogs.h"
#include "common/sample_frame.h"
#include "playback/listing_model.h"

namespace virelo {

// `ListingWindow`: lists a recording sample by sample, the first 100 samples
// of each data record with their volts, under the recording's header text.
// It chooses its file in a dialog of its own and reads it through a handle
// of its own, so it can be used at any time, also while a recording plays,
// without touching the main window or the playback.
class ListingWindow : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidthTwips = 9420;
    static constexpr int kHeightTwips = 8370;

    explicit ListingWindow(Dialogs& dialogs, double voltRange = kVoltRange,
                           QWidget* owner = nullptr);

    const ListingModel& model() const { return model_; }

  public slots:
    // "Leggi file": asks, chooses a file and lists it.
    void readFile();

  private:
    void setUpTable();
    void sizeColumnsToHeaders();
    void widenColumnsToContents();

    Dialogs& dialogs_;
    ListingModel model_;
    QPlainTextEdit* text_;
    QTableView* table_;
    QPushButton* readButton_;
    QPushButton* exitButton_;
};

}  // namespace virelo
