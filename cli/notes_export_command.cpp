// virelo-cli export RECORDING OUT [--replace]: the recording's note and marks
// in the text file that the menu item "Esporta note e mark" writes, byte for
// byte. They come from the annotation database in the program's folder
// (VIRELO_HOME when set). An existing OUT is replaced only with --replace;
// OUT "-" is standard output.

#include <cstdio>
#include <string>

#include "annotations/annotation_db.h"
#include "cli/arguments.h"
#include "cli/chosen_store.h"
#include "cli/commands.h"
#include "cli/stream_file.h"
#include "common/program_folder.h"
#include "export/notes_text_export.h"

namespace virelo::cli {

int RunExportNotes(const Arguments& args) {
    Result<ParsedArguments> parsed = ParseArguments(args, {{"--replace"}});
    if (!parsed)
        return WronglyCalled("export", parsed.message());
    if (parsed.value().operands.size() != 2)
        return WronglyCalled("export", "export vuole una registrazione e il file da creare");
    const std::string& recording = parsed.value().operands[0];
    const std::string& outOperand = parsed.value().operands[1];
    const bool replace = parsed.value().has("--replace");
    if (!replace && !IsStandardStream(outOperand) && PathExists(outOperand))
        return Fail(outOperand + " esiste già: non viene sostituito senza --replace");
    // The recording is checked before the database is touched.
    if (Result<NotesExportSource> source = OpenNotesExportSource(recording); !source.ok())
        return Fail(source.message());
    Result<std::unique_ptr<AnnotationStore>> chosen = ChosenStore();
    if (!chosen.ok())
        return Fail(chosen.message());
    AnnotationStore& db = *chosen.value();
    if (Status checked = db.checkAnnotationDb(); !checked.ok())
        return Fail(checked.message());
    Result<StreamFile> out = StreamFile::Output(outOperand, "note.txt");
    if (!out)
        return Fail(out.message());
    Result<NotesExportText> text =
        ExportNotesAndMarks(db, recording, out.value().path(),
                            replace ? ReplacePolicy::ReplaceExisting : ReplacePolicy::KeepExisting);
    if (!text.ok())
        return Fail(text.message());
    if (text.value().charactersReplaced)
        Warn("alcuni caratteri non hanno un byte in Windows-1252 e sono scritti come '?'");
    if (out.value().standard())
        return Delivered(out.value());
    std::printf("%s\n", Printable(outOperand).c_str());
    return kDone;
}

}  // namespace virelo::cli
