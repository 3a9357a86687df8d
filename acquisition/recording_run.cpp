/*
 * Brings the device to the point of delivering frames, then ties a recorder and a live session
 * into one run. The constructor hands the recorder to the session; begin() sets rate and limit
 * before the session starts, and endNow() shuts both down. Failures come back as a Status.
 */
#include "acquisition/recording_run.h"

#include <unistd.h>

#include <chrono>

namespace virelo {

void SendGains(DeviceLink& device) {
    for (int channel = 1; channel <= 4; ++channel)
        device.setGain(channel, kGainCode);
}

void StartRecorderDevice(DeviceLink& device) {
    SendGains(device);
    device.startDevice();
}

Status CheckRecorder(DeviceLink& device) {
    constexpr auto kPatience = std::chrono::seconds(3);
    const auto until = std::chrono::steady_clock::now() + kPatience;
    SampleFrame frame{};
    ReadOutcome outcome = device.readData(frame);
    if (outcome.status == ReadStatus::NotServed || outcome.status == ReadStatus::ServerGone) {
        // None serves (it died, could not use its source, or never started):
        // start one, which reports anew why it cannot serve.
        device.startDevice();
        outcome = device.readData(frame);
    }
    while (!outcome.fresh()) {
        // NotServed without a problem is waited for too, like silence; any other outcome that is
        // not fresh fails at once, before the time is up.
        bool waitable = outcome.silent() || (outcome.status == ReadStatus::NotServed &&
                                             outcome.problem == DeviceProblem::None);
        if (!waitable || std::chrono::steady_clock::now() >= until)
            return Status::Failure(DeviceProblemText(outcome));
        usleep(10'000);
        outcome = device.readData(frame);
    }
    return {};
}

RecordingRun::RecordingRun(DeviceLink& device, RunState& run, const Clock& clock, TickTimer* timer)
    : recorder_(device, clock), session_(run, device, clock, timer) {
    session_.setRecorder(&recorder_);
}

Status RecordingRun::startRecording(const std::string& path, ReplacePolicy policy,
                                    std::string_view commentUtf8, const RecordingSettings& settings,
                                    const LocalDateTime& now) {
    return recorder_.start(path, policy, commentUtf8, settings, now);
}

Status RecordingRun::begin(double samplesPerSecond, int64_t limitMs) {
    session_.setSamplesPerSecond(samplesPerSecond);
    session_.setLimitMs(limitMs);
    session_.begin();
    // The start time is asked for only after session_.begin(), so the header gets this session's
    // start.
    return recorder_.setTimeOrigin(session_.startLocal());
}

Status RecordingRun::endNow() {
    // The recorder stops first, since that may still write an unfinished block to the WAV files;
    // their sizes are final only afterwards. Each step runs even if an earlier one failed.
    Status stopped = recorder_.stop();
    session_.stopNow();
    Status finished = recorder_.finishWavFiles();
    return stopped.ok() ? finished : stopped;
}

}  // namespace virelo
