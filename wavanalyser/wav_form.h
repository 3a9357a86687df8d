#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "common/dialogs.h"
#include "common/elided_label.h"
#include "wavanalyser/audio_output.h"
#include "wavanalyser/read_only_file.h"
#include "wavanalyser/view_selection.h"
#include "wavanalyser/wav_layout.h"
#include "wavanalyser/waveform_view.h"

namespace virelo {

// What "&Analyze" hands to the frequency analyser.
struct AnalysisRequest {
    std::vector<double> samples;  // N values of the chosen channel from Beginning
    uint32_t sampleRate = 0;
    QString secondsText;       // the selection's Total time and " Seconds"
    int64_t framesInFile = 0;  // of the N, the frames the file holds
};

// `WavForm`, the waveform viewer: one WAV file, drawn whole in one view per
// channel (left above right for stereo), with a mouse selection, zoom,
// playback and the analysis of a selection. Messages go through the Dialogs
// given; sound through the player given.
class WavForm : public QWidget {
    Q_OBJECT
  public:
    WavForm(Dialogs& dialogs, std::unique_ptr<AudioOutput> player, QWidget* parent = nullptr);
    ~WavForm() override;

    // Reads the file from its start and draws it; on a fault the viewer
    // says so and is left empty and usable.
    void loadFile(const QString& path);

    const QString& path() const { return path_; }
    bool fileLoaded() const { return fileLoaded_; }

    static constexpr int kWidthTwips = 10995;
    static constexpr int kHeightTwips = 5865;

  signals:
    void analysisRequested(const AnalysisRequest& request);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // What the player does with the selection.
    enum class PlayState { Stopped, Playing, PlayingLoop };

    // The six values of the selection table.
    struct SelectionTable {
        QLabel* beginning = nullptr;  // frames
        QLabel* end = nullptr;
        QLabel* total = nullptr;
        QLabel* startSeconds = nullptr;  // seconds
        QLabel* endSeconds = nullptr;
        QLabel* totalSeconds = nullptr;
    };

    QWidget* buildFileRow();
    QWidget* buildWaveArea();
    QWidget* buildDetails();
    QWidget* buildButtons();
    void connectControls();

    void empty();
    bool failLoad(const QString& message);
    void showFileDetails(const QString& path);
    void showFormat(const WavReadResult& read);
    bool stereo() const { return layout_.format.channels == 2; }
    void setViewHeights(bool stereo);
    Status drawTraces(ReadOnlyFile& file, int64_t firstFrame, int64_t frames);
    bool redraw(const ViewRange& view);
    // "The file cannot be opened" or "read", with the reason.
    QString cannotOpen(const Status& why) const;
    QString cannotRead(const Status& why) const;

    void pressed(int channel, MouseButton button, bool onStrip, double x);
    void dragged(bool leftHeld, bool rightHeld, double x);
    void released();
    void showSelection();
    void showAnalysisSize();
    void showStrips();

    void cancelClicked();
    void zoomClicked();
    void restoreClicked();
    void playClicked();
    void playLoopClicked();
    void pauseClicked();
    void stopClicked();
    void analyzeClicked();

    bool startPlaying(PlayState state);
    void showPlayLine(double msIntoView);
    void positionChanged(double ms);
    void loopWrapped();
    void playFailed(const QString& message);
    void playEnded();
    void focusWave();

    Dialogs& dialogs_;
    std::unique_ptr<AudioOutput> player_;

    QString path_;
    bool fileLoaded_ = false;
    WavLayout layout_;
    double fileSeconds_ = 0;
    SelectionModel selection_;
    std::optional<int> analysisSize_;
    PlayState playState_ = PlayState::Stopped;
    // The play line: where it starts, how fast it moves, whether it shows
    // at all (not for a short play) and inside the highlight.
    double playStartMs_ = 0;
    double twipsPerMs_ = 0;
    bool playLineShown_ = false;
    bool playLineInHighlight_ = false;

    ElidedLabel* fileName_ = nullptr;
    QLabel* fileSize_ = nullptr;
    QLabel* fileModified_ = nullptr;
    std::array<WaveformView*, 2> views_{};
    QLabel* bits_ = nullptr;
    QLabel* channels_ = nullptr;
    QLabel* sampleRate_ = nullptr;
    QLabel* frames_ = nullptr;
    QLabel* length_ = nullptr;
    SelectionTable table_;
    QPushButton* play_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* playLoop_ = nullptr;
    QPushButton* zoom_ = nullptr;
    QPushButton* restore_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QGroupBox* analysis_ = nullptr;
    QPushButton* analyze_ = nullptr;
    QLabel* analysisSizeText_ = nullptr;
    QGroupBox* channelChoice_ = nullptr;
    QRadioButton* leftChannel_ = nullptr;
    QRadioButton* rightChannel_ = nullptr;
};

}  // namespace virelo
