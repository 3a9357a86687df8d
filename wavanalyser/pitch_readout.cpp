#include "wavanalyser/pitch_readout.h"

#include <array>
#include <cmath>

#include "common/rounding.h"

namespace virelo {
namespace {

constexpr std::array<const char*, 12> kNoteNames = {
    "(A)", "(A #)   or   (B b)", "(B)", "(C)", "(C #)   or   (D b)",
    "(D)", "(D #)   or   (E b)", "(E)", "(F)", "(F #)   or   (G b)",
    "(G)", "(G #)   or   (A b)",
};

// Floor division, for negative distances below 440 Hz.
int FloorDiv(int a, int b) {
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

}  // namespace

PitchReadout ReadPitch(double x) {
    PitchReadout readout;
    readout.tenths = static_cast<int>(RoundHalfEven((x - 15900) / 15));
    const double raw = 440 * std::pow(std::pow(2.0, 1.0 / 120.0), readout.tenths);
    // Cut to three decimals, then up by 0.001 when the part cut off is
    // 0.0005 or more.
    const double thousandths = std::floor(raw * 1000);
    const double cut = raw * 1000 - thousandths;
    readout.pitch = (thousandths + (cut >= 0.5 ? 1 : 0)) / 1000;
    readout.onSemitone = readout.tenths % 10 == 0;
    // The nearest semitone, halves going up, reduced into one octave.
    int semitone = FloorDiv(readout.tenths + 5, 10);
    int octave = 5;
    while (semitone < 0) {
        semitone += 12;
        --octave;
    }
    while (semitone > 11) {
        semitone -= 12;
        ++octave;
    }
    readout.note = kNoteNames[static_cast<size_t>(semitone)];
    readout.octave = semitone <= 2 ? octave - 1 : octave;
    return readout;
}

}  // namespace virelo
