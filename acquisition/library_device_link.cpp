/*
 * Loads the recorder's shared library at run time and passes the DeviceLink operations on to it.
 * Load tries the possible places in turn, looks up the six functions, then makes one trial read to
 * learn whether the library has its command block; only then does a link object exist. From there
 * each operation takes the same mutex before it enters the library. A read's result travels inside
 * the frame itself, in two positions that ReadOutcomeOf turns into a status and a problem.
 */
#include "acquisition/library_device_link.h"

#include <dlfcn.h>

#include "common/program_folder.h"
#include "device/vx310d_api.h"

namespace virelo {

// The full type stays in this file, so those who include the header need none of the device
// library's types. The destructor must be defined where this type is complete, because unique_ptr
// deletes it there.
struct LibraryDeviceLink::Exports {
    vx310::StartDeviceFunction startDevice = nullptr;
    vx310::StopDeviceFunction stopDevice = nullptr;
    vx310::LedFunction ledOn = nullptr;
    vx310::LedFunction ledOff = nullptr;
    vx310::SetGainFunction setGain = nullptr;
    vx310::ReadDataFunction readData = nullptr;
};

namespace {

// The function type is taken from the target field. dlsym checks only the name, never the
// signature, so each name must be paired with the right field.
template <typename Function>
Status Resolve(void* handle, const char* name, Function& target) {
    target = reinterpret_cast<Function>(dlsym(handle, name));
    if (target == nullptr) {
        return Status::Failure(std::string("La libreria ")
                                   .append(LibraryDeviceLink::kLibraryFile)
                                   .append(" non contiene la funzione ")
                                   .append(name)
                                   .append("."));
    }
    return {};
}

}  // namespace

ReadOutcome ReadOutcomeOf(int32_t libraryStatus, int32_t libraryProblem) {
    ReadOutcome outcome;
    switch (libraryStatus) {
        case vx310::kFrameFresh:
            // A fresh read returns before the problem is looked at, so its problem stays None
            // whatever the second value holds.
            return outcome;
        case vx310::kFrameNothingNew:
            outcome.status = ReadStatus::NothingNew;
            break;
        case vx310::kFrameLate:
            outcome.status = ReadStatus::Late;
            break;
        case vx310::kFrameServerGone:
            outcome.status = ReadStatus::ServerGone;
            break;
        case vx310::kFrameNoBlock:
            outcome.status = ReadStatus::NoDevice;
            break;
        case vx310::kFrameInUse:
            outcome.status = ReadStatus::InUse;
            break;
        // A status code not known here counts as NotServed, which is neither fresh nor silent.
        default:
            outcome.status = ReadStatus::NotServed;
            break;
    }
    switch (libraryProblem) {
        case vx310::kProblemServerMissing:
            outcome.problem = DeviceProblem::ServerMissing;
            break;
        case vx310::kProblemServerNotStarted:
            outcome.problem = DeviceProblem::ServerNotStarted;
            break;
        case vx310::kProblemSourceFileMissing:
            outcome.problem = DeviceProblem::SourceFileMissing;
            break;
        case vx310::kProblemSourceFileEmpty:
            outcome.problem = DeviceProblem::SourceFileEmpty;
            break;
        case vx310::kProblemSourceNotAFile:
            outcome.problem = DeviceProblem::SourceNotAFile;
            break;
        case vx310::kProblemSourceNotARecording:
            outcome.problem = DeviceProblem::SourceNotARecording;
            break;
        case vx310::kProblemSharedMemoryFull:
            outcome.problem = DeviceProblem::SharedMemoryFull;
            break;
        case vx310::kProblemSerialAbsent:
            outcome.problem = DeviceProblem::SerialAbsent;
            break;
        case vx310::kProblemBadSource:
            outcome.problem = DeviceProblem::BadSource;
            break;
        case vx310::kProblemServerGone:
            outcome.problem = DeviceProblem::ServerGone;
            break;
        case vx310::kProblemInUse:
            outcome.problem = DeviceProblem::InUse;
            break;
        case vx310::kProblemBlockNotOwn:
            outcome.problem = DeviceProblem::BlockNotOwn;
            break;
        // An unknown problem code leaves None, and DeviceProblemText then goes by the status.
        default:
            break;
    }
    return outcome;
}

Result<std::unique_ptr<LibraryDeviceLink>> LibraryDeviceLink::Load(const std::string& folder) {
    std::string local = (folder.empty() ? ExecutableFolder() : folder) + "/" + kLibraryFile;
    // RTLD_NOW makes a library with unresolved functions fail here instead of at a later call, and
    // RTLD_LOCAL keeps its symbols out of the lookup of libraries loaded later.
    void* handle = dlopen(local.c_str(), RTLD_NOW | RTLD_LOCAL);
    // A folder given by the caller skips the installed folder, but not the plain name below.
    if (handle == nullptr && folder.empty()) {
        // An installed program keeps the library in its installed library folder.
        std::string installed = InstalledLibraryFolder() + "/" + kLibraryFile;
        handle = dlopen(installed.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (handle == nullptr) {
        // A name without a slash makes dlopen use the system's search path.
        handle = dlopen(kLibraryFile, RTLD_NOW | RTLD_LOCAL);
    }
    if (handle == nullptr) {
        // dlerror describes the latest failure, so the message tells of the search by plain name
        // and not of the paths tried before it.
        const char* why = dlerror();
        std::string message = "Impossibile caricare la libreria del registratore ";
        message.append(kLibraryFile);
        if (why != nullptr) {
            message.append(": ").append(why);
        }
        return Status::Failure(message);
    }
    auto exports = std::make_unique<Exports>();
    // The braces run all six lookups, in order, before the first check; the user is told of the
    // first one that failed.
    for (Status resolved :
         {Resolve(handle, "StartDevice", exports->startDevice),
          Resolve(handle, "StopDevice", exports->stopDevice),
          Resolve(handle, "LEDon", exports->ledOn), Resolve(handle, "LEDoff", exports->ledOff),
          Resolve(handle, "SetGain", exports->setGain),
          Resolve(handle, "ReadData", exports->readData)}) {
        if (!resolved.ok()) {
            // Until the link object is built nothing else owns the handle, so each failing return
            // from here on must close it.
            dlclose(handle);
            return resolved;
        }
    }
    // The library creates its block while it loads; a read tells whether it
    // could.
    SampleFrame probe{};
    exports->readData(probe.data());
    // Only a missing command block refuses the library. Other results, such as a recorder with no
    // server yet, still give a usable link.
    if (probe[vx310::kFrameStatusPosition] == vx310::kFrameNoBlock) {
        ReadOutcome outcome =
            ReadOutcomeOf(probe[vx310::kFrameStatusPosition], probe[vx310::kFrameProblemPosition]);
        dlclose(handle);
        // With no known problem DeviceProblemText would return this same sentence, so it is added
        // only when there is a cause to name.
        return Status::Failure(outcome.problem == DeviceProblem::None
                                   ? std::string("Error creating memory mapped file")
                                   : std::string("Error creating memory mapped file: ") +
                                         DeviceProblemText(outcome));
    }
    // The constructor is private, which is why make_unique cannot be used. The new object takes
    // over both the handle and the function table.
    return std::unique_ptr<LibraryDeviceLink>(new LibraryDeviceLink(handle, std::move(exports)));
}

LibraryDeviceLink::LibraryDeviceLink(void* handle, std::unique_ptr<Exports> exports)
    : handle_(handle), exports_(std::move(exports)) {}

LibraryDeviceLink::~LibraryDeviceLink() {
    // The function pointers are dead after this, so no thread may still be inside a call when the
    // link is destroyed.
    dlclose(handle_);
}

void LibraryDeviceLink::startDevice() {
    // One mutex serves all six operations: a call from the window waits while the sampling thread
    // is inside a read.
    std::lock_guard lock(mutex_);
    exports_->startDevice();
}
void LibraryDeviceLink::stopDevice() {
    std::lock_guard lock(mutex_);
    exports_->stopDevice();
}
void LibraryDeviceLink::ledOn() {
    std::lock_guard lock(mutex_);
    exports_->ledOn();
}
void LibraryDeviceLink::ledOff() {
    std::lock_guard lock(mutex_);
    exports_->ledOff();
}
void LibraryDeviceLink::setGain(int channel, int gainCode) {
    std::lock_guard lock(mutex_);
    exports_->setGain(channel, gainCode);
}

ReadOutcome LibraryDeviceLink::readData(SampleFrame& frame) {
    std::lock_guard lock(mutex_);
    exports_->readData(frame.data());
    ReadOutcome outcome =
        ReadOutcomeOf(frame[vx310::kFrameStatusPosition], frame[vx310::kFrameProblemPosition]);
    // The two positions told how the read went; they carry no channel.
    frame[vx310::kFrameStatusPosition] = 0;
    // After a fresh read the problem position keeps what the library wrote, as it was not read as
    // a problem. After any other read it is cleared, so that no problem code stays behind in the
    // frame.
    if (!outcome.fresh())
        frame[vx310::kFrameProblemPosition] = 0;
    return outcome;
}

}  // namespace virelo
