#pragma once

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <memory>

#include "common/dialogs.h"
#include "wavanalyser/audio_output.h"
#include "wavanalyser/frequency_window.h"
#include "wavanalyser/wav_form.h"

namespace virelo {

// `WavAnalyserWindow`, the WAV analyser's frame: a multi-document window whose
// children are waveform viewers, one per file opened, and at most one
// frequency analyser. Keep one frame for the whole run: it counts the
// viewers opened, at most 255.
class WavAnalyserWindow : public QMainWindow {
    Q_OBJECT
  public:
    static constexpr int kMaxViewers = 255;

    // Messages and file dialogs go through `dialogs`; each viewer gets its
    // player from `players` (the real sound output when not given).
    explicit WavAnalyserWindow(Dialogs& dialogs, AudioOutputFactory players = {},
                               QWidget* parent = nullptr);
    // The program's frame: message boxes and file dialogs of its own, on
    // this window, and the real sound output.
    explicit WavAnalyserWindow(QWidget* parent = nullptr);
    ~WavAnalyserWindow() override;

    // Opens a new viewer on the file and makes it the active child (showing
    // the frame, maximised, if it is not shown). Returns nothing when the
    // run has already opened 255 viewers.
    WavForm* openViewer(const QString& path);
    // "Open (*.wav file)": the open-file dialog, then a viewer on the file
    // chosen; cancelling does nothing.
    void openWithDialog();
    // "Exit": closes every viewer and the analyser, and the frame.
    void exit();

    FrequencyWindow* analyser() const { return analyser_; }
    QMdiArea* area() const { return area_; }
    int viewersOpened() const { return viewersOpened_; }

    // The filter of both open dialogs.
    static QString fileFilter() { return QStringLiteral("Wave Files (*.wav)|*.wav"); }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    WavAnalyserWindow(Dialogs* dialogs, AudioOutputFactory players, QWidget* parent);
    void analyse(const AnalysisRequest& request);
    // The viewers on show in the frame, other than newWindow.
    int viewersShownBesides(const QMdiSubWindow* newWindow) const;

    std::unique_ptr<Dialogs> ownDialogs_;
    Dialogs* dialogs_;
    AudioOutputFactory players_;
    QMdiArea* area_;
    QPointer<FrequencyWindow> analyser_;
    int viewersOpened_ = 0;
};

// Where a new viewer's window goes in the frame's area: the first at
// 500,1900 twips, each further one a caption's height lower and to the right
// of the one before, so that no viewer hides another's caption; after ten,
// or when the next caption would leave the area, the cascade starts at the
// first place again.
QPoint CascadedViewerPlace(int viewersBefore, QSize area);

// The main window's "Strumenti" -> "Analizzatore WAV": asks for a WAV file
// with the main window's dialogs and, when one is chosen, opens a viewer on
// it in the analyser's frame. Cancelling does nothing.
void OpenInWavAnalyser(WavAnalyserWindow& analyser, Dialogs& mainDialogs);

}  // namespace virelo
