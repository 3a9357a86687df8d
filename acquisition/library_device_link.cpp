#include "acquisition/library_device_link.h"

#include <dlfcn.h>

#include "common/program_folder.h"
#include "device/vx310d_api.h"

namespace virelo {

const char* const kRecorderSilentMessage =
    "Il registratore non risponde: i campioni letti d'ora in poi valgono zero o l'ultimo "
    "valore ricevuto. Controllare che il registratore sia collegato e riavviare il programma.";

struct LibraryDeviceLink::Exports {
    vx310::StartDeviceFunction startDevice = nullptr;
    vx310::StopDeviceFunction stopDevice = nullptr;
    vx310::LedFunction ledOn = nullptr;
    vx310::LedFunction ledOff = nullptr;
    vx310::SetGainFunction setGain = nullptr;
    vx310::ReadDataFunction readData = nullptr;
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

}  // namespace

ReadStatus ReadStatusOf(int32_t libraryStatus) {
    switch (libraryStatus) {
        case vx310::kFrameFresh:
            return ReadStatus::Fresh;
        case vx310::kFrameLate:
            return ReadStatus::Late;
        case vx310::kFrameNoBlock:
            return ReadStatus::NoDevice;
        default:
            return ReadStatus::NotServed;
    }
}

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
    // The library creates its block while it loads; a read tells whether it
    // could.
    SampleFrame probe{};
    exports->readData(probe.data());
    if (probe[vx310::kFrameStatusPosition] == vx310::kFrameNoBlock) {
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

void LibraryDeviceLink::StartDevice() {
    std::lock_guard lock(mutex_);
    exports_->startDevice();
}
void LibraryDeviceLink::StopDevice() {
    std::lock_guard lock(mutex_);
    exports_->stopDevice();
}
void LibraryDeviceLink::LEDon() {
    std::lock_guard lock(mutex_);
    exports_->ledOn();
}
void LibraryDeviceLink::LEDoff() {
    std::lock_guard lock(mutex_);
    exports_->ledOff();
}
void LibraryDeviceLink::SetGain(int channel, int gainCode) {
    std::lock_guard lock(mutex_);
    exports_->setGain(channel, gainCode);
}

ReadStatus LibraryDeviceLink::ReadData(SampleFrame& frame) {
    std::function<void()> report;
    ReadStatus status;
    {
        std::lock_guard lock(mutex_);
        exports_->readData(frame.data());
        status = ReadStatusOf(frame[vx310::kFrameStatusPosition]);
        frame[vx310::kFrameStatusPosition] = 0;
        if (status == ReadStatus::Late && !silentReported_) {
            silentReported_ = true;
            report = onSilent_;
        }
    }
    if (report) {
        report();
    }
    return status;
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
