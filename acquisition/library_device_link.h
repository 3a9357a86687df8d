#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "acquisition/device_link.h"
#include "common/status.h"

namespace virelo {

// Binds libvx310d at run time: from the program's folder first, then from
// its installed library folder, then by plain name through the system's
// library search. Talks to the recorder only through the library's six
// operations.
class LibraryDeviceLink final : public DeviceLink {
  public:
    static constexpr const char* kLibraryFile = "libvx310d.so";

    // Loads the library (from folder, else by plain name; with no folder
    // given, the program's folder and then its installed library folder) and resolves its
    // six operations. Fails with a message for the user when the library is
    // missing or unusable, or when it could not create its command block.
    static Result<std::unique_ptr<LibraryDeviceLink>> Load(const std::string& folder = {});
    ~LibraryDeviceLink() override;

    void startDevice() override;
    void stopDevice() override;
    void ledOn() override;
    void ledOff() override;
    void setGain(int channel, int gainCode) override;
    ReadOutcome readData(SampleFrame& frame) override;

  private:
    struct Exports;
    LibraryDeviceLink(void* handle, std::unique_ptr<Exports> exports);

    void* handle_;
    std::unique_ptr<Exports> exports_;
    std::mutex mutex_;
};

// What a read of the library left in its frame's positions 6 and 7.
ReadOutcome ReadOutcomeOf(int32_t libraryStatus, int32_t libraryProblem);

}  // namespace virelo
