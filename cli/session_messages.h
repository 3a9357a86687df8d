#pragma once

#include "acquisition/live_session.h"

namespace virelo::cli {

// What a recording session without a window says on standard error: a
// failed write and a recorder gone (each a failure: status set to 1),
// reads lost, a board slower than the reads, a recorder silent and
// answering again.
void TellSessionEvents(LiveSession& session, double samplesPerSecond, int& status);

}  // namespace virelo::cli
