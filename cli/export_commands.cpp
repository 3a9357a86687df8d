// virelo-cli export-edf RECORDING OUT and export-csv RECORDING OUT: a
// recording with its marks and note in formats that other tools open. The
// marks and the note come from the annotation database in the program's
// folder (VIRELO_HOME when set). An existing OUT is never replaced.

#include <cstdio>
#include <string>

#include "annotations/annotation_db.h"
#include "cli/commands.h"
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
    Result<std::string> folder = ProgramFolder();
    if (!folder)
        return folder.status();
    AnnotationDb db(folder.value());
    if (Status checked = db.checkAnnotationDb(); !checked)
        return checked;
    return LoadExportAnnotations(db, FileTitle(recording));
}

}  // namespace

int RunExportEdf(const Arguments& args) {
    if (args.size() != 2)
        return Fail("usage: virelo-cli export-edf RECORDING OUT");
    const std::string& recording = args[0];
    const std::string& out = args[1];
    if (PathExists(out))
        return Fail(out + " already exists; refusing to replace it");
    Result<ExportAnnotations> loaded = LoadAnnotations(recording);
    if (!loaded.ok())
        return Fail(loaded.message());
    const ExportAnnotations& annotations = loaded.value();
    ExportSummary summary;
    if (Status status = ExportEdf(recording, out, annotations, ExportOptions{}, &summary);
        !status.ok()) {
        return Fail(status.message());
    }
    if (summary.marksOutside > 0) {
        std::fprintf(stderr,
                     "virelo-cli: warning: %d mark(s) lie outside the recording's data records "
                     "and were left out\n",
                     summary.marksOutside);
    }
    std::printf("%s\n", out.c_str());
    return 0;
}

int RunExportCsv(const Arguments& args) {
    if (args.size() != 2)
        return Fail("usage: virelo-cli export-csv RECORDING OUT");
    const std::string& recording = args[0];
    const std::string& out = args[1];
    const std::string marks = MarksCsvPath(out);
    const std::string info = InfoCsvPath(out);
    for (const std::string& path : {out, marks, info}) {
        if (PathExists(path))
            return Fail(path + " already exists; refusing to replace it");
    }
    Result<ExportAnnotations> loaded = LoadAnnotations(recording);
    if (!loaded.ok())
        return Fail(loaded.message());
    const ExportAnnotations& annotations = loaded.value();
    if (Status status = ExportCsv(recording, out, annotations, ExportOptions{}); !status.ok())
        return Fail(status.message());
    std::printf("%s\n%s\n%s\n", out.c_str(), marks.c_str(), info.c_str());
    return 0;
}

}  // namespace virelo::cli
