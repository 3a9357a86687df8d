// The layout of a recording record: sample bytes, channel fields, header
// texts and the stamp.

#include <gtest/gtest.h>

#include <string>

#include "recording/block_stamp.h"
#include "recording/recording_header.h"
#include "recording/recording_record.h"

namespace virelo::testing {
namespace {

std::string Spaces(size_t n) {
    return std::string(n, ' ');
}

// The values 0, 9, 10, 26 and 255 are not stored as they are; each moves to a neighbour that is
// not itself replaced, so 9 goes down to 8 and 10 up to 11.
TEST(SampleBytes, FiveValuesAreReplacedAndStoredBytesReadBackUnchanged) {
    struct Case {
        int value;
        uint8_t stored;
    };
    // Values outside a byte are brought to the nearest end first: -5 ends as 1 and 300 as 254.
    const Case cases[] = {{0, 1},     {9, 8},     {10, 11}, {26, 27},  {255, 254},
                          {1, 1},     {8, 8},     {11, 11}, {25, 25},  {27, 27},
                          {128, 128}, {254, 254}, {-5, 1},  {300, 254}};
    for (const Case& c : cases) {
        RecordingRecord record;
        PutSample(record, 1, 7, c.value);
        EXPECT_EQ(GetSample(record, 1, 7), c.stored) << "value " << c.value;
        // A reader normalising what it read leaves the stored byte as it is.
        EXPECT_EQ(NormaliseSample(c.stored), c.stored) << "value " << c.value;
    }
    // Goes through the whole byte range, so that no sixth value is changed unnoticed and no
    // replacement moves a sample by more than one.
    for (int value = 0; value <= 255; ++value) {
        const uint8_t stored = NormaliseSample(value);
        const bool replaced =
            value == 0 || value == 9 || value == 10 || value == 26 || value == 255;
        EXPECT_EQ(stored == value, !replaced) << "value " << value;
        EXPECT_LE(std::abs(stored - value), 1) << "value " << value;
    }
}

TEST(SampleBytes, TideIsFieldOneAndRippleFieldTwo) {
    RecordingRecord record;
    for (int channel = 1; channel <= 4; ++channel) {
        PutSample(record, channel, 1, 100 + channel);
        PutSample(record, channel, 512, 200 + channel);
    }
    // Byte offsets of the first and the 512th sample of channels 1..4.
    const size_t firstByte[] = {513, 0, 1026, 1539};
    for (int channel = 1; channel <= 4; ++channel) {
        const size_t at = firstByte[channel - 1];
        EXPECT_EQ(record.bytes[at], 100 + channel) << "channel " << channel;
        EXPECT_EQ(record.bytes[at + 511], 200 + channel) << "channel " << channel;
        EXPECT_EQ(record.bytes[at + 512], ' ') << "the 513th character is not a sample";
        // Comparing addresses shows that the block is a view into the record and not a copy, so it
        // is valid only as long as the record.
        EXPECT_EQ(ChannelBlock(record, channel).data(), record.bytes.data() + at);
    }
}

TEST(HeaderRecord, HoldsCommentSettingsAndChannelTexts) {
    const LocalDateTime start{2005, 12, 13, 14, 30, 15};
    const std::string settings = BuildSettingsText(start, RecordingSettings{"100", 0, "20"});
    EXPECT_EQ(settings, "13/12/2005 14:30:15:100:0:20");
    EXPECT_EQ(BuildSettingsText({2006, 3, 5, 9, 5, 7}, RecordingSettings{"50", 3600, "40"}),
              "05/03/2006 09:05:07:50:3600:40");

    // The spaces typed around the comment are stored, 25 characters in all, and padding fills the
    // field to 513. They are trimmed only when the comment is read back.
    const RecordingRecord header = BuildHeaderRecord("  prova di registrazione ", settings);
    EXPECT_EQ(FieldText(header, 1), "  prova di registrazione " + Spaces(513 - 25));
    EXPECT_EQ(FieldText(header, 2), settings + Spaces(513 - settings.size()));
    EXPECT_EQ(FieldText(header, 3), "channel 3 " + Spaces(503));
    EXPECT_EQ(FieldText(header, 4), "channel 4 " + Spaces(503));
    for (int field = 5; field <= 8; ++field)
        EXPECT_EQ(FieldText(header, field), Spaces(513));

    EXPECT_EQ(HeaderComment(header), "prova di registrazione");
    EXPECT_EQ(HeaderSettings(header), settings);
    // The time is taken out of the settings text, where further colons follow it.
    EXPECT_EQ(ReadStartTime(header), "14:30:15");
}

TEST(HeaderRecord, CommentKeepsItsFirstHundredCharactersInWindows1252) {
    std::string typed;
    for (int i = 0; i < 150; ++i)
        typed += static_cast<char>('a' + i % 26);
    // The cut comes after 100 characters, and 413 spaces complete the field.
    RecordingRecord header = BuildHeaderRecord(typed, "");
    EXPECT_EQ(FieldText(header, 1), typed.substr(0, 100) + Spaces(413));

    // Accented letters are one byte each in the file, so 150 of them also
    // keep 100; they read back as the same UTF-8 text.
    std::string accented;
    for (int i = 0; i < 150; ++i)
        accented += "è";
    // Each letter takes two bytes in UTF-8. A limit counted in bytes would keep only 50 of them.
    header = BuildHeaderRecord(accented, "");
    EXPECT_EQ(FieldText(header, 1), std::string(100, '\xE8') + Spaces(413));
    header = BuildHeaderRecord("caffè “forte” €", "");
    // The literal is split because the f of "forte" is a hex digit and would be read as part of
    // the \x93 escape.
    EXPECT_EQ(FieldText(header, 1).substr(0, 15),
              "caff\xE8 \x93"
              "forte\x94 \x80");
    EXPECT_EQ(HeaderComment(header), "caffè “forte” €");
}

TEST(HeaderRecord, FileInfoTextNamesTitleCreationAndComment) {
    // The default settings supply the 100:0:20 at the end of the creation line. The comment is
    // shown trimmed, and no line break follows it.
    const RecordingRecord header =
        BuildHeaderRecord(" caffè ", BuildSettingsText({2005, 12, 13, 14, 30, 15}, {}));
    EXPECT_EQ(ComposeFileInfoText("prova_25-12-2006@0.txt", header),
              "Nome del file:prova_25-12-2006@0.txt\r\n"
              "data e ora creazione file: 13/12/2005 14:30:15:100:0:20\r\n"
              "commento: caffè");
}

TEST(Stamp, FlagDateAndTimeOfDay) {
    // The flag is a single leading digit, 1 for true and 0 for false, directly before the day: 1
    // and 25/12/2006 read as 125/12/2006.
    EXPECT_EQ(BuildStamp(true, {2006, 12, 25, 8, 3, 9}), "125/12/2006-08:03:09");
    EXPECT_EQ(BuildStamp(false, {2006, 3, 5, 23, 59, 0}), "005/03/2006-23:59:00");

    RecordingRecord record;
    SetFieldText(record, kStampField, BuildStamp(false, {2006, 3, 5, 23, 59, 0}));
    EXPECT_EQ(ReadBlockTime(record), "23:59:00");
    // One flag digit, ten characters of date, a dash and eight of time make 20, leaving 493 spaces
    // in the field.
    EXPECT_EQ(FieldText(record, kStampField).substr(20), Spaces(493));
}

}  // namespace
}  // namespace virelo::testing
