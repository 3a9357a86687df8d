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
// every read serves the latest complete line. Malformed lines are skipped and
// counted; a device that vanishes is logged, the last frame is kept and the
// device is opened again when it comes back.
class SerialSource final : public FrameSource {
  public:
    SerialSource(std::string device, int baud);
    ~SerialSource() override;
    ChannelValues next(double seconds) override;
    std::string describe() const override;

    uint64_t goodLines() const { return good_.load(); }
    uint64_t malformedLines() const { return malformed_.load(); }

  private:
    void run();
    int openDevice();
    void consume(std::string_view line);

    std::string device_;
    int baud_;
    std::atomic<uint32_t> latest_{0};  // four channels packed, one byte each
    std::atomic<uint64_t> good_{0};
    std::atomic<uint64_t> malformed_{0};
    std::atomic<bool> stopping_{false};
    int wakePipe_[2] = {-1, -1};
    std::thread reader_;
};

}  // namespace vx310
