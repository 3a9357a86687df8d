#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/device_link.h"

namespace virelo::testing {

// A device link that records every call ("SetGain 1 5", "StartDevice", ...)
// and serves reads from a queue: frames, or reads that deliver nothing (a
// silent or gone recorder). With the queue empty it repeats the last frame
// (zeros before any).
class FakeDeviceLink final : public DeviceLink {
  public:
    void startDevice() override;
    void stopDevice() override { record("StopDevice"); }
    void ledOn() override { record("LEDon"); }
    void ledOff() override { record("LEDoff"); }
    void setGain(int channel, int gainCode) override;
    ReadOutcome readData(SampleFrame& frame) override;

    // Queues a frame with channels 1..4 set to the given values.
    void queueChannels(int c1, int c2, int c3, int c4);
    // A whole frame as the library hands it on (the source's rate included).
    void queueFrame(const SampleFrame& frame);
    // Queues reads that deliver nothing, with this outcome.
    void queueOutcome(ReadOutcome outcome, int times = 1);
    // From now on, with the queue empty, every read delivers nothing.
    void failFromNowOn(ReadOutcome outcome);
    // Reads deliver again (after failFromNowOn).
    void serveAgain();
    // Runs before every read (on the reading thread): a test moves its
    // clocks there to stand for the time a read waits.
    void setOnRead(std::function<void(const ReadOutcome& next)> onRead);
    // What StartDevice does to the reads that follow (none by default).
    void setOnStart(std::function<void(FakeDeviceLink&)> onStart);
    // Every call but ReadData, in order.
    std::vector<std::string> calls() const;
    int reads() const;

  private:
    struct Read {
        SampleFrame frame{};
        ReadOutcome outcome;
    };
    void record(std::string call);

    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::deque<Read> reads_;
    SampleFrame last_{};
    std::optional<ReadOutcome> failing_;
    std::function<void(const ReadOutcome&)> onRead_;
    std::function<void(FakeDeviceLink&)> onStart_;
    int readCount_ = 0;
};

}  // namespace virelo::testing
