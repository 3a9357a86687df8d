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
#include "device/server/source_text.h"

int main() {
    using namespace vx310;
    std::signal(SIGPIPE, SIG_IGN);
    std::string name = BlockName();
    // One server per block. The lock dies with the process; its name goes
    // with a normal end (and the library removes a killed server's).
    NamedLock serverLock;
    std::string error;
    switch (serverLock.take(ServerLockName(name), &error)) {
        case NamedLock::Outcome::Taken:
            break;
        case NamedLock::Outcome::HeldElsewhere:
            ServerLog("another server already serves %s; leaving", name.c_str());
            return 0;
        case NamedLock::Outcome::Refused:
            ServerLog("cannot take the server lock of %s: %s", name.c_str(), error.c_str());
            return 1;
    }
    auto block = SharedBlock::Open(name, &error);
    if (!block) {
        ServerLog("cannot open the command block %s: %s", name.c_str(), error.c_str());
        serverLock.release(true);
        return 1;
    }
    SourceChoice choice = MakeSource(ChooseSourceText(virelo::ExecutableFolder()));
    if (!choice.source) {
        // Told where the program looks while it waits for a server.
        ServerLog("%s; not serving", choice.reason.c_str());
        block->store(kServerProblemSlot, choice.problem);
        serverLock.release(true);
        return 1;
    }
    FrameSource* source = choice.source.get();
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
    serverLock.release(true);
    return 0;
}
