// Read-only commands over the annotation database in the program's folder
// (VIRELO_HOME when set). Each runs the start-up check first, so an old file
// is upgraded as the program would upgrade it.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "annotations/annotation_db.h"
#include "cli/commands.h"
#include "common/program_folder.h"

namespace virelo::cli {

namespace {

// One text on one line: each line break (CR LF, LF or CR) written as "\n".
std::string OnOneLine(const std::string& text) {
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            line += "\\n";
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            line += text[i];
        }
    }
    return line;
}

std::string KnobText(std::optional<std::int16_t> value) {
    return value ? std::to_string(*value) : "";
}

// The database a reading command reads: nothing when it has none (it makes
// none); a failure when the program folder itself is missing.
Result<std::optional<std::string>> ExistingDatabaseFolder() {
    Result<std::string> folder = ProgramFolder();
    if (!folder.ok())
        return folder.status();
    if (!std::filesystem::is_directory(folder.value()))
        return Status::Failure("La cartella " + folder.value() + " non esiste");
    if (!std::filesystem::exists(folder.value() + "/" + AnnotationDb::kFileName))
        return std::optional<std::string>();
    return std::optional<std::string>(folder.value());
}

}  // namespace

int RunMarks(const Arguments& args) {
    if (args.size() != 1) {
        return Fail("usage: virelo-cli marks TITLE");
    }
    Result<std::optional<std::string>> folder = ExistingDatabaseFolder();
    if (!folder.ok()) {
        return Fail(folder.message());
    }
    if (!folder.value())
        return 0;  // nothing stored
    AnnotationDb db(*folder.value());
    if (Status checked = db.checkAnnotationDb(); !checked.ok()) {
        return Fail(checked.message());
    }
    Result<std::vector<MarkListRow>> marks = db.listMarks(args[0]);
    if (!marks.ok()) {
        return Fail(marks.message());
    }
    for (const MarkListRow& mark : marks.value()) {
        // A row without a record number shows an empty first field.
        const std::string record = mark.record ? std::to_string(*mark.record) : std::string();
        std::printf("%s\t%s\n", record.c_str(), OnOneLine(mark.note.value_or("")).c_str());
    }
    return 0;
}

int RunInfoDb(const Arguments& args) {
    if (args.size() != 1) {
        return Fail("usage: virelo-cli info-db TITLE");
    }
    Result<std::optional<std::string>> folder = ExistingDatabaseFolder();
    if (!folder.ok()) {
        return Fail(folder.message());
    }
    RecordingInfoRow info;  // nothing stored: every value empty
    if (folder.value()) {
        AnnotationDb db(*folder.value());
        if (Status checked = db.checkAnnotationDb(); !checked.ok()) {
            return Fail(checked.message());
        }
        Result<std::vector<RecordingInfoRow>> rows = db.findRecordingInfo(args[0]);
        if (!rows.ok()) {
            return Fail(rows.message());
        }
        if (!rows.value().empty()) {
            info = rows.value().front();
        }
    }
    std::printf("note: %s\n", OnOneLine(info.note.value_or("")).c_str());
    std::printf("mG1: %s\n", KnobText(info.g1).c_str());
    std::printf("mG2: %s\n", KnobText(info.g2).c_str());
    std::printf("mR1: %s\n", KnobText(info.r1).c_str());
    std::printf("mR2: %s\n", KnobText(info.r2).c_str());
    return 0;
}

}  // namespace virelo::cli
