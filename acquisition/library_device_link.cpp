#include "acquisition/library_device_link.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "common/program_folder.h"
#include "device/block.h"

namespace virelo {

const char* const kRecorderSilentMessage =
    "Il registratore non risponde: i campioni letti d'ora in poi valgono zero o l'ultimo "
    "valore ricevuto. Controllare che il registratore sia collegato e riavviare il programma.";

struct LibraryDeviceLink::Exports {
    void (*startDevice)() = nullptr;
    void (*stopDevice)() = nullptr;
    void (*ledOn)() = nullptr;
    void (*ledOff)() = nullptr;
    void (*setGain)(int32_t, int32_t) = nullptr;
    void (*readData)(int32_t*) = nullptr;
};

namespace {

template <typename Function>
bool Resolve(void* handle, const char* name, Function& target, std::string* error) {
    target = reinterpret_cast<Function>(dlsym(handle, name));
    if (target == nullptr) {
        *error = std::string("La libreria ") + LibraryDeviceLink::kLibraryFile +
                 " non contiene la funzione " + name + ".";
        return false;
    }
    return true;
}

// The library creates its block while it loads; a block that is not there
// afterwards could not be created.
bool BlockExists() {
    int fd = shm_open(vx310::BlockName().c_str(), O_RDONLY, 0);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

}  // namespace

std::unique_ptr<LibraryDeviceLink> LibraryDeviceLink::Load(std::string* error,
                                                           const std::string& folder) {
    std::string local = (folder.empty() ? ExecutableFolder() : folder) + "/" + kLibraryFile;
    void* handle = dlopen(local.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr && folder.empty()) {
        // An installed program keeps the library in its installed library folder.
        std::string installed = InstalledLibraryFolder() + "/" + kLibraryFile;
        handle = dlopen(installed.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (handle == nullptr) {
        handle = dlopen(kLibraryFile, RTLD_NOW | RTLD_LOCAL);
    }
    if (handle == nullptr) {
        const char* why = dlerror();
        *error = std::string("Impossibile caricare la libreria del registratore ") + kLibraryFile +
                 (why ? std::string(": ") + why : std::string());
        return nullptr;
    }
    auto exports = std::make_unique<Exports>();
    if (!Resolve(handle, "StartDevice", exports->startDevice, error) ||
        !Resolve(handle, "StopDevice", exports->stopDevice, error) ||
        !Resolve(handle, "LEDon", exports->ledOn, error) ||
        !Resolve(handle, "LEDoff", exports->ledOff, error) ||
        !Resolve(handle, "SetGain", exports->setGain, error) ||
        !Resolve(handle, "ReadData", exports->readData, error)) {
        dlclose(handle);
        return nullptr;
    }
    if (!BlockExists()) {
        *error = "Error creating memory mapped file";
        dlclose(handle);
        return nullptr;
    }
    return std::unique_ptr<LibraryDeviceLink>(new LibraryDeviceLink(handle, std::move(exports)));
}

LibraryDeviceLink::LibraryDeviceLink(void* handle, std::unique_ptr<Exports> exports)
    : handle_(handle), exports_(std::move(exports)) {}

LibraryDeviceLink::~LibraryDeviceLink() {
    dlclose(handle_);
}

template <typename Call>
void LibraryDeviceLink::timed(Call&& call) {
    std::function<void()> report;
    {
        std::lock_guard lock(mutex_);
        auto started = std::chrono::steady_clock::now();
        call();
        auto waited = std::chrono::steady_clock::now() - started;
        // The library only waits that long when the server let a command go
        // unanswered for its whole bound.
        if (waited >= std::chrono::milliseconds(vx310::kServerWaitBoundMs) && !silentReported_) {
            silentReported_ = true;
            report = onSilent_;
        }
    }
    if (report) {
        report();
    }
}

void LibraryDeviceLink::StartDevice() {
    timed([&] { exports_->startDevice(); });
}
void LibraryDeviceLink::StopDevice() {
    timed([&] { exports_->stopDevice(); });
}
void LibraryDeviceLink::LEDon() {
    timed([&] { exports_->ledOn(); });
}
void LibraryDeviceLink::LEDoff() {
    timed([&] { exports_->ledOff(); });
}
void LibraryDeviceLink::SetGain(int channel, int gainCode) {
    timed([&] { exports_->setGain(channel, gainCode); });
}
void LibraryDeviceLink::ReadData(SampleFrame& frame) {
    timed([&] { exports_->readData(frame.data()); });
}

void LibraryDeviceLink::setOnRecorderSilent(std::function<void()> callback) {
    std::lock_guard lock(mutex_);
    onSilent_ = std::move(callback);
}

bool LibraryDeviceLink::recorderSilent() const {
    std::lock_guard lock(mutex_);
    return silentReported_;
}

}  // namespace virelo
