#pragma once

#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>
#include <optional>

#include "common/run_state.h"
#include "playback/playback_engine.h"

namespace virelo {

// Whether a stored ripple byte, normalised as playback draws it, lies beyond
// level k (0..5 grid cells from the centre line, above or below).
bool RipplePeak(uint8_t storedByte, int level);

// "Cerca >": scans a playing (or paused) recording forward, sample by
// sample on channel 1, for the next ripple sample beyond a level, and makes
// playback start a new screen at the record that holds it, so that the peak
// is drawn. The record being drawn is searched from the sample after the one
// drawn last, in that record never before the peak found last (a search
// right after a found peak moves on); the header is never read as data. Every sample is
// examined, the record right after the one being drawn included. The scan
// runs in slices from the event loop, so the window stays usable; Stop ends
// it. Playback holds (Paused) while it runs and plays on from the new
// screen afterwards, also when the user had paused it: a search asks to see
// the next peak. Found or not, the scan leaves playback where it ended:
// without a peak, at the recording's end.
class PeakSearch : public QObject {
    Q_OBJECT
  public:
    PeakSearch(RunState& run, PlaybackEngine& engine);

    // Starts a search for level k; false (nothing starts) when no playback
    // runs.
    bool start(int level);
    // Ends a running search at once, as without a peak.
    void cancel();
    // A new playback: no peak found in it yet.
    void forgetLastPeak() { lastPeak_.reset(); }
    bool running() const { return running_; }

  signals:
    // A record was read by the search; the number shown is the next one.
    void recordRead(int64_t nextRecord);
    // The search has ended: the record the new screen begins with, or
    // nothing when no peak was found (or it was stopped).
    void finished(std::optional<int64_t> screenRecord);

  private:
    void runSlice();
    void end(std::optional<int64_t> screenRecord);

    RunState& run_;
    PlaybackEngine& engine_;
    QTimer slice_;
    RecordingRecord buffer_;
    int level_ = 3;
    int64_t drawnRecord_ = 0;   // the record being drawn when the search began
    int64_t nextRecord_ = 0;    // the next record the search reads
    int64_t bufferRecord_ = 0;  // the record in buffer_
    int position_ = 0;          // the last sample examined in buffer_
    // The peak found last: record and sample.
    std::optional<std::pair<int64_t, int>> lastPeak_;
    bool running_ = false;
};

}  // namespace virelo
