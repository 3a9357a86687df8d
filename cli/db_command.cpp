// virelo-cli db copy FROM TO: every annotation from one store to another,
// the SQLite file of a folder or a lab's PostgreSQL server, either way.

#include <cstdio>
#include <filesystem>
#include <memory>

#include "annotations/annotation_db.h"
#include "cli/arguments.h"
#include "cli/command.h"
#include "cli/commands.h"
#include "labdb/annotation_store_choice.h"
#include "labdb/store_copy.h"

namespace virelo::cli {
namespace {

namespace fs = std::filesystem;

// A store named on the command line: a server's connection (a URI, libpq
// keywords, service=NAME), else a folder holding virelo.db or that file.
Result<std::unique_ptr<AnnotationStore>> NamedStore(const std::string& name) {
    // Connections are recognised before the name is treated as a path, so a server's URI never
    // reaches the folder checks below.
    if (IsServerConnection(name)) {
        Result<DatabaseChoice> choice = ChooseDatabase(name, "", "");
        if (!choice)
            return choice.status();
        return MakeAnnotationStore("", choice.value());
    }
    fs::path folder = name;
    // Both forms come down to the folder: "data/virelo.db" becomes "data", while a bare
    // "virelo.db" has an empty parent and becomes ".".
    if (folder.filename() == AnnotationDb::kFileName)
        folder = folder.parent_path().empty() ? fs::path(".") : folder.parent_path();
    // With an error code, is_directory returns false instead of throwing when the path is missing
    // or unreadable. Only the folder is required here, not the database file in it, so a
    // destination may still be without one.
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return Status::Failure(Printable(name) +
                               ": non è una cartella né un file virelo.db né un database "
                               "postgresql://…");
    return std::unique_ptr<AnnotationStore>(std::make_unique<AnnotationDb>(folder.string()));
}

}  // namespace

int RunDb(const Arguments& args) {
    // No options are declared, so any word beginning with "-", other than "-" itself, is refused
    // unless it follows "--".
    Result<ParsedArguments> parsed = ParseArguments(args);
    if (!parsed)
        return WronglyCalled("db", parsed.message());
    const std::vector<std::string>& words = parsed.value().operands;
    if (words.empty() || words[0] != "copy")
        return WronglyCalled("db", "db vuole copy");
    // The count includes "copy" itself: the source is words[1], the destination words[2].
    if (words.size() != 3)
        return WronglyCalled("db",
                             "db copy vuole l'archivio da cui copiare e quello in cui copiare");
    // Both names are resolved before anything is copied, so a mistyped destination ends the
    // command as a wrong call with nothing written.
    Result<std::unique_ptr<AnnotationStore>> from = NamedStore(words[1]);
    if (!from)
        return WronglyCalled("db", from.message());
    Result<std::unique_ptr<AnnotationStore>> to = NamedStore(words[2]);
    if (!to)
        return WronglyCalled("db", to.message());
    // Only the source has to be present. This is a failure (1) rather than a wrong call (2),
    // because the name itself was valid.
    if (!from.value()->isPresent())
        return Fail(from.value()->location() + " non esiste: niente da copiare");
    Result<CopyCounts> copied = CopyAnnotations(*from.value(), *to.value());
    if (!copied)
        return Fail(copied.message());
    const CopyCounts& counts = copied.value();
    std::printf(
        "%d registrazioni: %d mark aggiunti, %d commenti, %d note, %d regolazioni, "
        "%d con lacune, %d con eventi scritti\n",
        counts.titles, counts.marks, counts.comments, counts.notes, counts.knobs, counts.gaps,
        counts.events);
    // Skipped marks are reported but leave the exit status at kDone, so a script must read the
    // output to notice them.
    if (counts.skipped > 0)
        std::printf("%d mark senza numero di record non copiati\n", counts.skipped);
    return kDone;
}

}  // namespace virelo::cli
