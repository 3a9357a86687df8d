#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "device/server/frame_source.h"

namespace vx310 {

// Parses one line of the serial ADC: four whole numbers 0..255 separated by
// spaces or commas (any mix, surrounding blanks allowed). Anything else is
// malformed.
std::optional<ChannelValues> ParseSerialLine(std::string_view line);

// A microcontroller ADC on a serial line. A reader thread collects the
// board's lines in order, with their arrival, in a small queue; each read
// takes the next one, so a reader that was held up catches up with real
// lines and a board at the read rate loses none. When no line waits, the
// last one is held, as a sample-and-hold would, but only for as long as the
// board's own pace says another is due: twice its measured line interval,
// at least one read period, at most the silence limit (the limit alone
// before the pace is known). After that a read gets nothing: a silent or
// unplugged board is never served as if fresh, and the ticks it misses are
// a gap. A board faster than the reads is thinned at reads that come at
// their usual pace (lines older than a read period and a half are passed
// over), so its samples keep their time; a burst of reads that catches up
// after a stall takes every line. Lines older than the queue's age limit are
// dropped and counted.
// Malformed lines are skipped and counted; a device that vanishes is logged
// and opened again when it comes back.
class SerialSource final : public FrameSource {
  public:
    static constexpr int kSilenceLimitMs = 1000;
    // Lines wait in the queue this long at most.
    static constexpr int64_t kQueueAgeLimitNs = 5'000'000'000;

    SerialSource(std::string device, int baud, int silenceLimitMs = kSilenceLimitMs);
    // Whether the device can be opened now (the server refuses to serve a
    // device that is absent when it starts).
    static bool CanOpen(const std::string& device);
    ~SerialSource() override;
    std::optional<ChannelValues> next(double seconds) override;
    std::string describe() const override;
    int32_t lineRateCentiHz() const override;

    uint64_t goodLines() const { return good_.load(); }
    uint64_t malformedLines() const { return malformed_.load(); }
    uint64_t droppedLines() const { return dropped_.load(); }
    uint64_t linesPassedOver() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return passedOver_;
    }

  private:
    void run();
    int openDevice();
    void consume(std::string_view line);

    std::string device_;
    int baud_;
    int64_t silenceLimitNs_;
    struct Line {
        ChannelValues values{};
        int64_t atNs = 0;  // when it came
    };

    mutable std::mutex mutex_;    // guards the members up to the counters
    std::deque<Line> lines_;      // waiting to be read, oldest first
    std::optional<Line> held_;    // the line read last
    int64_t lineIntervalNs_ = 0;  // the board's pace, smoothed; 0: not known
    int64_t lastArrivalNs_ = 0;
    int64_t readIntervalNs_ = 0;  // the reads' pace, smoothed
    int64_t lastReadNs_ = 0;
    uint64_t passedOver_ = 0;  // lines of a board faster than the reads
    std::atomic<uint64_t> good_{0};
    std::atomic<uint64_t> dropped_{0};
    std::atomic<uint64_t> malformed_{0};
    std::atomic<bool> stopping_{false};
    int wakePipe_[2] = {-1, -1};
    std::thread reader_;
};

}  // namespace vx310
