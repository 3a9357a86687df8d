// Annotation database lookups on an open connection: 10,000 marks across
// 100 recording titles (plain, Italian accented, and a few with a Greek
// letter after a shared beginning), asked for in another case, plus one
// title with 1,000 marks to list.

#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "annotations/annotation_db.h"
#include "bench/bench_report.h"

namespace {

using namespace virelo;
using Clock = std::chrono::steady_clock;

constexpr int kTitles = 100;
constexpr int kMarksPerTitle = 100;
constexpr int kLongListMarks = 1000;
const std::string kLongListTitle = "Sessione lunga.txt";

std::string TitleOf(int index) {
    char name[64];
    if (index % 10 == 9) {
        std::snprintf(name, sizeof name, "Prova \u03A9 %03d.txt", index);  // Greek omega
    } else if (index % 3 == 0) {
        std::snprintf(name, sizeof name, "Misura È perché %03d.txt", index);
    } else {
        std::snprintf(name, sizeof name, "registrazione_%03d.txt", index);
    }
    return name;
}

// The same title as a user might type it: other case for every letter.
std::string AskedAs(int index) {
    std::string title = TitleOf(index);
    if (index % 10 == 9) {
        title.replace(title.find("\u03A9"), 2, "\u03C9");
    }
    size_t accent = title.find("È");
    if (accent != std::string::npos) {
        title.replace(accent, 2, "è");
    }
    std::string asked;
    for (char c : title) {
        asked += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return asked;
}

std::int32_t RecordOf(int title, int mark) {
    return 2 + mark * 17 + title % 7;
}

// Fills the file in one transaction, straight through SQLite: the program's
// own addMark() commits each row, which would time the disk, not the lookups.
void Fill(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO marker VALUES (?1, ?2, ?3)", -1, &insert, nullptr);
    auto add = [&](const std::string& title, std::int32_t record, bool withNote) {
        sqlite3_bind_text(insert, 1, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 2, record);
        if (withNote) {
            sqlite3_bind_text(insert, 3, "foglia mossa, segnale in salita dopo l'irrigazione", -1,
                              SQLITE_STATIC);
        } else {
            sqlite3_bind_null(insert, 3);
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
    };
    for (int mark = 0; mark < kMarksPerTitle; ++mark) {
        for (int title = 0; title < kTitles; ++title) {
            add(TitleOf(title), RecordOf(title, mark), mark % 2 == 0);
        }
    }
    for (int mark = 0; mark < kLongListMarks; ++mark) {
        add(kLongListTitle, RecordOf(0, mark), mark % 2 == 0);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Times each run of an operation that returns whether it found what it
// should; sets failed when one did not.
template <typename Operation>
std::vector<double> Time(int runs, bool& failed, Operation&& operation) {
    std::vector<double> microseconds;
    microseconds.reserve(static_cast<size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        auto started = Clock::now();
        bool ok = operation(i);
        microseconds.push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - started).count());
        if (!ok && !failed) {
            std::fprintf(stderr, "a lookup failed or found the wrong rows (run %d)\n", i);
            failed = true;
        }
    }
    return microseconds;
}

}  // namespace

int main() {
    std::string folder = (std::filesystem::temp_directory_path() / "virelo-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    bool failed = false;
    {
        AnnotationDb db(folder);
        if (Status checked = db.checkAnnotationDb(); !checked) {
            std::fprintf(stderr, "%s\n", checked.message().c_str());
            std::filesystem::remove_all(folder);
            return 1;
        }
        Fill(db.filePath());

        std::mt19937 random(12345);
        std::uniform_int_distribution<int> anyTitle(0, kTitles - 1);
        std::uniform_int_distribution<int> anyMark(0, kMarksPerTitle - 1);
        constexpr int kRuns = 5000;
        std::vector<int> titles(kRuns);
        std::vector<int> marks(kRuns);
        for (int i = 0; i < kRuns; ++i) {
            titles[i] = anyTitle(random);
            marks[i] = anyMark(random);
        }
        std::vector<std::string> asked;
        for (int title = 0; title < kTitles; ++title) {
            asked.push_back(AskedAs(title));
        }

        auto find = [&](int i) {
            auto rows = db.findMark(asked[titles[i]], RecordOf(titles[i], marks[i]));
            return rows && rows.value().size() == 1;
        };
        auto previous = [&](int i) {
            auto rows = db.previousMark(asked[titles[i]], RecordOf(titles[i], marks[i]));
            return rows && static_cast<int>(rows.value().size()) == marks[i];
        };
        auto next = [&](int i) {
            auto rows = db.nextMark(asked[titles[i]], RecordOf(titles[i], marks[i]));
            return rows && static_cast<int>(rows.value().size()) == kMarksPerTitle - 1 - marks[i];
        };
        auto list = [&](int) {
            auto rows = db.listMarks("SESSIONE LUNGA.TXT");
            return rows && rows.value().size() == kLongListMarks;
        };
        auto reopenAndFind = [&](int i) { return db.openAnnotationDb().ok() && find(i); };

        Time(500, failed, find);  // warm the page cache
        std::vector<double> findTimes = Time(kRuns, failed, find);
        std::vector<double> previousTimes = Time(kRuns, failed, previous);
        std::vector<double> nextTimes = Time(kRuns, failed, next);
        std::vector<double> listTimes = Time(300, failed, list);
        // As the mark note display does once per screen: a fresh connection, then the lookup.
        std::vector<double> reopenTimes = Time(1000, failed, reopenAndFind);

        using bench::Percentile;
        using bench::Report;
        Report("findmark_us", Percentile(findTimes, 50), "us");
        Report("findmark_p99_us", Percentile(findTimes, 99), "us");
        Report("prevmark_us", Percentile(previousTimes, 50), "us");
        Report("nextmark_us", Percentile(nextTimes, 50), "us");
        // The previous and next marks against a find of one mark, measured
        // in the same run: a previous or next lookup returns every mark on
        // that side (half the title's 100, on average), a find one row.
        Report("prevmark_vs_findmark", Percentile(previousTimes, 50) / Percentile(findTimes, 50),
               "x");
        Report("nextmark_vs_findmark", Percentile(nextTimes, 50) / Percentile(findTimes, 50), "x");
        Report("listmarks_1000_ms", Percentile(listTimes, 50) / 1000.0, "ms");
        Report("open_then_findmark_us", Percentile(reopenTimes, 50), "us");
    }
    std::filesystem::remove_all(folder);
    return failed ? 1 : 0;
}
