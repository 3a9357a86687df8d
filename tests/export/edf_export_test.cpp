// EDF+ export, read back with a reader that follows the standard's layout
// (tests/export/edf_test_reader.*) and shares no code with the writer.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "export/edf_export.h"
#include "recording/recording_record.h"
#include "tests/export/edf_test_reader.h"
#include "tests/export/export_fixture.h"
#include "tests/recording/recording_test_support.h"

namespace virelo {
namespace {

using testing::EdfFile;
using testing::FixtureRecording;
using testing::FixtureSample;
using testing::ParseTals;
using testing::ReadEdf;
using testing::ReadText;
using testing::Tal;
using testing::TempFolder;
using testing::Trimmed;
using testing::WriteFixtureRecording;

// "+" and hundredths of a second without trailing zeros: 0 "+0", 320 "+3.2".
std::string Onset(int hundredths) {
    // Two padded digits keep the places right: 5 is 0.05, not 0.5. The stripping then turns 320
    // from 3.20 into 3.2 and 0 from 0.00 into "0.", which loses its point below. Only for values
    // of zero or more.
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d", hundredths / 100, hundredths % 100);
    std::string onset = text;
    onset.erase(onset.find_last_not_of('0') + 1);
    if (onset.back() == '.')
        onset.pop_back();
    return "+" + onset;
}

// Without a record the mark has no place in the recording; without a note it has no comment. Both
// cases are used below.
MarkListRow Mark(std::optional<int32_t> record, std::optional<std::string> note) {
    return MarkListRow{"prova.txt", record, std::move(note)};
}

class EdfExportTest : public ::testing::Test {
  protected:
    // The two paths below are built from the folder, so it has to be declared before them.
    TempFolder folder_;
    std::string recording_ = folder_ / "prova.txt";
    std::string out_ = folder_ / "prova.edf";

    // Writes the recording, exports it with the default options and reads the result back. Those
    // options refuse an existing output, so a test that calls this twice must remove out_ in
    // between. The checks are EXPECTs because an ASSERT cannot be used in a function that returns
    // a value; after a failure the caller may get an empty EdfFile and should check sizes before
    // indexing.
    EdfFile exportAndRead(const FixtureRecording& fixture, const ExportAnnotations& annotations,
                          ExportSummary* summary = nullptr) {
        WriteFixtureRecording(recording_, fixture);
        Status status = ExportEdf(recording_, out_, annotations, ExportOptions{}, summary);
        EXPECT_TRUE(status.ok()) << status.message();
        std::string error;
        auto file = ReadEdf(out_, &error);
        EXPECT_TRUE(file.has_value()) << error;
        return file.value_or(EdfFile{});
    }

    // Every TAL of the file, record after record.
    static std::vector<Tal> AllTals(const EdfFile& file) {
        std::vector<Tal> all;
        for (const std::string& record : file.annotationRecords) {
            std::string error;
            // A record that cannot be parsed is reported and left out, and the rest are still
            // collected.
            auto tals = ParseTals(record, &error);
            EXPECT_TRUE(tals.has_value()) << error;
            if (tals)
                all.insert(all.end(), tals->begin(), tals->end());
        }
        return all;
    }
};

TEST_F(EdfExportTest, HeaderFieldsFollowTheStandardLayout) {
    FixtureRecording fixture;
    // The dash lies outside ASCII and takes three bytes in UTF-8. It shows how the header and the
    // annotations treat such a character differently.
    fixture.comment = "vaso 2 – basilico";
    EdfFile file = exportAndRead(fixture, {});

    // EDF has 256 bytes of general header and 256 more for each signal: four channels and the
    // annotations make 256 × 6 = 1536.
    ASSERT_EQ(file.headerText.size(), 256u * 6);
    for (char c : file.headerText)
        ASSERT_TRUE(c >= 32 && c <= 126) << "byte " << int(c) << " in the header";
    // Header fields have fixed widths and are filled with spaces, so the untrimmed comparisons
    // check the width too.
    EXPECT_EQ(file.version, "0       ");
    EXPECT_EQ(Trimmed(file.patient), "X X X X");
    // The three bytes of the dash become a single underscore, not three.
    EXPECT_EQ(Trimmed(file.recording), "Startdate 13-DEC-2005 X X VX310 vaso 2 _ basilico");
    EXPECT_EQ(file.startDate, "13.12.05");
    EXPECT_EQ(file.startTime, "14.30.15");
    EXPECT_EQ(file.headerBytes, "1536    ");
    // "EDF+C" marks a continuous recording. With 39 spaces it fills the 44 bytes of the field.
    EXPECT_EQ(file.reserved, "EDF+C" + std::string(39, ' '));
    // 3 blocks of 512 samples at 100 per second: 24 records of 64 samples.
    EXPECT_EQ(file.dataRecords, "24      ");
    // 64 samples at 100 a second last 0.64 s, and 24 such records cover the 1536 samples: 15.36 s.
    EXPECT_EQ(file.duration, "0.64    ");
    EXPECT_EQ(file.signalCount, "5   ");

    const char* labels[] = {"Increspatura 1", "Marea 1", "Increspatura 2", "Marea 2",
                            "EDF Annotations"};
    ASSERT_EQ(file.signalFields.size(), 5u);
    for (size_t s = 0; s < 5; ++s) {
        SCOPED_TRACE(labels[s]);
        const auto& signal = file.signalFields[s];
        // A label takes 16 bytes, so "Marea 1" is followed by nine spaces.
        EXPECT_EQ(signal.label,
                  std::string(labels[s]) + std::string(16 - std::string(labels[s]).size(), ' '));
        EXPECT_EQ(signal.transducer, std::string(80, ' '));
        EXPECT_EQ(signal.prefiltering, std::string(80, ' '));
        EXPECT_EQ(signal.reserved, std::string(32, ' '));
        if (s < 4) {
            EXPECT_EQ(signal.dimension, "V       ");
            EXPECT_EQ(signal.physicalMin, "0       ");
            EXPECT_EQ(signal.physicalMax, "6       ");
            EXPECT_EQ(signal.digitalMin, "0       ");
            // The samples are bytes and never reach 256. The range still ends there so that one
            // digital step is exactly 6 / 256 V; with 255 every reader would compute slightly
            // higher volts.
            EXPECT_EQ(signal.digitalMax, "256     ");
            EXPECT_EQ(signal.samplesPerRecord, "64      ");
        } else {
            EXPECT_EQ(signal.dimension, std::string(8, ' '));
            // This signal carries text and no measurement. Its two limits still have to differ, as
            // readers divide by ranges.
            EXPECT_EQ(signal.physicalMin, "-1      ");
            EXPECT_EQ(signal.physicalMax, "1       ");
            EXPECT_EQ(signal.digitalMin, "-32768  ");
            EXPECT_EQ(signal.digitalMax, "32767   ");
            // The fullest record is the first: "+0" 0x14 0x14 0x00, then the
            // comment's TAL "+0" 0x14 "vaso 2 – basilico" 0x14 0x00, 29
            // bytes in 15 samples.
            EXPECT_EQ(signal.samplesPerRecord, "15      ");
        }
    }
    // The reader checked that the size is header + 24 records × (4 × 128 + 30).
    EXPECT_EQ(file.fileSize, 1536 + 24 * (4 * 128 + 30));
}

TEST_F(EdfExportTest, SamplesRoundTripToTheStoredBytesInVolts) {
    EdfFile file = exportAndRead(FixtureRecording{}, {});
    // Four channels and the annotations signal, in the order of the header. The loop below relies
    // on channel c being at index c - 1.
    ASSERT_EQ(file.samples.size(), 5u);
    for (int channel = 1; channel <= 4; ++channel) {
        const auto& samples = file.samples[static_cast<size_t>(channel - 1)];
        // The reader joins the 24 records of 64 samples again, which must give back the 3 × 512
        // samples of the recording.
        ASSERT_EQ(samples.size(), 3u * 512);
        for (size_t i = 0; i < samples.size(); ++i) {
            ASSERT_EQ(samples[i], FixtureSample(static_cast<int64_t>(i), channel))
                << "channel " << channel << " sample " << i;
        }
    }
    // Physical value by the standard's linear map: (d - dmin) × (pmax - pmin)
    // / (dmax - dmin) + pmin, which is VoltRange / 256 × sample.
    const auto& signal = file.signalFields[0];
    // Computed from the header's own limits, as a viewer does it, so a wrong range fails here even
    // when the raw samples match: (6 - 0) / (256 - 0) = 0.0234375 V a step.
    const double scale = (std::stod(signal.physicalMax) - std::stod(signal.physicalMin)) /
                         (std::stod(signal.digitalMax) - std::stod(signal.digitalMin));
    EXPECT_DOUBLE_EQ(128 * scale, 3.0);
    EXPECT_DOUBLE_EQ(1 * scale, 0.0234375);
}

// Every record keeps its time; the first carries the recording's comment.
TEST_F(EdfExportTest, RecordingWithoutMarksKeepsTimeInEveryRecord) {
    EdfFile file = exportAndRead(FixtureRecording{}, {});
    ASSERT_EQ(file.annotationRecords.size(), 24u);
    for (size_t k = 0; k < 24; ++k) {
        std::string error;
        auto tals = ParseTals(file.annotationRecords[k], &error);
        ASSERT_TRUE(tals) << error;
        // The first record has two TALs, its time and the comment; the others have their time
        // alone.
        ASSERT_EQ(tals->size(), k == 0 ? 2u : 1u) << "record " << k;
        // The TAL that keeps the time comes first in its record and has one empty text.
        EXPECT_EQ(tals->front().texts, std::vector<std::string>{""});
        // Record k starts at k × 0.64 s. The onset's plus sign is no obstacle to stod.
        EXPECT_DOUBLE_EQ(std::stod(tals->front().onset), 0.64 * static_cast<double>(k));
        if (k == 0) {
            EXPECT_EQ(tals->back(), (Tal{"+0", "", {"vaso 2"}}));
        }
    }
}

TEST_F(EdfExportTest, MarksAndNoteBecomeAnnotationsAtTheirRecordsTimes) {
    ExportAnnotations annotations;
    annotations.note = "nota sull'intera registrazione";
    // Recording record 2 is the first with data, at 0 s. Record 3 starts at 5.12 s, which is data
    // record 5.12 / 0.64 = 8 of the EDF file, and record 4 at 10.24 s, data record 16.
    annotations.marks = {Mark(2, "prima è"), Mark(3, "però, sì"), Mark(4, "città\r\nseconda riga")};
    ExportSummary summary;
    EdfFile file = exportAndRead(FixtureRecording{}, annotations, &summary);

    std::vector<Tal> expected;
    for (int k = 0; k < 24; ++k) {
        // Each record opens with its own time: k = 8 gives 512 hundredths, "+5.12".
        expected.push_back({Onset(k * 64), "", {""}});
        if (k == 0) {
            // All three share the onset 0, so their order matters here: the note, the recording's
            // comment, then the mark.
            expected.push_back({"+0", "", {"nota sull'intera registrazione"}});
            expected.push_back({"+0", "", {"vaso 2"}});
            expected.push_back({"+0", "", {"prima è"}});
        } else if (k == 8) {
            expected.push_back({"+5.12", "", {"però, sì"}});
        } else if (k == 16) {
            // The line break in the comment, two characters, becomes one space.
            expected.push_back({"+10.24", "", {"città seconda riga"}});
        }
    }
    EXPECT_EQ(AllTals(file), expected);
    // Only marks are counted; the note and the recording's comment are annotations too but do not
    // add to it.
    EXPECT_EQ(summary.marksExported, 3);
    EXPECT_EQ(summary.marksOutside, 0);
    // Marks and notes go inside the EDF file, so unlike the CSV export there is no second file.
    EXPECT_EQ(summary.files, std::vector<std::string>{out_});
}

// A 10 MB note neither swells every data record nor overflows the header:
// it is cut to the annotations signal's room, and the marks of a record too
// full go into the records after it.
TEST_F(EdfExportTest, ALongNoteIsCutAndCrowdedMarksMoveOnKeepingTheFileSmall) {
    ExportAnnotations annotations;
    std::string note = "inizio ";
    while (note.size() < 10'000'000)
        note += "è una nota lunghissima ";
    annotations.note = note;
    // Ten 1000-byte comments on one record: more than its room.
    for (int i = 0; i < 10; ++i)
        annotations.marks.push_back(Mark(3, std::string(1000, static_cast<char>('a' + i))));
    ExportSummary summary;
    EdfFile file = exportAndRead(FixtureRecording{}, annotations, &summary);

    // The header counts the annotations signal in samples of two bytes, hence the doubling for the
    // limit in bytes.
    const int annotationSamples = std::stoi(Trimmed(file.signalFields.back().samplesPerRecord));
    EXPECT_LE(annotationSamples * 2, static_cast<int>(kMaxEdfAnnotationBytes));
    const int64_t recordingBytes = 4104 * 4;  // the fixture's header and three records
    // The channels need 24 × 512 = 12288 bytes and the header 1536, together less than the
    // recording's 16416. What remains to be bounded is the annotations, at most the limit for each
    // of the 24 records.
    EXPECT_LT(file.fileSize, recordingBytes + 24 * static_cast<int64_t>(kMaxEdfAnnotationBytes));
    // The note alone was cut; the ten comments moved to other records instead of being shortened.
    EXPECT_EQ(summary.annotationsShortened, 1);

    const std::vector<Tal> tals = AllTals(file);
    std::vector<std::string> texts;
    std::string noteShown;
    for (const Tal& tal : tals) {
        for (const std::string& text : tal.texts) {
            // The note is known by its first word and a comment by its exact length, so a comment
            // that had been cut would be missing from the count below.
            if (text.rfind("inizio ", 0) == 0)
                noteShown = text;
            else if (text.size() == 1000)
                texts.push_back(text);
        }
    }
    EXPECT_GT(noteShown.size(), 3000u);
    // A cut text ends in an ellipsis, which takes three bytes in UTF-8.
    EXPECT_EQ(noteShown.substr(noteShown.size() - 3), "\xE2\x80\xA6");
    EXPECT_EQ(texts.size(), 10u) << "every mark's comment, whole";
    // Those that did not fit record 8 (5.12 s) are in the records after it,
    // still at 5.12 s.
    int atFiveSeconds = 0;
    // Record 8 keeps its own time with the onset "+5.12" as well, so the length is tested too, to
    // count the comments alone.
    for (const Tal& tal : tals)
        atFiveSeconds += tal.onset == "+5.12" && tal.texts[0].size() == 1000 ? 1 : 0;
    EXPECT_EQ(atFiveSeconds, 10);
}

TEST_F(EdfExportTest, MarkWithoutCommentAndMarksOutsideTheData) {
    ExportAnnotations annotations;
    // The three data records are records 2 to 4. No number, the header's record 1 and record 5 all
    // lie outside, which leaves the marks on 3 and 4.
    annotations.marks = {Mark(std::nullopt, "senza numero"), Mark(1, "intestazione"),
                         Mark(3, std::nullopt), Mark(4, "  "), Mark(5, "oltre la fine")};
    ExportSummary summary;
    EdfFile file = exportAndRead(FixtureRecording{}, annotations, &summary);
    std::vector<Tal> marks;
    for (const Tal& tal : AllTals(file)) {
        // Leaves out the TALs that only keep the time, whose single text is empty.
        if (tal.texts != std::vector<std::string>{""})
            marks.push_back(tal);
    }
    // A missing comment and one of spaces alone both get the text "Mark", because an empty text
    // would look like a TAL that only keeps time.
    const std::vector<Tal> expected = {
        {"+0", "", {"vaso 2"}}, {"+5.12", "", {"Mark"}}, {"+10.24", "", {"Mark"}}};
    EXPECT_EQ(marks, expected);
    EXPECT_EQ(summary.marksExported, 2);
    EXPECT_EQ(summary.marksOutside, 3);
}

TEST_F(EdfExportTest, RecordLengthAndRateFollowTheRecordingsSamplesPerSecond) {
    struct Case {
        const char* rate;
        const char* duration;  // of a data record
        int samples;           // per channel and record
    };
    // The session ran at the rate the header says: 256 samples at 300 a
    // second last 0.853333 s (to the microsecond), 2 at 3 a second 0.666667 s.
    const Case cases[] = {{"1000", "0.512", 512}, {"300", "0.853333", 256}, {"128", "1", 128},
                          {"12,5", "0.64", 8},    {"3", "0.666667", 2},     {"0.5", "2", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        FixtureRecording fixture;
        // The date differs from the fixture's usual one, so the start must come from the settings
        // text.
        fixture.settings = std::string("01/06/2024 09:00:00:") + c.rate + ":0:20";
        fixture.dataRecords = 2;
        // The output of the case before is still there, and the default options would refuse to
        // replace it.
        std::filesystem::remove(out_);
        EdfFile file = exportAndRead(fixture, {});
        EXPECT_EQ(Trimmed(file.duration), c.duration);
        EXPECT_EQ(Trimmed(file.signalFields[0].samplesPerRecord), std::to_string(c.samples));
        // The sample count divides 512, so no record is left partly filled: 256 samples give 4
        // records, 1 sample gives 1024.
        EXPECT_EQ(Trimmed(file.dataRecords), std::to_string(2 * 512 / c.samples));
        EXPECT_EQ(Trimmed(file.startDate), "01.06.24");
        EXPECT_EQ(Trimmed(file.startTime), "09.00.00");
        // Guards the index below: sample 1023 is the last one, and index 1 is channel 2. Reaching
        // it intact shows that no sample was lost or shifted on the way.
        ASSERT_EQ(file.samples[1].size(), 1024u);
        EXPECT_EQ(file.samples[1][1023], FixtureSample(1023, 2));
    }
}

TEST_F(EdfExportTest, RecordingBeingWrittenIsExportedUpToItsLastCompleteRecord) {
    FixtureRecording fixture;
    // Less than a full record of 4104 bytes, so these bytes must not count as data.
    fixture.trailingBytes = 1000;  // the next record is being written
    ExportAnnotations annotations;
    // Record 5 is the unfinished one. Its mark counts as outside, like a mark beyond the end.
    annotations.marks = {Mark(5, "blocco non finito")};
    ExportSummary summary;
    EdfFile file = exportAndRead(fixture, annotations, &summary);
    EXPECT_EQ(Trimmed(file.dataRecords), "24");
    EXPECT_EQ(file.samples[0].size(), 3u * 512);
    // The summary counts the recording's records, 3, while the EDF header counts its own, 8 for
    // each of them: 24.
    EXPECT_EQ(summary.dataRecords, 3);
    EXPECT_EQ(summary.marksOutside, 1);
}

TEST_F(EdfExportTest, SlicesWriteTheSameFileAsOneGo) {
    WriteFixtureRecording(recording_, FixtureRecording{});
    ExportAnnotations annotations;
    annotations.marks = {Mark(3, "a metà")};
    ASSERT_TRUE(ExportEdf(recording_, out_, annotations, ExportOptions{}).ok());

    const std::string sliced = folder_ / "sliced.edf";
    EdfExport exporter;
    // The order is begin, then step until done() is true, then finish. Each step here is given a
    // budget of one record, so that the file is put together in the smallest slices.
    ASSERT_TRUE(exporter.begin(recording_, sliced, annotations, ExportOptions{}).ok());
    EXPECT_EQ(exporter.recordsToExport(), 3);
    EXPECT_FALSE(std::filesystem::exists(sliced));  // nothing under the final name yet
    while (!exporter.done()) {
        ASSERT_TRUE(exporter.step(1).ok());
    }
    EXPECT_EQ(exporter.recordsExported(), 3);
    // The file is complete under its final name only after this call.
    ASSERT_TRUE(exporter.finish().ok());
    // Compared byte for byte: where the slices are cut must leave no trace in the file.
    EXPECT_EQ(ReadText(sliced), ReadText(out_));
}

TEST_F(EdfExportTest, FailuresLeaveNoFileBehind) {
    struct Case {
        const char* name;
        std::string header;  // the recording's header settings; empty: no file
        int64_t dataRecords;
        const char* message;  // part of the failure message
    };
    const Case cases[] = {
        {"missing recording", "", 0, "Impossibile aprire il file"},
        {"header only", "13/12/2005 14:30:15:100:0:20", 0, "non contiene dati"},
        {"unreadable rate", "13/12/2005 14:30:15:cento:0:20", 2, "non è leggibile"},
        {"not a recording's header", "13.12.2005 14:30:15:100:0:20", 2, "non è una registrazione"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a recording, so an empty header really means a missing file and
        // not the one of the case before.
        std::filesystem::remove(recording_);
        if (!c.header.empty()) {
            FixtureRecording fixture;
            fixture.settings = c.header;
            fixture.dataRecords = c.dataRecords;
            WriteFixtureRecording(recording_, fixture);
        }
        Status status = ExportEdf(recording_, out_, {}, ExportOptions{});
        EXPECT_FALSE(status.ok());
        // The message has to name the cause, as a failure for some other reason would pass the
        // check above as well.
        EXPECT_NE(status.message().find(c.message), std::string::npos) << status.message();
        EXPECT_FALSE(std::filesystem::exists(out_));
    }
    std::filesystem::remove(recording_);
    // With the recording gone the folder must be empty, which also rules out temporary files under
    // other names.
    EXPECT_EQ(folder_.names(), std::vector<std::string>{});
}

TEST_F(EdfExportTest, FailedWriteLeavesNoPartialFile) {
    WriteFixtureRecording(recording_, FixtureRecording{});
    Status status;
    {
        // The header takes 1536 bytes and the channels alone 24 × 512 = 12288 more, so the failure
        // comes after the output was begun.
        testing::FileSizeLimit limit(4000);  // the header fits, the records do not
        status = ExportEdf(recording_, out_, {}, ExportOptions{});
    }
    EXPECT_FALSE(status.ok());
    // The message must give the name that was asked for, even if the data was being written under
    // another one.
    EXPECT_NE(status.message().find("prova.edf"), std::string::npos) << status.message();
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"prova.txt"});
}

TEST_F(EdfExportTest, ExistingFileIsReplacedOnlyWhenAllowed) {
    WriteFixtureRecording(recording_, FixtureRecording{});
    // These seven bytes are no EDF file, so the successful read at the end can only come from the
    // new export.
    testing::WriteBytes(out_, {'v', 'e', 'c', 'c', 'h', 'i', 'o'});

    Status kept = ExportEdf(recording_, out_, {}, ExportOptions{});
    EXPECT_FALSE(kept.ok());
    EXPECT_NE(kept.message().find("esiste già"), std::string::npos) << kept.message();
    EXPECT_EQ(ReadText(out_), "vecchio");
    // A refused export leaves the old file as it was and adds nothing beside it.
    EXPECT_EQ(folder_.names(), (std::vector<std::string>{"prova.edf", "prova.txt"}));

    ExportOptions replace;
    replace.replace = ReplacePolicy::ReplaceExisting;
    ASSERT_TRUE(ExportEdf(recording_, out_, {}, replace).ok());
    std::string error;
    EXPECT_TRUE(ReadEdf(out_, &error).has_value()) << error;
    EXPECT_EQ(folder_.names(), (std::vector<std::string>{"prova.edf", "prova.txt"}));
}

TEST_F(EdfExportTest, ALinkUnderTheOutputNameIsNeverWrittenThrough) {
    WriteFixtureRecording(recording_, FixtureRecording{});
    const std::string victim = folder_ / "vittima.dat";
    testing::WriteBytes(victim, {'v'});
    // The output name now leads to another file, so opening it for writing would change that file.
    std::filesystem::create_symlink(victim, out_);
    // The link counts as an existing file and stops the export like any other.
    EXPECT_FALSE(ExportEdf(recording_, out_, {}, ExportOptions{}).ok());
    ExportOptions replace;
    replace.replace = ReplacePolicy::ReplaceExisting;
    ASSERT_TRUE(ExportEdf(recording_, out_, {}, replace).ok());
    // Replacing puts a regular file in the link's place, and the file it pointed to keeps its
    // content.
    EXPECT_FALSE(std::filesystem::is_symlink(out_));
    EXPECT_EQ(ReadText(victim), "v");
}

}  // namespace
}  // namespace virelo
