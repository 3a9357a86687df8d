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
int RunRecord(const Arguments& args);
int RunExportEdf(const Arguments& args);
int RunExportCsv(const Arguments& args);
int RunExportNotes(const Arguments& args);

}  // namespace virelo::cli

#define VIRELO_CLI_COMMANDS                                                                       \
    {"version", "version", virelo::cli::RunVersion}, {"info", "info FILE", virelo::cli::RunInfo}, \
        {"to-wav", "to-wav FILE", virelo::cli::RunToWav},                                         \
        {"spectrum", "spectrum FILE RECORD", virelo::cli::RunSpectrum},                           \
        {"marks", "marks TITLE", virelo::cli::RunMarks},                                          \
        {"info-db", "info-db TITLE", virelo::cli::RunInfoDb},                                     \
        {"record", "record OUT --seconds N [--rate R] [--comment TEXT] [--wav]",                  \
         virelo::cli::RunRecord},                                                                 \
        {"export-edf", "export-edf RECORDING OUT", virelo::cli::RunExportEdf},                    \
        {"export-csv", "export-csv RECORDING OUT", virelo::cli::RunExportCsv},                    \
        {"export", "export RECORDING OUT [--replace]", virelo::cli::RunExportNotes},
