// The EDF+ export read by an independent program: MNE-Python, from Debian's
// python3-mne. Skipped, with the reason, where it is not installed.

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "export/edf_export.h"
#include "tests/export/export_fixture.h"
#include "tests/recording/recording_test_support.h"

namespace virelo {
namespace {

using testing::FixtureRecording;
using testing::FixtureSample;
using testing::RunProgram;
using testing::TempFolder;
using testing::WriteFixtureRecording;

constexpr const char* kPython = "/usr/bin/python3";

// Uses the same interpreter that later runs the reader script, so a true result means that MNE can
// be imported there.
bool MneInstalled() {
    return RunProgram({kPython, "-c", "import mne"}).status == 0;
}

// MNE's report, item by item: the lines of read_with_mne.py.
struct MneReport {
    std::map<std::string, std::string> items;
    std::vector<std::vector<int>> digital;
    std::vector<std::pair<double, std::string>> annotations;
};

// Each line is a key, a tab and the rest. "annotation", tab, "5.12", tab, "città" becomes the pair
// {5.12, "città"}. Lines with another key go into items, where a repeated key keeps its last
// value. An onset that is not a number makes stod throw, which fails the test.
MneReport Parse(const std::string& out) {
    MneReport report;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const size_t tab = line.find('\t');
        const std::string key = line.substr(0, tab);
        const std::string rest = tab == std::string::npos ? "" : line.substr(tab + 1);
        if (key == "digital") {
            // The rest starts with one more tab-separated field, which is skipped. Without a
            // second tab, find gives npos, and npos + 1 wraps to 0, so the whole rest is read as
            // numbers.
            std::istringstream values(rest.substr(rest.find('\t') + 1));
            // Added before any value is read, so a channel without samples still counts and the
            // channels stay in the order of the report.
            report.digital.emplace_back();
            for (int v; values >> v;)
                report.digital.back().push_back(v);
        } else if (key == "annotation") {
            const size_t second = rest.find('\t');
            report.annotations.emplace_back(std::stod(rest.substr(0, second)),
                                            rest.substr(second + 1));
        } else {
            report.items[key] = rest;
        }
    }
    return report;
}

TEST(MneReaderTest, MneReadsTheSignalsAndAnnotationsWeWrote) {
    if (!MneInstalled())
        GTEST_SKIP() << "MNE-Python is not installed (Debian package python3-mne)";
    TempFolder folder;
    const std::string recording = folder / "prova.txt";
    const std::string out = folder / "prova.edf";
    WriteFixtureRecording(recording, FixtureRecording{});
    ExportAnnotations annotations;
    annotations.note = "nota: pianta al buio";
    // The marks cover all three data records, and their notes carry accented letters and a comma,
    // which must come through the annotation bytes unchanged.
    annotations.marks = {
        {"prova.txt", 2, "prima è"}, {"prova.txt", 3, "però, sì"}, {"prova.txt", 4, "città"}};
    Status status = ExportEdf(recording, out, annotations, ExportOptions{});
    ASSERT_TRUE(status.ok()) << status.message();

    testing::ProgramRun mne = RunProgram({kPython, VIRELO_MNE_READER, out, "6"});
    // Stops here with the script's own error output, since its report would be of no use after a
    // failure.
    ASSERT_EQ(mne.status, 0) << mne.err;
    MneReport report = Parse(mne.out);
    // Looking up a missing item with [] gives an empty string, so an absent line shows up as a
    // plain mismatch.
    EXPECT_EQ(report.items["sfreq"], "100.0");
    EXPECT_EQ(report.items["channels"], "Increspatura 1|Marea 1|Increspatura 2|Marea 2");
    // Three data records of 512 samples.
    EXPECT_EQ(report.items["n_times"], "1536");
    EXPECT_EQ(report.items["meas_date"], "2005-12-13 14:30:15");
    ASSERT_EQ(report.digital.size(), 4u);
    for (int channel = 1; channel <= 4; ++channel) {
        const auto& values = report.digital[static_cast<size_t>(channel - 1)];
        ASSERT_EQ(values.size(), 1536u);
        for (size_t i = 0; i < values.size(); ++i) {
            // The digital values must equal the stored samples exactly, with no rounding allowed
            // for. ASSERT stops at the first difference instead of printing up to 1536 for each
            // channel.
            ASSERT_EQ(values[i], FixtureSample(static_cast<int64_t>(i), channel))
                << "channel " << channel << " sample " << i;
        }
    }
    // The order is checked too. Three annotations share time 0: the note, the comment from the
    // recording's header ("vaso 2" is the fixture's default) and the mark on record 2, the first
    // data record. Record 4 starts at (4 - 2) × 5.12 = 10.24 s.
    const std::vector<std::pair<double, std::string>> expected = {{0.0, "nota: pianta al buio"},
                                                                  {0.0, "vaso 2"},
                                                                  {0.0, "prima è"},
                                                                  {5.12, "però, sì"},
                                                                  {10.24, "città"}};
    EXPECT_EQ(report.annotations, expected);
}

}  // namespace
}  // namespace virelo
