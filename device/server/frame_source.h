#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vx310 {

// Channels 1 to 4, each 0..255, as the server puts them into slots 12..15.
using ChannelValues = std::array<int32_t, 4>;

// Where the server's samples come from. next() is called once per read
// command, with the seconds since the server started serving; nothing when
// the source has no sample to give now (a silent serial line).
class FrameSource {
  public:
    virtual ~FrameSource() = default;
    virtual std::optional<ChannelValues> next(double seconds) = 0;
    virtual std::string describe() const = 0;
    // How many samples a second the source itself delivers, in hundredths,
    // as measured (a serial board's lines); 0 when it delivers one for every
    // read (a simulation, a replay) or has not been measured yet.
    virtual int32_t lineRateCentiHz() const { return 0; }
};

}  // namespace vx310
