#pragma once

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "common/canvas.h"
#include "common/dialogs.h"
#include "wavanalyser/audio_output.h"
#include "wavanalyser/read_only_file.h"
#include "wavanalyser/view_selection.h"
#include "wavanalyser/wav_layout.h"

namespace virelo {

// What "&Analyze" hands to the frequency analyser.
struct AnalysisRequest {
    std::vector<double> samples;  // N values of the chosen channel from Beginning
    uint32_t sampleRate = 0;
    QString secondsText;       // the selection's Total time and " Seconds"
    int64_t framesInFile = 0;  // of the N, the frames the file holds
};

// `WavForm`, the waveform viewer: one WAV file, drawn whole (left above
// right for stereo), with a mouse selection, zoom, playback and the
// analysis of a selection. Messages go through the Dialogs given; sound
// through the player given.
class WavForm : public QWidget {
    Q_OBJECT
  public:
    WavForm(Dialogs& dialogs, std::unique_ptr<AudioOutput> player, QWidget* parent = nullptr);
    ~WavForm() override;

    // Reads the file from its start and draws it; on a fault the viewer
    // says so and is left empty and usable.
    void LoadFileData(const QString& path);

    const QString& path() const { return path_; }
    bool fileLoaded() const { return fileLoaded_; }

    static constexpr int kWidthTwips = 10995;
    static constexpr int kHeightTwips = 5865;

  signals:
    void analysisRequested(const AnalysisRequest& request);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    struct Channel {
        Canvas* picture = nullptr;        // Picture2 / Picture5
        QWidget* strip = nullptr;         // Picture3 / Picture6
        Canvas* highlight = nullptr;      // Picture4 / Picture7
        QFrame* line = nullptr;           // Line1 / Line2
        QFrame* highlightLine = nullptr;  // Line3 / Line4
    };

    void buildControls();
    void InitStart();
    bool failLoad(const QString& message);
    void showFormat(const WavReadResult& read);
    void setPictureHeights(bool stereo);
    void clearPictures();
    bool GraphWaver(ReadOnlyFile& file, int64_t firstFrame, int64_t frames);
    void DrawTickMarks();
    void showSelection();
    void PosChange();
    void placeStrips();
    bool redraw(const ViewRange& view);

    void cancelClicked();
    void zoomClicked();
    void restoreClicked();
    void playClicked();
    void playLoopClicked();
    void pauseClicked();
    void stopClicked();
    void analyzeClicked();

    bool prepare(bool loop);
    void placeLines(double msIntoView);
    void positionChanged(double ms);
    void loopWrapped();
    void playFailed(const QString& message);
    void endOfPlay();
    void focusPicture();

    Dialogs& dialogs_;
    std::unique_ptr<AudioOutput> player_;

    // State.
    QString path_;
    bool fileLoaded_ = false;
    bool mouseEnabled_ = true;
    bool loopPlay_ = false;
    bool playing_ = false;
    WavLayout layout_;
    double fileSeconds_ = 0;
    SelectionModel model_;
    std::optional<int> analysisSize_;
    double twipsPerMs_ = 0;
    double playStartMs_ = 0;
    bool linesInHighlight_ = false;
    bool linesShown_ = false;

    // Controls.
    QLabel* label1_ = nullptr;  // "File: "
    QLabel* label2_ = nullptr;  // "Size: "
    QLabel* label3_ = nullptr;  // "Last modified: "
    Canvas* picture1_ = nullptr;
    std::array<Channel, 2> channels_;
    QLabel* label10_ = nullptr;  // bits
    QLabel* label9_ = nullptr;   // Mono / Stereo
    QLabel* label8_ = nullptr;   // sample rate
    QLabel* label6_ = nullptr;   // frames
    QLabel* label14_ = nullptr;  // length
    std::array<QLabel*, 12> label16_{};
    QPushButton* play_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* playLoop_ = nullptr;
    QPushButton* zoom_ = nullptr;
    QPushButton* restore_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QGroupBox* frame1_ = nullptr;
    QPushButton* analyze_ = nullptr;
    QLabel* label19_ = nullptr;
    QGroupBox* frame2_ = nullptr;
    QRadioButton* option1_ = nullptr;
    QRadioButton* option2_ = nullptr;
};

}  // namespace virelo
