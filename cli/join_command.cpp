// virelo-cli join FILE OUT: the files of a series joined into one recording.

#include <cstdio>

#include "annotations/annotation_db.h"
#include "cli/arguments.h"
#include "cli/chosen_store.h"
#include "cli/commands.h"
#include "common/program_folder.h"
#include "export/series_join.h"

namespace virelo::cli {

int RunJoin(const Arguments& args) {
    Result<ParsedArguments> parsed = ParseArguments(args);
    if (!parsed)
        return WronglyCalled("join", parsed.message());
    if (parsed.value().operands.size() != 2)
        return WronglyCalled("join", "join vuole un file della serie e la registrazione da creare");
    const std::string& file = parsed.value().operands[0];
    const std::string& out = parsed.value().operands[1];
    if (PathExists(out))
        return Fail(out + " esiste già: non viene sostituito");
    // The series' gaps and marks come from the database and go back to it
    // under the new title.
    Result<std::unique_ptr<AnnotationStore>> db = ChosenStore();
    if (!db)
        return Fail(db.status().message());
    if (Status checked = db.value()->checkAnnotationDb(); !checked)
        return Fail(checked.message());
    Result<JoinedSeries> joined = JoinSeries(file, out, db.value().get());
    if (!joined)
        return Fail(joined.message());
    std::printf("%s: %d file, %lld campioni, %d lacune, %d mark\n", Printable(out).c_str(),
                joined.value().files, static_cast<long long>(joined.value().samples),
                joined.value().gaps, joined.value().marks);
    return kDone;
}

}  // namespace virelo::cli
