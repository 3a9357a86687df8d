#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "acquisition/library_device_link.h"
#include "device/handshake.h"
#include "device/shared_block.h"

#include "device/process_state.h"

namespace virelo::testing {

using vx310::ProcessGone;

// Gives the test its own command block name (tests run side by side) and
// restores the environment afterwards.
class ScopedBlockName {
  public:
    ScopedBlockName();
    ~ScopedBlockName();
    const std::string& name() const { return name_; }

  private:
    std::string name_;
};

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();

  private:
    std::string name_;
    std::string old_;
    bool had_;
};

// Polls pred every millisecond until it holds or the time is up.
bool WaitUntil(const std::function<bool()>& pred,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

bool ShmExists(const std::string& name);

// The library loaded from the test's own folder, and a second handle on the
// same block to watch its slots.
struct LoadedLibrary {
    std::unique_ptr<LibraryDeviceLink> link;
    std::unique_ptr<vx310::SharedBlock> observer;
};
LoadedLibrary LoadLibraryAndObserve(const std::string& blockName);

// Asks the server behind the block to stop and waits until it has gone.
void StopServer(LoadedLibrary& loaded);

}  // namespace virelo::testing
