#pragma once

// The rows of the command tables of virelo-cli and virelo-cli-full: each
// command's name, usage and, where the executable runs it, its function.

#include "cli/commands.h"

// A row whose command this executable runs; full: a row that virelo-cli
// hands to virelo-cli-full (run is the function there, null in virelo-cli).
#define VIRELO_CLI_COMMAND_ROWS(full)                                                              \
    {"version", "version", RunVersion}, {"info", "info FILE", full(RunInfo)},                      \
        {"to-wav", "to-wav FILE [--replace]", RunToWav},                                           \
        {"spectrum", "spectrum FILE RECORD", RunSpectrum},                                         \
        {"marks", "marks TITLE", full(RunMarks)}, {"info-db", "info-db TITLE", full(RunInfoDb)},   \
        {"record", "record OUT --seconds N [--rate R] [--comment TEXT] [--wav]", full(RunRecord)}, \
        {"export-edf", "export-edf RECORDING OUT", full(RunExportEdf)},                            \
        {"export-csv", "export-csv RECORDING OUT", full(RunExportCsv)},                            \
        {"export", "export RECORDING OUT [--replace]", full(RunExportNotes)},
