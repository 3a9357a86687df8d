#pragma once

#include <cstdint>
#include <string>

namespace virelo {

// The recording that the main window's file dialog last chose (Play, the
// recorder, the menus that delete marks or export, the knob window): marks,
// notes and knob settings are filed under its title.
struct CurrentRecording {
    std::string path;   // empty: no recording is current
    std::string title;  // file name with extension, no folder
    // What the notes window shows about it (set by playback and the recorder).
    std::string infoText;

    bool empty() const { return path.empty(); }
};

// What the windows share, owned by the main window and passed by reference
// to whoever reads or changes it. Everything else lives with the code that
// writes it: the trace cursor with the drawing, the playback position with
// playback, the recorder's counters with the recorder, the settings as typed
// numbers where the user types them.
struct ProgramState {
    // Set by Stop, cleared when a session or playback starts; the running
    // loop ends when it sees it.
    bool stopRequested = true;
    // Holds the running loop; Pause, a click on the panel, the marks and the
    // peak search set it.
    bool paused = false;
    // True while the recorder writes records (the recorder sets it).
    bool recording = false;
    // A mark was set since the recorder wrote its last record: the next
    // record carries the mark flag. Set by a mark click, cleared by the
    // recorder and by the start values.
    bool markPending = false;
    // The record that begins the screen in view (written by whichever loop
    // runs); marks are set on and looked up for it.
    int64_t screenStartRecord = 1;

    CurrentRecording current;
};

}  // namespace virelo
