#include "acquisition/recording_run.h"

#include <unistd.h>

namespace virelo {

void SendGains(DeviceLink& device) {
    for (int channel = 1; channel <= 4; ++channel)
        device.SetGain(channel, kGainCode);
}

void StartRecorderDevice(DeviceLink& device) {
    SendGains(device);
    device.StartDevice();
}

SampleFrame WaitForFirstFrame(DeviceLink& device) {
    SampleFrame frame{};
    for (int attempt = 0; attempt < 200; ++attempt) {
        device.ReadData(frame);
        for (int channel = 1; channel <= 4; ++channel) {
            if (ChannelSample(frame, channel) != 0)
                return frame;
        }
        usleep(10'000);
    }
    return frame;
}

RecordingRun::RecordingRun(DeviceLink& device, ProgramState& state, TraceCursor& cursor,
                           const Clock& clock, TickTimer* timer)
    : device_(device), recorder_(device, state), session_(state, cursor, device, clock, timer) {
    session_.setRecorder(&recorder_);
}

Status RecordingRun::startRecording(const std::string& path, ReplacePolicy policy,
                                    std::string_view commentUtf8, const RecordingSettings& settings,
                                    const LocalDateTime& now) {
    return recorder_.start(path, policy, commentUtf8, settings, now);
}

void RecordingRun::begin(const TimeScale& scale, int64_t limitMs) {
    session_.setTimeScale(scale);
    session_.setLimitMs(limitMs);
    session_.begin(WaitForFirstFrame(device_));
}

Status RecordingRun::endNow() {
    recorder_.stop();
    session_.stopNow();
    return recorder_.finishWavFiles();
}

}  // namespace virelo
