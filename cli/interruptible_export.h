#pragma once

#include <memory>

#include "common/status.h"
#include "export/recording_export.h"

namespace virelo::cli {

// Catches Ctrl-C, SIGTERM, SIGHUP and Ctrl-\ while it lives (the earlier
// handlers come back after it). Made before an export begins, so that no
// signal ends the process between its first temporary file and its end.
class EndingSignalWatch {
  public:
    EndingSignalWatch();
    ~EndingSignalWatch();
    EndingSignalWatch(const EndingSignalWatch&) = delete;
    EndingSignalWatch& operator=(const EndingSignalWatch&) = delete;

    // A signal came since the watch began.
    static bool signalled();

  private:
    struct Earlier;
    std::unique_ptr<Earlier> earlier_;
};

// Runs a begun export to its end in slices, under a watch. A signal on the
// way (or before, during begin) abandons it: its temporary files are
// removed, nothing takes the output's name, and the result says the export
// was interrupted.
Status RunInterruptibleExport(RecordingExport& exporter, const EndingSignalWatch& watch);

}  // namespace virelo::cli
