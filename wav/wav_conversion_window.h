#pragma once

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include "common/dialogs.h"
#include "common/status.h"
#include "common/wait_window.h"
#include "wav/conversion_job.h"

namespace virelo {

// `WavConversionWindow`: converts a recording into its two WAV files (the ripples of
// channel 1 and the tide of channel 2, 8000 samples a second, mono, 8 bits).
// A modeless window: the conversion runs from the event loop in slices,
// behind the please-wait window and the hourglass over this window, and the
// rest of the program stays usable. Idle, the start button is enabled;
// converting, it is not.
class WavConversionWindow : public QWidget {
    Q_OBJECT
  public:
    // wait is the program's please-wait window; owner the main window, on
    // which this window is centred.
    WavConversionWindow(Dialogs& dialogs, WaitWindow& wait, QWidget* owner = nullptr);
    ~WavConversionWindow() override;

    bool converting() const { return job_.running(); }

  public slots:
    // "Converti registrazione in file WAV": chooses a recording and starts
    // its conversion.
    void startConversion();
    // The acquisition's Stop: enables the start button, unless a conversion
    // is running (the button then comes back when it ends).
    void enableStart();

  protected:
    // Closing while a conversion runs asks first; a conversion broken off
    // leaves nothing of its own behind.
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildFormatGroups();
    bool mayReplaceOutputs(const WavOutputNames& outputs);
    void conversionEnded(const Status& status);
    void becomeIdle();

    Dialogs& dialogs_;
    WaitWindow& wait_;
    WavConversionJob job_;
    bool waitShown_ = false;
    QPushButton* startButton_;
    QPushButton* exitButton_;
};

}  // namespace virelo
