// The pure pieces of the exports: reading a header's timing, the EDF+ record
// length, seconds and annotation texts.

#include <gtest/gtest.h>

#include "export/csv_export.h"
#include "export/edf_format.h"
#include "recording/recording_timing.h"

namespace virelo {
namespace {

// The time contains colons itself, so the rate is the part after the third colon. What follows it
// may be missing, and spaces around the text are ignored. An invalid start or rate makes the whole
// text unreadable, not just that part.
TEST(RecordingTimingTest, ReadsStartAndRateFromTheSettingsText) {
    struct Case {
        const char* settings;
        std::optional<double> rate;  // nothing: not readable
    };
    const Case cases[] = {
        {"13/12/2005 14:30:15:100:0:20", 100},
        {"13/12/2005 14:30:15:1000:0:20", 1000},
        {"13/12/2005 14:30:15:300:0:20", 300},  // the ticks ran at 300 a second
        {"13/12/2005 14:30:15:3:0:20", 3},
        {"13/12/2005 14:30:15:12,5:0:20", 12.5},  // typed with a decimal comma
        {"13/12/2005 14:30:15:0.5:3600:20", 0.5},
        {"13/12/2005 14:30:15:100", 100},
        {"  13/12/2005 14:30:15:100:0:20   ", 100},
        {"13/12/2005 14:30:15:0:0:20", std::nullopt},
        {"13/12/2005 14:30:15:-5:0:20", std::nullopt},
        {"13/12/2005 14:30:15:abc:0:20", std::nullopt},
        {"13/12/2005 14:30:15::0:20", std::nullopt},
        {"13/12/2005 14:30:15:1.2.3:0:20", std::nullopt},
        {"13/12/2005 14:30:15:0.00000001:0:20", std::nullopt},  // one sample in 3 years
        {"31/02/2005 14:30:15:100:0:20", std::nullopt},         // no such day
        {"13/12/2005 24:30:15:100:0:20", std::nullopt},
        {"13-12-2005 14:30:15:100:0:20", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        auto timing = ParseRecordingTiming(c.settings);
        // An assert, because the rate is dereferenced below and is only there when both agree.
        ASSERT_EQ(timing.has_value(), c.rate.has_value());
        if (timing) {
            EXPECT_EQ(timing->samplesPerSecond, *c.rate);
            // Each readable case has the same start, so fixed numbers do for all of them.
            EXPECT_EQ(timing->start.year, 2005);
            EXPECT_EQ(timing->start.month, 12);
            EXPECT_EQ(timing->start.day, 13);
            EXPECT_EQ(timing->start.hour, 14);
            EXPECT_EQ(timing->start.minute, 30);
            EXPECT_EQ(timing->start.second, 15);
        }
    }
    // Tick times come from the rate itself: 300 a second is 300 a second.
    RecordingTiming timing{{}, 300};
    // Rounded from the rate each time: tick 1 is 3333.3 µs, given as 3333, and tick 299 is 996.67
    // ms, given as 997. Adding up a rounded period of 3 ms would put tick 299 at 897 ms.
    EXPECT_EQ(timing.tickOffsetUs(300), 1'000'000);
    EXPECT_EQ(timing.tickOffsetUs(1), 3'333);
    EXPECT_EQ(timing.tickOffsetMs(299), 997);
}

// The result is the largest power of two not above the rate, between 1 and 512: 300 gives 256,
// 12.5 gives 8, and 1000 stays at 512. Below one sample a second a record still needs one sample
// and so lasts longer than a second: 2 s at 0.5.
TEST(EdfFormatTest, DataRecordsHoldWholeBlocksOfAtMostASecond) {
    struct Case {
        double rate;
        int samples;
    };
    // samples / rate <= 1 s, and 512 / samples is whole.
    const Case cases[] = {{1000, 512}, {500, 256}, {300, 256}, {250, 128}, {125, 64}, {100, 64},
                          {12.5, 8},   {3, 2},     {2, 2},     {1.9, 1},   {1, 1},    {0.5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const int samples = EdfSamplesPerRecord(c.rate);
        EXPECT_EQ(samples, c.samples);
        // Each block of 512 samples has to split evenly, or a record would straddle two blocks.
        EXPECT_EQ(512 % samples, 0);
    }
}

TEST(EdfFormatTest, SecondsAreShortestDecimalsWithAPoint) {
    const std::pair<int64_t, const char*> cases[] = {{0, "0"},
                                                     {640'000, "0.64"},
                                                     {5'120'000, "5.12"},
                                                     {1'000'000, "1"},
                                                     {1'000, "0.001"},
                                                     {10'000, "0.01"},
                                                     {100'000, "0.1"},
                                                     {3'600'500'000, "3600.5"},
                                                     {768'000, "0.768"},
                                                     {-1'500'000, "-1.5"},
                                                     {2'000'000, "2"},
                                                     {3'333, "0.003333"},
                                                     {1, "0.000001"},
                                                     {99'999'999'000, "99999.999"}};
    // The input is in microseconds, so six decimals are enough: 3333 needs its leading zeros,
    // 0.003333, and 640000 loses its trailing ones, 0.64. Whole seconds have no point at all.
    for (auto [us, text] : cases)
        EXPECT_EQ(SecondsText(us), text) << us;
}

TEST(EdfFormatTest, AnnotationTextsStayOnOneLineAndHeaderTextsInAscii) {
    // A run of line breaks, tabs or control characters becomes one space, so the two characters
    // here leave one.
    EXPECT_EQ(EdfAnnotationText("città\r\nseconda riga"), "città seconda riga");
    EXPECT_EQ(EdfAnnotationText("a\nb\rc\td"), "a b c d");
    // The bytes 0x14 and 0x15 separate the parts of a TAL and a zero ends it, so none may stay in
    // a text. The length is given because of the zero inside; 8 also takes in the literal's
    // closing zero, which is trimmed off the end.
    EXPECT_EQ(EdfAnnotationText(std::string("x\x14y\x15z\0w", 8)), "x y z w");
    EXPECT_EQ(EdfAnnotationText("   \r\n "), "");

    // Accented letters keep their base letter. Other characters outside ASCII become one
    // underscore each, whatever their length in bytes, and so does the tab.
    EXPECT_EQ(EdfAscii("però sì, città"), "pero si, citta");
    EXPECT_EQ(EdfAscii("ÀÉÎÕÜ ñ ç ß"), "AEIOU n c s");
    EXPECT_EQ(EdfAscii("vaso – €5\t"), "vaso _ _5_");

    std::string field = EdfRecordingField({2024, 2, 9, 8, 5, 3}, std::string(100, 'c'));
    // The field is 80 bytes wide: the fixed part takes 32, which leaves room for 48 of the 100
    // letters.
    EXPECT_EQ(field.size(), 80u);
    EXPECT_EQ(field.substr(0, 32), "Startdate 09-FEB-2024 X X VX310 ");
    // Without a comment the space after the fixed part goes too.
    EXPECT_EQ(EdfRecordingField({2024, 2, 9, 8, 5, 3}, ""), "Startdate 09-FEB-2024 X X VX310");
}

TEST(EdfFormatTest, TalsAreDelimitedAsTheStandardWritesThem) {
    // A TAL ends in a zero byte, so the expected strings need an explicit length: "+0" is 2, two
    // separators and the zero make 5.
    EXPECT_EQ(TimeKeepingTal(0), std::string("+0\x14\x14\0", 5));
    EXPECT_EQ(TimeKeepingTal(5'120'000), std::string("+5.12\x14\x14\0", 8));
    EXPECT_EQ(AnnotationTal(640'000, "nota"), std::string("+0.64\x14nota\x14\0", 12));
    // The duration follows the onset after 0x15 and has no plus sign. The literal is split there
    // because "\x15" followed directly by 1 would be read as one longer hex number.
    EXPECT_EQ(AnnotationTal(1'000'000, 1'500'000, "Gap"), std::string("+1\x15"
                                                                      "1.5\x14Gap\x14\0",
                                                                      12));
}

// A comma, a quote or a line break calls for quotes, and quotes inside are doubled. An empty field
// stays empty.
TEST(CsvFormatTest, FieldsAreQuotedOnlyWhenTheyMustBe) {
    EXPECT_EQ(CsvField("semplice"), "semplice");
    EXPECT_EQ(CsvField(""), "");
    EXPECT_EQ(CsvField("a, b"), "\"a, b\"");
    EXPECT_EQ(CsvField("detto \"così\""), "\"detto \"\"così\"\"\"");
    EXPECT_EQ(CsvField("riga 1\r\nriga 2"), "\"riga 1\r\nriga 2\"");

    // A final ".csv" in either case is replaced. Any other ending is kept and the suffix added
    // after it, and a ".csv" in a folder's name does not count.
    EXPECT_EQ(MarksCsvPath("/d/dati.csv"), "/d/dati_marks.csv");
    EXPECT_EQ(MarksCsvPath("/d/dati.CSV"), "/d/dati_marks.csv");
    EXPECT_EQ(MarksCsvPath("/d/dati"), "/d/dati_marks.csv");
    EXPECT_EQ(MarksCsvPath("/d.csv/dati.txt"), "/d.csv/dati.txt_marks.csv");
}

}  // namespace
}  // namespace virelo
