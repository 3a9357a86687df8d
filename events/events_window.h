#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "annotations/annotation_store.h"
#include "common/dialogs.h"
#include "events/recording_event_scan.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace virelo {

class EventListModel;

// "Rileva eventi": the detector's settings, a run over the whole recording
// in slices (its progress shown, "Ferma" ends it), the events in a table
// sorted by any column (a click asks for playback at the event's record),
// the counts by channel and kind, and "Salva come mark", which keeps them
// as the recording's event marks, apart from the user's own; "Elimina mark
// di evento" takes those away again; "Salva CSV…" writes the table.
class EventsWindow : public QWidget {
    Q_OBJECT
  public:
    EventsWindow(std::string path, std::vector<RecordingGap> gaps, AnnotationStore* db,
                 Dialogs& dialogs, QWidget* parent = nullptr);
    ~EventsWindow() override;

  signals:
    void playbackWanted(const QString& path, qint64 record);

  private:
    DetectorSettings settings() const;
    void run();
    void runSlice(int run);
    void stop();
    void finish();
    void saveMarks();
    void deleteMarks();
    void saveCsv();
    void showStoredMarks();
    void setRunning(bool running);

    std::string path_;
    std::string title_;
    std::vector<RecordingGap> gaps_;
    AnnotationStore* db_;
    Dialogs& dialogs_;
    std::unique_ptr<RecordingEventScan> scan_;
    int runNumber_ = 0;  // of the run under way

    QDoubleSpinBox* baseline_;
    QDoubleSpinBox* threshold_;
    QCheckBox* thresholdInVolts_;
    QDoubleSpinBox* minSlope_;
    QDoubleSpinBox* refractory_;
    QDoubleSpinBox* fastRise_;
    QDoubleSpinBox* fastWidth_;
    QComboBox* channel_;
    QPushButton* run_;
    QPushButton* stop_;
    QPushButton* saveMarks_;
    QPushButton* deleteMarks_;
    QPushButton* saveCsv_;
    QProgressBar* progress_;
    QLabel* counts_;
    QLabel* stored_;
    EventListModel* model_;
    QSortFilterProxyModel* sorted_;
    QTableView* table_;
};

}  // namespace virelo
