// virelo-cli export RECORDING OUT [--replace]: the recording's note and marks
// in the text file that the menu item "Esporta note e mark" writes, byte for
// byte. They come from the annotation database in the program's folder
// (VIRELO_HOME when set). An existing OUT is replaced only with --replace.

#include <cstdio>
#include <string>
#include <vector>

#include "annotations/annotation_db.h"
#include "cli/commands.h"
#include "common/program_folder.h"
#include "export/notes_text_export.h"

namespace virelo::cli {

int RunExportNotes(const Arguments& args) {
    const char* usage = "usage: virelo-cli export RECORDING OUT [--replace]";
    std::vector<std::string> paths;
    bool replace = false;
    for (const std::string& arg : args) {
        if (arg == "--replace")
            replace = true;
        else if (arg.rfind("--", 0) == 0)
            return Fail(usage);
        else
            paths.push_back(arg);
    }
    if (paths.size() != 2)
        return Fail(usage);
    const std::string& recording = paths[0];
    const std::string& out = paths[1];
    if (!replace && PathExists(out))
        return Fail(out + " already exists; refusing to replace it (use --replace)");
    // The recording is checked before the database is touched.
    if (Result<NotesExportSource> source = OpenNotesExportSource(recording); !source.ok())
        return Fail(source.message());
    Result<std::string> folder = ProgramFolder();
    if (!folder.ok())
        return Fail(folder.message());
    AnnotationDb db(folder.value());
    if (Status checked = db.checkAnnotationDb(); !checked.ok())
        return Fail(checked.message());
    Result<NotesExportText> text = ExportNotesAndMarks(
        db, recording, out, replace ? ReplacePolicy::ReplaceExisting : ReplacePolicy::KeepExisting);
    if (!text.ok())
        return Fail(text.message());
    if (text.value().charactersReplaced) {
        std::fprintf(stderr,
                     "virelo-cli: warning: some characters have no Windows-1252 byte and were "
                     "written as '?'\n");
    }
    std::printf("%s\n", out.c_str());
    return 0;
}

}  // namespace virelo::cli
