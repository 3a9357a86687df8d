#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

#include "annotations/annotation_store.h"
#include "common/dialogs.h"
#include "common/wait_window.h"
#include "export/recording_export.h"

namespace virelo {

// The items "Esporta EDF+…" and "Esporta CSV…" of the menu "Strumenti":
// the user chooses a recording (for the export only: the current recording
// stays as it is), then where its export goes (asked before an existing file
// is replaced); the export runs in slices between events
// behind the please-wait window, and a message tells how it ended. The marks
// and the note come from the program's annotation database.
class ExportActions : public QObject {
    Q_OBJECT
  public:
    // Recording records exported between two returns to the event loop
    // (about 5 ms of work).
    static constexpr int64_t kRecordsPerSlice = 32;

    ExportActions(Dialogs& dialogs, WaitWindow& wait, AnnotationStore& annotations,
                  QObject* parent = nullptr);
    ~ExportActions() override;

    // The menu items.
    void exportEdf();
    void exportCsv();

    // The full-scale volts of the samples (the program's VoltRange).
    void setVoltRange(double volts) { voltRange_ = volts; }
    // How CSV files write fields and numbers.
    void setCsvStyle(CsvStyle style) { csvStyle_ = style; }
    CsvStyle csvStyle() const { return csvStyle_; }

    // An export is running.
    bool busy() const { return exporter_ != nullptr; }

  signals:
    // An export has ended (also when the user cancelled a dialog): true when
    // its files were written.
    void finished(bool exported);

  private:
    enum class Format { Edf, Csv };

    void start(Format format);
    // The output path chosen for format, with its extension; empty when the
    // user gave up. Sets *replace when a file there may be replaced.
    QString chooseOutput(Format format, const QString& recording, bool* replace);
    bool mayReplace(const QString& path);
    void runSlice();
    void end(const Status& status);

    Dialogs& dialogs_;
    WaitWindow& wait_;
    AnnotationStore& annotations_;
    double voltRange_ = 6;
    CsvStyle csvStyle_ = CsvStyle::Plain;
    Format format_ = Format::Edf;
    std::unique_ptr<RecordingExport> exporter_;
    QTimer slice_;
};

// The CSV style chosen with the menu item "CSV per fogli di calcolo
// italiani", kept in the user's settings between runs.
CsvStyle RememberedCsvStyle();
void RememberCsvStyle(CsvStyle style);

// "Esporta EDF+…" and "Esporta CSV…": the captions of the two menu items.
QString ExportEdfCaption();
QString ExportCsvCaption();

}  // namespace virelo
