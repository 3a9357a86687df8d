#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace virelo {

// The settings that sit in the main window's hidden panel, held as plain
// values with their start values.
struct HiddenSettings {
    std::string samplesPerSecondText = "100";   // nsampleSec
    std::string secondsPerScreenText = "20";    // tx_Secondi
    std::string secondsPerCellText = "1";       // tx_sec_quadretto
    bool recordOption = false;                  // ch_attivaRecording
    bool sessionLimitOn = false;                // chkDurata
    std::string sessionLimitMinutesText = "0";  // txt_durata
    bool fourier = true;                        // ckFourier
};

// The program-wide state: one instance, owned by the main window and passed
// by reference to whatever reads or changes it. The loops read it at every
// pass; the handlers of other controls act on a loop only by changing it.
struct ProgramState {
    bool stopRequested = true;
    bool paused = false;
    bool recording = false;
    bool recordWav = false;
    int64_t recordCounter = 0;
    int64_t screenStartRecord = 1;
    int blockPosition = 0;
    int64_t recordCount = 0;
    bool markPending = false;
    bool newScreenRequested = false;
    bool scrollByUser = true;

    // Drawing state of the trace area.
    int xStep = 6;
    int traceX = 0;
    double traceXNext = 0;
    std::array<std::optional<int>, 4> prevY{};
    std::array<std::optional<int>, 4> currentY{};  // latest y of each channel
    bool channelWindowShown = false;

    // The current recording, as the main window's file dialog last chose it:
    // full path and file title (name with extension, no folder). Empty path:
    // no recording is current.
    std::string recordingPath;
    std::string recordingTitle;

    HiddenSettings settings;

    // Display settings with start values.
    double voltRange = 6;
    int secondsPerScreenPosition = 8;
    int zoomPosition = 2;
    std::array<int, 6> triggerLevels{3000, 3600, 4200, 4800, 5400, 6000};
    int bandBarWidth = 1;  // line width of the band graph's bars, 1..4
    // The knob positions G1, G2, R1, R2 of the recording being played.
    std::array<int, 4> knobs{};
};

}  // namespace virelo
