#pragma once

#include <QObject>
#include <memory>

#include "acquisition/device_link.h"
#include "acquisition/live_session.h"
#include "acquisition/session_recorder.h"

namespace virelo {

// The gain code the program sends for every channel (it keeps the volt range
// at 6).
constexpr int kGainCode = 5;

// Sends the gain code to channels 1, 2, 3 and 4, in this order.
void SendGains(DeviceLink& device);

// The device's start: the gains, then the server.
void StartRecorderDevice(DeviceLink& device);

// Makes sure the recorder delivers before a session begins: a read; when no
// server serves, one is started; then reads until a frame arrives (three
// seconds at most). A failure says why, for the user (no server program, a
// source it cannot use, another program on the recorder...).
Status CheckRecorder(DeviceLink& device);

// One live session from its start to its end, with or without a recording:
// what the window's Start and `virelo-cli record` both run. In order:
// CheckRecorder(), startRecording() and createWavFiles() when recording,
// beginRecording(), then begin(), which starts the reads; stopRecording()
// and finishWavFiles() at the end.
class RecordingRun {
  public:
    RecordingRun(DeviceLink& device, RunState& run, const Clock& clock, TickTimer* timer = nullptr);

    // The recording file with its header; the record counter becomes 1. An
    // existing file is replaced only with ReplaceExisting.
    Status startRecording(const std::string& path, ReplacePolicy policy,
                          std::string_view commentUtf8, const RecordingSettings& settings,
                          const LocalDateTime& now);
    // The four WAV files beside the recording.
    Status createWavFiles() { return recorder_.createWavFiles(); }
    // Gives up the recording before it begins: its file goes again.
    void discardRecording() { recorder_.discard(); }
    // Lights the LED: from the next pass on, frames are written.
    void beginRecording() { recorder_.begin(); }

    // Starts the reads and the passes; the recorder takes each step as it is
    // read. The recording's start (its header) becomes the time of the
    // session's first tick; a failure to write it comes back, with the
    // session running.
    Status begin(double samplesPerSecond, int64_t limitMs);

    // Closes the file with every sample read (the last, unfinished block in
    // its tail) and puts the LED out; the loop goes on until Stop.
    Status stopRecording() { return recorder_.stop(); }
    // Writes the final sizes of the WAV files, when they are open.
    Status finishWavFiles() { return recorder_.finishWavFiles(); }
    // Ends everything at once (the program is ending): the recording, the
    // loop, the WAV files; the first failure comes back.
    Status endNow();

    LiveSession& session() { return session_; }
    SessionRecorder& recorder() { return recorder_; }

  private:
    SessionRecorder recorder_;
    LiveSession session_;
};

}  // namespace virelo
