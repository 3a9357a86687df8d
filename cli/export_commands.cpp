// virelo-cli export-edf RECORDING OUT and export-csv RECORDING OUT: a
// recording with its marks and note in formats that other tools open. The
// marks and the note come from the annotation database in the program's
// folder (VIRELO_HOME when set). An existing OUT is never replaced; OUT "-"
// is standard output.

#include <cstdio>
#include <string>

#include "annotations/annotation_db.h"
#include "cli/arguments.h"
#include "cli/chosen_store.h"
#include "cli/commands.h"
#include "cli/interruptible_export.h"
#include "cli/stream_file.h"
#include "common/program_folder.h"
#include "export/csv_export.h"
#include "export/edf_export.h"
#include "export/export_annotations.h"
#include "export/export_source.h"
#include "recording/recording_path.h"

namespace virelo::cli {
namespace {

// The note and the marks stored under the recording's file title. The
// recording is checked first, so that a wrong path does not touch the
// database.
Result<ExportAnnotations> LoadAnnotations(const std::string& recording) {
    ExportSource probe;
    if (Status opened = probe.open(recording); !opened.ok())
        return opened;
    // A database that cannot be opened, or that fails its check, ends the command, so an export is
    // not made with its marks quietly missing.
    Result<std::unique_ptr<AnnotationStore>> db = ChosenStore();
    if (!db)
        return db.status();
    if (Status checked = db.value()->checkAnnotationDb(); !checked)
        return checked;
    return LoadExportAnnotations(*db.value(), FileTitle(recording));
}

}  // namespace

// Works in a fixed order: the words, the output's name, the marks, and only then the output
// itself. A failure in the earlier steps therefore leaves no output begun.
int RunExportEdf(const Arguments& args) {
    Result<ParsedArguments> parsed = ParseArguments(args);
    if (!parsed)
        return WronglyCalled("export-edf", parsed.message());
    if (parsed.value().operands.size() != 2)
        return WronglyCalled("export-edf",
                             "export-edf vuole una registrazione e il file da creare");
    const std::string& recording = parsed.value().operands[0];
    const std::string& outOperand = parsed.value().operands[1];
    if (!IsStandardStream(outOperand) && PathExists(outOperand))
        return Fail(outOperand + " esiste già: non viene sostituito");
    Result<ExportAnnotations> loaded = LoadAnnotations(recording);
    if (!loaded.ok())
        return Fail(loaded.message());
    // The exporter writes to the path this object gives, also when the operand is "-"; in that
    // case Delivered() passes the result on at the end and supplies the exit status.
    Result<StreamFile> out = StreamFile::Output(outOperand, "export.edf");
    if (!out)
        return Fail(out.message());
    // Has to exist before begin(): a signal that comes during begin() is only noted, and
    // RunInterruptibleExport finds it at its first look.
    EndingSignalWatch watch;
    EdfExport exporter;
    // The run is skipped when begin() fails, so the one check below reports a failure of either
    // with its own message.
    Status status = exporter.begin(recording, out.value().path(), loaded.value(), ExportOptions{});
    if (status.ok())
        status = RunInterruptibleExport(exporter, watch);
    if (!status.ok())
        return Fail(status.message());
    const ExportSummary& summary = exporter.summary();
    // These are warnings and not failures: the file is complete apart from what they name, and the
    // exit status stays that of success. They go to standard error, so they cannot mix with EDF
    // data on standard output.
    if (summary.annotationsShortened > 0) {
        Warn(std::to_string(summary.annotationsShortened) +
             " testi (la nota, il commento o i commenti dei mark) sono stati accorciati a " +
             std::to_string(kMaxEdfAnnotationBytes) +
             " byte per stare nell'EDF+; per intero li scrive il comando export");
    }
    if (summary.marksOutside > 0) {
        Warn(std::to_string(summary.marksOutside) +
             " mark fuori dai record di dati della registrazione non sono stati esportati");
    }
    // The name is printed only for a file of its own, because standard output is carrying the
    // export's bytes here.
    if (out.value().standard())
        return Delivered(out.value());
    std::printf("%s\n", Printable(outOperand).c_str());
    return kDone;
}

// Follows the same order as the EDF export, but one call makes three files: the samples, and
// beside them the marks and the information, whose names are derived from OUT.
int RunExportCsv(const Arguments& args) {
    Result<ParsedArguments> parsed = ParseArguments(args, {{"--locale", true}});
    if (!parsed)
        return WronglyCalled("export-csv", parsed.message());
    if (parsed.value().operands.size() != 2)
        return WronglyCalled("export-csv",
                             "export-csv vuole una registrazione e il file da creare");
    ExportOptions options;
    // "C" and "en" are accepted and leave the default style in place; any other word except "it"
    // is refused before the recording is read.
    if (std::optional<std::string> locale = parsed.value().value("--locale")) {
        if (*locale == "it")
            options.csvStyle = CsvStyle::Italian;
        else if (*locale != "C" && *locale != "en")
            return WronglyCalled("export-csv", "--locale vuole it (o C), non '" + *locale + "'");
    }
    const std::string& recording = parsed.value().operands[0];
    const std::string& outOperand = parsed.value().operands[1];
    const bool toStandardOutput = IsStandardStream(outOperand);
    const std::string marks = MarksCsvPath(outOperand);
    const std::string info = InfoCsvPath(outOperand);
    if (!toStandardOutput) {
        // All three names are checked before anything is written, so a marks file left from an
        // earlier export refuses the whole call even when OUT itself is free.
        for (const std::string& path : {outOperand, marks, info}) {
            if (PathExists(path))
                return Fail(path + " esiste già: non viene sostituito");
        }
    }
    Result<ExportAnnotations> loaded = LoadAnnotations(recording);
    if (!loaded.ok())
        return Fail(loaded.message());
    // To standard output only the samples go; the files beside stay in the
    // temporary folder.
    Result<StreamFile> out = StreamFile::Output(outOperand, "export.csv");
    if (!out)
        return Fail(out.message());
    EndingSignalWatch watch;
    CsvExport exporter;
    Status status = exporter.begin(recording, out.value().path(), loaded.value(), options);
    if (status.ok())
        status = RunInterruptibleExport(exporter, watch);
    if (!status.ok())
        return Fail(status.message());
    if (toStandardOutput)
        return Delivered(out.value());
    // Prints one name per line, in the order samples, marks, information.
    std::printf("%s\n%s\n%s\n", Printable(outOperand).c_str(), Printable(marks).c_str(),
                Printable(info).c_str());
    return kDone;
}

}  // namespace virelo::cli
