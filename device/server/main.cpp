// VX310E: serves the recorder's command block from a source of samples.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/program_folder.h"
#include "device/block.h"
#include "device/server/protocol_loop.h"
#include "device/server/server_log.h"
#include "device/server/source_factory.h"
#include "device/server/source_spec.h"

namespace {

// One server per block: a second one started while the first serves leaves.
// The lock dies with the process.
bool TakeServerLock(const std::string& lockName) {
    int fd = shm_open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;                           // no lock to be had: serve all the same
    return flock(fd, LOCK_EX | LOCK_NB) == 0;  // fd stays open for our lifetime
}

}  // namespace

int main() {
    using namespace vx310;
    std::signal(SIGPIPE, SIG_IGN);
    std::string name = BlockName();
    const std::string lockName = name + ".server";
    if (!TakeServerLock(lockName)) {
        ServerLog("another server already serves %s; leaving", name.c_str());
        return 0;
    }
    std::string error;
    auto block = SharedBlock::Open(name, &error);
    if (!block) {
        ServerLog("cannot open the command block %s: %s", name.c_str(), error.c_str());
        shm_unlink(lockName.c_str());
        return 1;
    }
    auto source = MakeSource(ChooseSourceText(virelo::ExecutableFolder()));
    ServeOptions options;
    if (const char* owner = std::getenv("VX310E_OWNER_PID")) {
        options.ownerPid = static_cast<pid_t>(std::atol(owner));
    }
    ServerLog("serving %s from %s", name.c_str(), source->describe().c_str());
    ServerState state;
    ServeEnd end = ServeCommands(*block, *source, state, options);
    switch (end) {
        case ServeEnd::StopRequested:
            ServerLog("stop requested; %llu frames served",
                      static_cast<unsigned long long>(state.framesServed));
            break;
        case ServeEnd::OwnerGone:
            ServerLog("the program that started the server is gone; leaving");
            break;
        case ServeEnd::StoppedBeforeStart:
            ServerLog("stopped before serving began");
            break;
    }
    shm_unlink(lockName.c_str());
    return 0;
}
