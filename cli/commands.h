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

// virelo-cli itself runs the commands that need neither Qt nor the
// annotation database, and starts as fast as a plain C++ program; it hands
// the others (their entries are null there) to virelo-cli-full beside it,
// which runs every command.
#ifdef VIRELO_CLI_LIGHT
#define VIRELO_CLI_FULL_ONLY(function) nullptr
#else
#define VIRELO_CLI_FULL_ONLY(function) function
#endif

#define VIRELO_CLI_COMMANDS                                                                       \
    {"version", "version", virelo::cli::RunVersion}, {"info", "info FILE", virelo::cli::RunInfo}, \
        {"to-wav", "to-wav FILE", virelo::cli::RunToWav},                                         \
        {"spectrum", "spectrum FILE RECORD", virelo::cli::RunSpectrum},                           \
        {"marks", "marks TITLE", VIRELO_CLI_FULL_ONLY(virelo::cli::RunMarks)},                    \
        {"info-db", "info-db TITLE", VIRELO_CLI_FULL_ONLY(virelo::cli::RunInfoDb)},               \
        {"record", "record OUT --seconds N [--rate R] [--comment TEXT] [--wav]",                  \
         VIRELO_CLI_FULL_ONLY(virelo::cli::RunRecord)},                                           \
        {"export-edf", "export-edf RECORDING OUT",                                                \
         VIRELO_CLI_FULL_ONLY(virelo::cli::RunExportEdf)},                                        \
        {"export-csv", "export-csv RECORDING OUT",                                                \
         VIRELO_CLI_FULL_ONLY(virelo::cli::RunExportCsv)},                                        \
        {"export", "export RECORDING OUT [--replace]",                                            \
         VIRELO_CLI_FULL_ONLY(virelo::cli::RunExportNotes)},
