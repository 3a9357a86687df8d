#pragma once

// The commands of virelo-cli. Each group lives in its own file and is added
// here with one declaration and one entry of VIRELO_CLI_COMMANDS.

#include "cli/command.h"

namespace virelo::cli {

int RunVersion(const Arguments& args);
int RunInfo(const Arguments& args);
int RunToWav(const Arguments& args);
int RunSpectrum(const Arguments& args);
int RunMarks(const Arguments& args);
int RunInfoDb(const Arguments& args);
int RunMark(const Arguments& args);
int RunNote(const Arguments& args);
int RunKnobs(const Arguments& args);
int RunRecord(const Arguments& args);
int RunRecorders(const Arguments& args);
int RunOverview(const Arguments& args);
int RunJoin(const Arguments& args);
int RunDb(const Arguments& args);
int RunEvents(const Arguments& args);
int RunExportEdf(const Arguments& args);
int RunExportCsv(const Arguments& args);
int RunExportNotes(const Arguments& args);

}  // namespace virelo::cli
