// virelo4, first stage: loads the device library, starts the server and
// prints live frames until interrupted.

#include <csignal>
#include <cstdio>
#include <thread>

#include "acquisition/library_device_link.h"

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void OnSignal(int) { stopRequested = 1; }
}  // namespace

int main() {
    using namespace virelo;
    std::string error;
    auto link = LibraryDeviceLink::Load(&error);
    if (!link) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    link->setOnRecorderSilent([] { std::fprintf(stderr, "%s\n", kRecorderSilentMessage); });
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    for (int channel = 1; channel <= 4; ++channel) link->SetGain(channel, 5);
    link->StartDevice();
    SampleFrame frame{};
    while (!stopRequested) {
        link->ReadData(frame);
        std::printf("%3d %3d %3d %3d\n", frame[2], frame[3], frame[4], frame[5]);
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    link->StopDevice();
    return 0;
}
