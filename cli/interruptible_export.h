#pragma once

#include "common/status.h"
#include "export/recording_export.h"

namespace virelo::cli {

// Runs a begun export to its end in slices. Ctrl-C, SIGTERM, SIGHUP or
// Ctrl-\ on the way abandon it: its temporary files are removed, nothing
// takes the output's name, and the result says the export was interrupted.
Status RunInterruptibleExport(RecordingExport& exporter);

}  // namespace virelo::cli
