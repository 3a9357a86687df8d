#pragma once

namespace virelo {

// What the analyser shows for the point under the mouse.
struct PitchReadout {
    int tenths = 0;           // distance from 440 Hz in tenths of a semitone
    double pitch = 0;         // Hz, rounded half up to three decimals
    const char* note = "";    // "(A)", "(A #)   or   (B b)", ...
    int octave = 0;           // octaves change at C: 440 Hz is in octave 4
    bool onSemitone = false;  // exactly on a semitone (shown in blue)
};

// The readout at x twips across the analyser's picture.
PitchReadout ReadPitch(double x);

}  // namespace virelo
