// VX310E: serves the recorder's command block from a source of samples.

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/build_info.h"
#include "common/program_folder.h"
#include "device/server/protocol_loop.h"
#include "device/server/server_help.h"
#include "device/server/server_log.h"
#include "device/server/source_factory.h"
#include "device/server/source_text.h"
#include "device/shared_block.h"

int main(int argc, char** argv) {
    using namespace vx310;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kServerHelp, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("VX310E %s\n", virelo::build::kVersionText);
        return 0;
    }
    if (argc > 1) {
        std::fprintf(stderr, "VX310E: unknown argument '%s'\n%s", argv[1], kServerHelp);
        return 2;
    }
    // A write to a pipe whose reader has gone now fails with EPIPE instead of killing the server,
    // which would then skip the release of its lock.
    std::signal(SIGPIPE, SIG_IGN);
    std::string name = BlockName();
    // One server per block. The lock dies with the process; its name goes
    // with a normal end (and the library removes a killed server's).
    NamedLock serverLock;
    // Taken before the block is opened, so a second server leaves without having written to any
    // slot the first one is using.
    Result<NamedLock::Outcome> taken = serverLock.take(ServerLockName(name));
    if (!taken.ok()) {
        ServerLog("cannot take the server lock of %s: %s", name.c_str(), taken.message().c_str());
        return 1;
    }
    // Ends with 0, unlike the failures around it: the block already has its server. The lock is
    // not ours here, so it is not released.
    if (taken.value() == NamedLock::Outcome::HeldElsewhere) {
        ServerNote("another server already serves %s; leaving", name.c_str());
        return 0;
    }
    Result<std::unique_ptr<SharedBlock>> opened = SharedBlock::Open(name);
    if (!opened.ok()) {
        ServerLog("cannot open the command block %s: %s", name.c_str(), opened.message().c_str());
        serverLock.release(true);
        return 1;
    }
    std::unique_ptr<SharedBlock> block = std::move(opened.value());
    // The source is chosen only once the block is open, since a failure has to be reported through
    // a slot of that block.
    SourceChoice choice = MakeSource(ChooseSourceText(virelo::ExecutableFolder()));
    if (!choice.source) {
        // Told where the program looks while it waits for a server; the
        // program that started it tells its user.
        ServerNote("%s; not serving", choice.reason.c_str());
        block->store(kServerProblemSlot, choice.problem);
        serverLock.release(true);
        return 1;
    }
    // Borrowed: choice keeps ownership and lives until main returns, so the pointer holds for the
    // whole of ServeCommands.
    FrameSource* source = choice.source.get();
    ServeOptions options;
    if (const char* owner = std::getenv("VX310E_OWNER_PID")) {
        // Text that does not start with a number gives 0, which means no owner: the server then
        // runs until it is asked to stop.
        options.ownerPid = static_cast<pid_t>(std::atol(owner));
    }
    ServerNote("serving %s from %s", name.c_str(), source->describe().c_str());
    ServerState state;
    // Blocks here for the server's whole working life. Each of its three ends counts as normal, so
    // all of them reach the release below and exit with 0.
    ServeEnd end = ServeCommands(*block, *source, state, options);
    switch (end) {
        case ServeEnd::StopRequested:
            ServerNote("stop requested; %llu frames served",
                       static_cast<unsigned long long>(state.framesServed));
            break;
        case ServeEnd::OwnerGone:
            ServerNote("the program that started the server is gone; leaving");
            break;
        case ServeEnd::StoppedBeforeStart:
            ServerNote("stopped before serving began");
            break;
    }
    serverLock.release(true);
    return 0;
}
