// The text export of a recording's note and marks, as the menu item and
// virelo-cli export run it: read the recording's header, look up its note
// and its 10,000 marks (half with a comment, some of several lines with
// accented letters), build the Windows-1252 text and write it through a
// temporary file that is flushed to the disk and renamed. Other recordings'
// marks share the table. Also the text building alone.

#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "annotations/annotation_db.h"
#include "annotations/notes_export.h"
#include "bench/bench_report.h"
#include "export/notes_text_export.h"
#include "recording/recording_file.h"
#include "recording/recording_header.h"

namespace {

using namespace virelo;
using Clock = std::chrono::steady_clock;

constexpr int kMarks = 10000;
constexpr int kOtherTitles = 20;
constexpr int kOtherMarks = 500;
const std::string kTitle = "Sessione d'inverno.txt";

// One transaction straight through SQLite: the program's own addMark()
// commits each row.
bool Fill(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        return false;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO marker VALUES (?1, ?2, ?3)", -1, &insert, nullptr);
    auto add = [&](const std::string& title, int record, const char* note) {
        sqlite3_bind_text(insert, 1, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 2, record);
        if (note != nullptr)
            sqlite3_bind_text(insert, 3, note, -1, SQLITE_STATIC);
        else
            sqlite3_bind_null(insert, 3);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    };
    // Inserted in a scattered order, as marks set while jumping around.
    for (int i = 0; i < kMarks; ++i) {
        int record = 2 + (i * 7919) % (kMarks * 3);
        const char* note =
            i % 2 == 0   ? nullptr
            : i % 5 == 1 ? "foglia mossa, segnale in salita\r\ndopo l'irrigazione (pi\xC3\xB9 "
                           "forte)"
                         : "picco";
        add(kTitle, record, note);
    }
    for (int t = 0; t < kOtherTitles; ++t) {
        for (int i = 0; i < kOtherMarks; ++i)
            add("altra " + std::to_string(t) + ".txt", 2 + i, "altro");
    }
    sqlite3_finalize(insert);
    sqlite3_stmt* note = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO RegInfo (NomeFile, RegNote) VALUES (?1, ?2)", -1, &note,
                       nullptr);
    sqlite3_bind_text(note, 1, kTitle.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(note, 2,
                      "Nota della sessione:\r\npianta in serra, 18 \xC2\xB0"
                      "C",
                      -1, SQLITE_STATIC);
    sqlite3_step(note);
    sqlite3_finalize(note);
    bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

bool WriteRecording(const std::string& path) {
    RecordingFile file;
    RecordingRecord data;
    return file.create(path).ok() &&
           file.writeRecord(1, BuildHeaderRecord("serra", "13/12/2005 14:30:15:100:0:20")).ok() &&
           file.writeRecord(2, data).ok();
}

int Run(const std::string& folder) {
    AnnotationDb db(folder);
    if (Status checked = db.checkAnnotationDb(); !checked) {
        std::fprintf(stderr, "%s\n", checked.message().c_str());
        return 1;
    }
    const std::string recording = folder + "/" + kTitle;
    const std::string out = folder + "/note.txt";
    if (!Fill(db.filePath()) || !WriteRecording(recording)) {
        std::fprintf(stderr, "cannot prepare the database or the recording\n");
        return 1;
    }

    constexpr int kRuns = 60;
    std::vector<double> whole;
    std::vector<double> loading;
    std::vector<double> building;
    std::vector<double> writing;
    size_t bytes = 0;
    for (int run = 0; run < kRuns + 3; ++run) {
        // Each run as a user's export starts: after Stop released the
        // connection.
        db.release();
        auto started = Clock::now();
        auto text = ExportNotesAndMarks(db, recording, out, ReplacePolicy::ReplaceExisting);
        double ms = bench::MsSince(started);
        if (!text.ok()) {
            std::fprintf(stderr, "%s\n", text.message().c_str());
            return 1;
        }
        bytes = text.value().bytes.size();

        // The same three stages timed one by one.
        db.release();
        auto loadStarted = Clock::now();
        auto content = LoadNotesExportContent(db, kTitle, "13/12/2005 14:30:15:100:0:20");
        double loadMs = bench::MsSince(loadStarted);
        if (!content.ok() || content.value().marks.size() != kMarks) {
            std::fprintf(stderr, "the export did not find its %d marks\n", kMarks);
            return 1;
        }
        auto built = Clock::now();
        NotesExportText again = BuildNotesExport(content.value());
        double buildMs = bench::MsSince(built);
        if (again.bytes.size() != bytes)
            return 1;
        auto writeStarted = Clock::now();
        if (!WriteNotesExportFile(out, again.bytes, ReplacePolicy::ReplaceExisting).ok())
            return 1;
        double writeMs = bench::MsSince(writeStarted);
        if (run >= 3) {  // the first runs warm the caches
            whole.push_back(ms);
            loading.push_back(loadMs);
            building.push_back(buildMs);
            writing.push_back(writeMs);
        }
    }
    if (std::filesystem::file_size(out) != bytes) {
        std::fprintf(stderr, "the export file does not hold the export\n");
        return 1;
    }
    using bench::Percentile;
    using bench::Report;
    Report("export_10000_marks_ms", Percentile(whole, 50), "ms");
    Report("export_10000_marks_p90_ms", Percentile(whole, 90), "ms");
    Report("export_10000_marks_lookup_ms", Percentile(loading, 50), "ms");
    Report("export_10000_marks_text_ms", Percentile(building, 50), "ms");
    Report("export_10000_marks_write_ms", Percentile(writing, 50), "ms");
    Report("export_10000_marks_bytes", static_cast<double>(bytes), "bytes");
    return 0;
}

}  // namespace

int main() {
    std::string folder = (std::filesystem::temp_directory_path() / "virelo-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    int status = Run(folder);
    std::filesystem::remove_all(folder);
    return status;
}
