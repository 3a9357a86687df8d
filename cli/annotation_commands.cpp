// The commands over the annotation store the user chose (the database in
// the program's folder, VIRELO_HOME when set, or the lab's server): marks and info-db read it,
// mark, note and knobs change it through the operations the windows use. Each runs the start-up
// check first, so an old file is upgraded as the program would upgrade it.
// A recording is named by its file title (prova.txt) or by its path, whose
// file name is the title.

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "annotations/annotation_store.h"
#include "annotations/mark_book.h"
#include "annotations/mark_comment.h"
#include "annotations/recording_notes.h"
#include "cli/arguments.h"
#include "cli/chosen_store.h"
#include "cli/commands.h"
#include "common/program_folder.h"
#include "labdb/queued_annotation_store.h"
#include "recording/recording_path.h"

namespace virelo::cli {

namespace {

std::string KnobText(std::optional<std::int16_t> value) {
    return value ? std::to_string(*value) : "";
}

// The program folder, which must exist.
Result<std::string> ExistingProgramFolder() {
    Result<std::string> folder = ProgramFolder();
    if (!folder.ok())
        return folder.status();
    if (!std::filesystem::is_directory(folder.value()))
        return Status::Failure("la cartella dei dati " + folder.value() + " non esiste");
    return folder;
}

// The store a reading command reads, checked: null when nothing is stored
// yet (it makes no database).
Result<std::unique_ptr<AnnotationStore>> ExistingStoreToRead() {
    if (Result<std::string> folder = ExistingProgramFolder(); !folder.ok())
        return folder.status();
    Result<std::unique_ptr<AnnotationStore>> store = ChosenStoreToRead();
    if (store && store.value()) {
        if (Status checked = store.value()->checkAnnotationDb(); !checked.ok())
            return checked;
    }
    return store;
}

// A change that went to the queue because the lab's server did not answer
// is kept, not lost: the command succeeds and says so.
int ToldWhatWaits(const AnnotationStore& db) {
    if (const long waiting = db.waitingChanges(); waiting > 0)
        Warn(WaitingChangesText(waiting) + " (al prossimo comando o dal programma)");
    return kDone;
}

constexpr const char* kNoTitle = "il titolo è vuoto: serve il nome del file della registrazione";

// A whole number in [low, high] written with digits only.
std::optional<int> NumberIn(const std::string& text, int low, int high) {
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int value = std::stoi(text);
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

// The database a command that changes it works on, made when missing as
// the program makes it; null, the user told why, when it cannot be used.
std::unique_ptr<AnnotationStore> OpenForChange() {
    if (Result<std::string> folder = ExistingProgramFolder(); !folder.ok()) {
        Fail(folder.message());
        return nullptr;
    }
    Result<std::unique_ptr<AnnotationStore>> chosen = ChosenStore();
    if (!chosen.ok()) {
        Fail(chosen.message());
        return nullptr;
    }
    std::unique_ptr<AnnotationStore> db = std::move(chosen.value());
    if (Status checked = db->checkAnnotationDb(); !checked.ok()) {
        Fail(checked.message());
        return nullptr;
    }
    return db;
}

}  // namespace

int RunMarks(const Arguments& args) {
    Result<ParsedArguments> parsed = ParseArguments(args);
    if (!parsed)
        return WronglyCalled("marks", parsed.message());
    if (parsed.value().operands.size() != 1)
        return WronglyCalled("marks", "marks vuole il titolo o il percorso di una registrazione");
    Result<std::unique_ptr<AnnotationStore>> db = ExistingStoreToRead();
    if (!db.ok())
        return Fail(db.message());
    if (!db.value())
        return kDone;  // nothing stored
    Result<std::vector<MarkListRow>> marks =
        db.value()->listMarks(FileTitle(parsed.value().operands[0]));
    if (!marks.ok())
        return Fail(marks.message());
    for (const MarkListRow& mark : marks.value()) {
        // A row without a record number shows an empty first field.
        const std::string record = mark.record ? std::to_string(*mark.record) : std::string();
        std::printf("%s\t%s\n", record.c_str(), Printable(mark.note.value_or("")).c_str());
    }
    return kDone;
}

int RunInfoDb(const Arguments& args) {
    Result<ParsedArguments> parsed = ParseArguments(args);
    if (!parsed)
        return WronglyCalled("info-db", parsed.message());
    if (parsed.value().operands.size() != 1)
        return WronglyCalled("info-db",
                             "info-db vuole il titolo o il percorso di una registrazione");
    Result<std::unique_ptr<AnnotationStore>> db = ExistingStoreToRead();
    if (!db.ok())
        return Fail(db.message());
    const std::string title = FileTitle(parsed.value().operands[0]);
    const std::string nothing = "nessuna nota né regolazione salvata per " + title;
    if (!db.value())
        return Fail(nothing);
    Result<std::vector<RecordingInfoRow>> rows = db.value()->findRecordingInfo(title);
    if (!rows.ok())
        return Fail(rows.message());
    if (rows.value().empty())
        return Fail(nothing);
    const RecordingInfoRow& info = rows.value().front();
    std::printf("note: %s\n", Printable(info.note.value_or("")).c_str());
    std::printf("mG1: %s\n", KnobText(info.g1).c_str());
    std::printf("mG2: %s\n", KnobText(info.g2).c_str());
    std::printf("mR1: %s\n", KnobText(info.r1).c_str());
    std::printf("mR2: %s\n", KnobText(info.r2).c_str());
    return kDone;
}

// mark add TITLE RECORD [COMMENT] | mark delete TITLE RECORD
int RunMark(const Arguments& args) {
    Result<ParsedArguments> parsed = ParseArguments(args);
    if (!parsed)
        return WronglyCalled("mark", parsed.message());
    const std::vector<std::string>& words = parsed.value().operands;
    const bool add = !words.empty() && words[0] == "add";
    const bool remove = !words.empty() && words[0] == "delete";
    if (!add && !remove)
        return WronglyCalled("mark", "mark vuole add o delete");
    if (words.size() < 3 || words.size() > (add ? 4u : 3u))
        return WronglyCalled("mark", add ? "mark add vuole titolo, record e un commento facoltativo"
                                         : "mark delete vuole titolo e record");
    const std::optional<int> record = NumberIn(words[2], 1, INT32_MAX - 1);
    if (!record)
        return WronglyCalled("mark",
                             "RECORD è un numero intero da 1 in su, non '" + words[2] + "'");
    const std::string title = FileTitle(words[1]);
    if (title.empty())
        return WronglyCalled("mark", kNoTitle);
    std::unique_ptr<AnnotationStore> opened = OpenForChange();
    if (!opened)
        return kFailed;
    AnnotationStore& db = *opened;

    if (remove) {
        Result<DeleteOutcome> deleted = DeleteOneMark(db, title, *record);
        if (!deleted)
            return Fail(deleted.message());
        if (deleted.value() == DeleteOutcome::NotFound)
            return Fail("nessun mark al record " + words[2] + " di " + title);
        return kDone;
    }
    MarkBook book(db);
    if (Result<MarkBook::Placed> placed = book.place(title, *record); !placed)
        return Fail(placed.message());
    if (words.size() == 4 && !IsBlankComment(words[3])) {
        Result<SaveOutcome> saved = SaveMarkComment(db, title, *record, words[3]);
        if (!saved)
            return Fail(saved.message());
    }
    return ToldWhatWaits(db);
}

// note set TITLE TEXT, TEXT "-" for standard input.
int RunNote(const Arguments& args) {
    Result<ParsedArguments> parsed = ParseArguments(args);
    if (!parsed)
        return WronglyCalled("note", parsed.message());
    const std::vector<std::string>& words = parsed.value().operands;
    if (words.empty() || words[0] != "set")
        return WronglyCalled("note", "note vuole set");
    if (words.size() != 3)
        return WronglyCalled("note", "note set vuole titolo e testo");
    const std::string title = FileTitle(words[1]);
    if (title.empty())
        return WronglyCalled("note", kNoTitle);
    std::string text = words[2];
    if (IsStandardStream(text)) {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        if (std::cin.bad())
            return Fail("impossibile leggere lo standard input");
    }
    std::unique_ptr<AnnotationStore> db = OpenForChange();
    if (!db)
        return kFailed;
    if (Status saved = SaveRecordingNote(*db, title, text); !saved)
        return Fail(saved.message());
    return ToldWhatWaits(*db);
}

// knobs set TITLE G1 R1 G2 R2
int RunKnobs(const Arguments& args) {
    Result<ParsedArguments> parsed = ParseArguments(args);
    if (!parsed)
        return WronglyCalled("knobs", parsed.message());
    const std::vector<std::string>& words = parsed.value().operands;
    if (words.empty() || words[0] != "set")
        return WronglyCalled("knobs", "knobs vuole set");
    if (words.size() != 6)
        return WronglyCalled("knobs", "knobs set vuole titolo e quattro posizioni");
    const std::string title = FileTitle(words[1]);
    if (title.empty())
        return WronglyCalled("knobs", kNoTitle);
    std::optional<int> positions[4];
    for (int i = 0; i < 4; ++i) {
        const std::string& word = words[2 + static_cast<size_t>(i)];
        positions[i] = NumberIn(word, kKnobMinimum, kKnobMaximum);
        if (!positions[i])
            return WronglyCalled("knobs", "le posizioni vanno da 0 a 11, non '" + word + "'");
    }
    std::unique_ptr<AnnotationStore> db = OpenForChange();
    if (!db)
        return kFailed;
    KnobSettings knobs;
    knobs.g1 = static_cast<std::int16_t>(*positions[0]);
    knobs.r1 = static_cast<std::int16_t>(*positions[1]);
    knobs.g2 = static_cast<std::int16_t>(*positions[2]);
    knobs.r2 = static_cast<std::int16_t>(*positions[3]);
    if (Status saved = SaveKnobSettings(*db, title, knobs); !saved)
        return Fail(saved.message());
    return ToldWhatWaits(*db);
}

}  // namespace virelo::cli
