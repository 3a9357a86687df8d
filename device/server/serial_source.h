#pragma once

#include <atomic>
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

// A microcontroller ADC on a serial line. A reader thread collects lines;
// every read serves the latest complete line, held between lines as a
// sample-and-hold would. When no complete line has come for longer than the
// silence limit (or none yet), a read gets nothing: a silent or unplugged
// board is never served as if fresh. Malformed lines are skipped and
// counted; a device that vanishes is logged and opened again when it comes
// back.
class SerialSource final : public FrameSource {
  public:
    static constexpr int kSilenceLimitMs = 1000;

    SerialSource(std::string device, int baud, int silenceLimitMs = kSilenceLimitMs);
    // Whether the device can be opened now (the server refuses to serve a
    // device that is absent when it starts).
    static bool CanOpen(const std::string& device);
    ~SerialSource() override;
    std::optional<ChannelValues> next(double seconds) override;
    std::string describe() const override;

    uint64_t goodLines() const { return good_.load(); }
    uint64_t malformedLines() const { return malformed_.load(); }

  private:
    void run();
    int openDevice();
    void consume(std::string_view line);

    std::string device_;
    int baud_;
    int64_t silenceLimitNs_;
    std::atomic<uint32_t> latest_{0};     // four channels packed, one byte each
    std::atomic<int64_t> latestAtNs_{0};  // when it came; 0: no line yet
    std::atomic<uint64_t> good_{0};
    std::atomic<uint64_t> malformed_{0};
    std::atomic<bool> stopping_{false};
    int wakePipe_[2] = {-1, -1};
    std::thread reader_;
};

}  // namespace vx310
