// The recorder's file side: header, blocks of 512 samples, stamps, the
// per-channel WAV files and write failures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording/block_assembler.h"
#include "recording/block_stamp.h"
#include "recording/recording_file.h"
#include "recording/recording_header.h"
#include "recording/recording_writer.h"
#include "tests/recording/recording_test_support.h"

namespace virelo::testing {
namespace {

// Drives the recorder's write path from single frames to bytes on disk and compares the result
// with values worked out from frame numbers. A session passes each frame to the block assembler;
// when that returns a block, the writer stores it with the mark flag, the time of that frame and
// the optional WAV set. The tests then read the files back raw or through RecordingFile. Frame
// number and mark flag are shared session state, so a loop that calls take() directly has to set
// the frame number itself before feed() goes on.
const LocalDateTime kSessionStart{2005, 12, 13, 14, 30, 15};

// The four values come from the frame number and channel alone, so Expected() can work out any
// stored byte later without keeping what was fed.
ChannelSamples FrameAt(int64_t k) {
    return {FrameValue(k, 1), FrameValue(k, 2), FrameValue(k, 3), FrameValue(k, 4)};
}

// A recorder session in a temporary folder, fed frame by frame as the
// recorder feeds it: the blocks gathered, each complete one written.
class RecorderSession {
  public:
    // Starting the writer already puts the header record into the file, so a session that is fed
    // nothing still leaves 4104 bytes.
    explicit RecorderSession(const std::string& comment = "prova") {
        path = folder.file("prova_13-12-2005@0.txt");
        Status status = writer.start(path, ReplacePolicy::KeepExisting, comment,
                                     RecordingSettings{}, kSessionStart);
        EXPECT_TRUE(status.ok()) << status.message();
    }

    // Frame k; a failure, or the record it completed (0: none).
    struct Taken {
        Status status;
        int64_t record = 0;
    };
    // The frame handed in is the first of the next block, not the last of the one returned. Frame
    // 513 completes samples 1 to 512, and its own time becomes the stamp of that record.
    Taken take(int64_t k, ChannelWavFiles* wav) {
        const RecordingRecord* block = blocks.add(FrameAt(k));
        if (block == nullptr)
            return {};
        // On failure the function leaves before the mark is cleared, so a mark set during a lost
        // block passes to the next block that gets written. The lost block itself is not tried
        // again.
        if (Status written = writer.writeBlock(*block, marked, TimeAtFrame(kSessionStart, k), wav);
            !written.ok())
            return {written, 0};
        marked = false;
        return {{}, writer.recordCounter()};
    }

    // Feeds frames up to frame `last`; returns the records written on the way.
    std::vector<int64_t> feed(int64_t last, ChannelWavFiles* wav = nullptr) {
        // Frame numbers start at 1 and the count carries on between calls: feed(600) followed by
        // feed(1537) hands in 601 to 1537. A call with a number already reached does nothing.
        std::vector<int64_t> written;
        for (; frame < last;) {
            ++frame;
            Taken taken = take(frame, wav);
            EXPECT_TRUE(taken.status.ok()) << taken.status.message();
            if (taken.record != 0)
                written.push_back(taken.record);
        }
        return written;
    }

    // Declared first and so destroyed last, after the writer that works inside it.
    TempFolder folder;
    std::string path;
    BlockAssembler blocks;
    RecordingWriter writer;
    bool marked = false;  // the mark flag of the block being filled
    // Number of the last frame fed, 0 before the first. take() does not change it.
    int64_t frame = 0;
};

// The stored byte of channel c at sample j of data record r.
uint8_t Expected(int64_t record, int channel, int j) {
    return NormaliseSample(FrameValue((record - 2) * 512 + j, channel));
}

TEST(Recorder, AnIncompleteBlockIsNeverWritten) {
    // 512 is the edge case: the block is full, but it is handed on only when frame 513 arrives, so
    // the position reads 512 and the file holds just the header.
    for (int64_t frames : {0, 1, 512}) {
        RecorderSession session;
        EXPECT_TRUE(session.feed(frames).empty());
        session.writer.stop();
        const std::vector<uint8_t> bytes = ReadBytes(session.path);
        ASSERT_EQ(bytes.size(), 4104u) << frames << " frames";
        EXPECT_EQ(session.writer.recordCounter(), 1);
        EXPECT_EQ(session.blocks.position(), frames);
    }
}

TEST(Recorder, HeaderHoldsTheCommentCutToAHundredCharacters) {
    std::string comment(150, 'c');
    // Six of the 150 letters give way to six characters that take seven bytes in UTF-8. The text
    // is thus 150 characters but 151 bytes long, which shows whether the cut counts characters.
    comment.replace(0, 6, "caffè ");
    RecorderSession session(comment);
    session.writer.stop();
    const std::vector<uint8_t> bytes = ReadBytes(session.path);
    ASSERT_EQ(bytes.size(), 4104u);
    const std::string header(bytes.begin(), bytes.end());
    // The accented letter is stored as the single byte E8. The five letters, the space and 94 more
    // letters make the hundred characters, and 413 spaces fill the field to 513.
    const std::string storedComment = "caff\xE8 " + std::string(94, 'c');
    EXPECT_EQ(header.substr(0, 513), storedComment + std::string(413, ' '));
    // The second field holds the start date and time followed by the settings, 28 characters in
    // all, padded with 485 spaces.
    EXPECT_EQ(header.substr(513, 513), "13/12/2005 14:30:15:100:0:20" + std::string(485, ' '));
    EXPECT_EQ(header.substr(1026, 513), "channel 3 " + std::string(503, ' '));
    EXPECT_EQ(header.substr(1539, 513), "channel 4 " + std::string(503, ' '));
    // Fields 5 to 8 are blank; four fields of 513 bytes from offset 2052 reach the record's end at
    // 4104.
    EXPECT_EQ(header.substr(2052), std::string(4 * 513, ' '));
}

TEST(Recorder, EachBlockOf512SamplesBecomesTheNextRecord) {
    RecorderSession session;
    EXPECT_EQ(session.feed(1000), (std::vector<int64_t>{2}));
    EXPECT_EQ(session.writer.recordCounter(), 2);
    // Frames 513 to 1000 are waiting in the second block, which makes 488.
    EXPECT_EQ(session.blocks.position(), 1000 - 512);
    session.writer.stop();

    const std::vector<uint8_t> file = ReadBytes(session.path);
    ASSERT_EQ(file.size(), 2u * 4104);
    const std::vector<uint8_t> record = RecordBytes(file, 2);
    // Field 1 holds channel 2, field 2 channel 1, then channels 3 and 4.
    const int channelOfField[] = {2, 1, 3, 4};
    for (int field = 1; field <= 4; ++field) {
        // A field is 513 bytes: 512 samples, then one closing byte. Field 2 therefore starts at
        // offset 513 and its sample 1 lies exactly there.
        const size_t start = static_cast<size_t>(field - 1) * 513;
        for (int j = 1; j <= 512; ++j) {
            ASSERT_EQ(record[start + static_cast<size_t>(j) - 1],
                      Expected(2, channelOfField[field - 1], j))
                << "field " << field << " sample " << j;
        }
        EXPECT_EQ(record[start + 512], '-');
    }
    // Written when sample 513 arrived, 5.13 s after the start.
    const std::string stamp(record.begin() + 5 * 513, record.begin() + 6 * 513);
    EXPECT_EQ(stamp, "013/12/2005-14:30:20" + std::string(493, ' '));
    for (int field : {5, 7, 8}) {
        const auto start = record.begin() + (field - 1) * 513;
        EXPECT_EQ(std::string(start, start + 513), std::string(513, ' ')) << "field " << field;
    }
}

TEST(Recorder, AMarkFlagsOnlyTheRecordOfTheBlockItWasSetIn) {
    RecorderSession session;
    // Frame 1025 has already caused the second block to be written, so a mark set now cannot reach
    // record 3. The third block is written at frame 1537 as record 4, the fourth at frame 2049 as
    // record 5.
    session.feed(1100);  // inside the third block (samples 1025..1536)
    session.marked = true;
    EXPECT_EQ(session.feed(2100), (std::vector<int64_t>{4, 5}));
    EXPECT_FALSE(session.marked);
    session.writer.stop();

    RecordingFile file;
    ASSERT_TRUE(file.openForReading(session.path).ok());
    ASSERT_EQ(file.countRecords(), 5);
    for (int64_t r = 2; r <= 5; ++r) {
        RecordingRecord record;
        ASSERT_TRUE(file.readRecord(r, record).ok());
        // The flag is the stamp's first character, '1' for a marked block and '0' otherwise.
        // Record 5 shows that the mark was used up by record 4.
        EXPECT_EQ(record.field(kStampField)[0], r == 4 ? '1' : '0') << "record " << r;
    }
}

// A block comes out whole when the sample after its 512th goes in, that
// sample beginning the next block; nothing comes out before.
TEST(Recorder, TheAssemblerHandsOnABlockWhenTheNextOneBegins) {
    BlockAssembler blocks;
    std::vector<int64_t> completedAt;
    for (int64_t k = 1; k <= 3 * 512 + 1; ++k) {
        const RecordingRecord* block = blocks.add(FrameAt(k));
        if (block == nullptr)
            continue;
        completedAt.push_back(k);
        // Integer division: k = 513 gives 1 + 1 = 2, k = 1025 gives 3 and k = 1537 gives 4.
        const int64_t record = 1 + k / 512;  // the record it becomes
        for (int channel = 1; channel <= 4; ++channel) {
            for (int j = 1; j <= 512; ++j) {
                // GetSample() takes the channel number itself, so the swapped order of the first
                // two fields does not show here.
                ASSERT_EQ(GetSample(*block, channel, j), Expected(record, channel, j))
                    << "channel " << channel << " sample " << j;
            }
        }
        // The assembler leaves the stamp blank; the time and the mark are added when the writer
        // stores the block.
        EXPECT_EQ(FieldText(*block, kStampField), std::string(513, ' '));
        // The sample that released the block is already counted in the next one, although the
        // released block can still be read.
        EXPECT_EQ(blocks.position(), 1);
    }
    EXPECT_EQ(completedAt, (std::vector<int64_t>{513, 1025, 1537}));
}

TEST(Recorder, WavFilesReceiveEachChannelAndStayPlayableWhileRecording) {
    RecorderSession session;
    ChannelWavFiles wav;
    // The WAV names are derived from the recording's path, without its extension.
    ASSERT_TRUE(wav.create(session.path, ReplacePolicy::KeepExisting).ok());
    session.feed(513, &wav);
    // After one block, before the end, the sizes already match the content.
    std::vector<uint8_t> partial = ReadBytes(wav.path(1));
    ASSERT_EQ(partial.size(), 44u + 512);
    // A WAV header takes 44 bytes. The size at offset 4 leaves out the first 8 bytes of the file,
    // hence 36 plus the data; the one at offset 40 counts the data alone.
    EXPECT_EQ(LittleEndian32At(partial, 4), 36u + 512);
    EXPECT_EQ(LittleEndian32At(partial, 40), 512u);

    // Frame 1025 completes the second block. Frames 1026 to 1300 stay in the unfinished third one
    // and reach neither the recording nor the WAV files.
    session.feed(1300, &wav);
    session.writer.stop();
    ASSERT_TRUE(wav.finish().ok());

    const std::vector<uint8_t> recording = ReadBytes(session.path);
    ASSERT_EQ(recording.size(), 3u * 4104);
    const char* suffix[] = {"_Increspatura_ch1.wav", "_Marea_ch2.wav", "_Increspatura_ch3.wav",
                            "_Marea_ch4.wav"};
    for (int channel = 1; channel <= 4; ++channel) {
        const std::string name = session.folder.file("prova_13-12-2005@0") + suffix[channel - 1];
        EXPECT_EQ(wav.path(channel), name);
        const std::vector<uint8_t> bytes = ReadBytes(name);
        ASSERT_EQ(bytes.size(), 44u + 1024) << name;
        EXPECT_EQ(LittleEndian32At(bytes, 4), 1060u);
        EXPECT_EQ(LittleEndian32At(bytes, 40), 1024u);
        for (int64_t record = 2; record <= 3; ++record) {
            for (int j = 1; j <= 512; ++j) {
                // Samples follow each other across blocks with no closing byte between them.
                // Record 3, sample 1 lies at 44 + 512 = 556.
                const size_t at = 44 + static_cast<size_t>((record - 2) * 512 + j - 1);
                ASSERT_EQ(bytes[at], Expected(record, channel, j)) << name << " at " << at;
            }
        }
    }
    SoxInfo info = ReadWithSoxi(wav.path(1));
    EXPECT_EQ(info.channels, 1);
    // The WAV rate is not the recording rate. Sample 513 arrives 5.13 s after the start, so the
    // recorder takes 100 samples a second, and the file plays 80 times faster.
    EXPECT_EQ(info.rate, 8000);
    EXPECT_EQ(info.samples, 1024);
    EXPECT_EQ(info.bits, 8);
    EXPECT_EQ(info.encoding, "Unsigned Integer PCM");
}

TEST(Recorder, WriteFailuresAreReportedAndTheNextBlockTakesTheSameNumber) {
    {
        // The disk is full before the header is in: no file is left behind,
        // so the name stays free.
        TempFolder folder;
        RecordingWriter writer;
        Status status;
        {
            // The header needs 4104 bytes, so it cannot fit. The inner braces end the limit before
            // anything is checked.
            FileSizeLimit limit(1000);
            status = writer.start(folder.file("piena.txt"), ReplacePolicy::KeepExisting, "",
                                  RecordingSettings{}, kSessionStart);
        }
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.systemError(), EFBIG);
        EXPECT_NE(status.message().find("piena.txt"), std::string::npos) << status.message();
        EXPECT_FALSE(writer.isRecording());
        EXPECT_TRUE(folder.names().empty());
    }

    RecorderSession session;
    session.feed(600);
    {
        // The disk fills up while the third record is due.
        FileSizeLimit limit(2 * 4104);
        for (int64_t k = session.frame + 1; k <= 1025; ++k) {
            if (k == 1000)
                session.marked = true;  // during the second block
            // Calls take() directly because feed() expects each frame to succeed, and here frame
            // 1025 has to fail.
            RecorderSession::Taken taken = session.take(k, nullptr);
            if (k == 1025) {
                ASSERT_FALSE(taken.status.ok());
                EXPECT_EQ(taken.status.systemError(), EFBIG);
                EXPECT_NE(taken.status.message().find(session.path), std::string::npos);
                EXPECT_EQ(taken.record, 0);
            }
        }
        // Frame 1025 was taken in as the first sample of the third block although the write
        // failed. Feeding goes on at 1026; handing 1025 in again would shift the samples after it.
        session.frame = 1025;
    }
    EXPECT_EQ(session.writer.recordCounter(), 2);
    EXPECT_TRUE(session.marked) << "the mark waits for a record that is written";
    EXPECT_EQ(session.feed(1537), (std::vector<int64_t>{3}));
    session.writer.stop();

    RecordingFile file;
    ASSERT_TRUE(file.openForReading(session.path).ok());
    ASSERT_EQ(file.countRecords(), 3);
    RecordingRecord record;
    ASSERT_TRUE(file.readRecord(3, record).ok());
    EXPECT_EQ(record.field(kStampField)[0], '1');
    // Record 3 in the file holds frames 1025 to 1536, which Expected() knows as record 4. Frames
    // 513 to 1024 are lost, but the numbering has no gap.
    EXPECT_EQ(GetSample(record, 1, 1), Expected(4, 1, 1)) << "the block after the lost one";
}

TEST(Recorder, ADiskThatFillsLeavesWholeRecordsAndWavFilesThatAgree) {
    struct Case {
        const char* what;
        int64_t limit;  // bytes a file may grow to while the third record is due
    };
    // In the first case 1000 bytes of the record fit, and so would a whole WAV file of 44 + 1024
    // bytes. In the second a WAV file has room for 100 of the block's 512 samples.
    const Case cases[] = {
        {"the record goes in part", 2 * 4104 + 1000},
        {"a WAV file takes only part of the block", 44 + 512 + 100},
    };
    for (const Case& c : cases) {
        RecorderSession session;
        ChannelWavFiles wav;
        ASSERT_TRUE(wav.create(session.path, ReplacePolicy::KeepExisting).ok());
        session.feed(600, &wav);
        {
            FileSizeLimit limit(c.limit);
            for (int64_t k = session.frame + 1; k <= 1025; ++k) {
                EXPECT_EQ(session.take(k, &wav).status.ok(), k != 1025)
                    << c.what << ", frame " << k;
            }
            session.frame = 1025;
        }
        EXPECT_EQ(session.writer.recordCounter(), 2) << c.what;
        // Back to header plus one block: a part of a record would put the file out of step with
        // its record size.
        EXPECT_EQ(ReadBytes(session.path).size(), 2u * 4104) << c.what;
        for (int channel = 1; channel <= 4; ++channel) {
            const std::vector<uint8_t> bytes = ReadBytes(wav.path(channel));
            // A failure in one file holds back the block in all of them. Even where a WAV file had
            // room for its 512 samples, it ends at 556 bytes, so the five files describe the same
            // stretch of time.
            ASSERT_EQ(bytes.size(), 44u + 512) << c.what << ", channel " << channel;
            EXPECT_EQ(LittleEndian32At(bytes, 4), 36u + 512);
            EXPECT_EQ(LittleEndian32At(bytes, 40), 512u);
        }
        // With room again the next block goes on from there, in every file.
        EXPECT_EQ(session.feed(1537, &wav), (std::vector<int64_t>{3})) << c.what;
        session.writer.stop();
        ASSERT_TRUE(wav.finish().ok());
        EXPECT_EQ(ReadBytes(session.path).size(), 3u * 4104);
        for (int channel = 1; channel <= 4; ++channel) {
            const std::vector<uint8_t> bytes = ReadBytes(wav.path(channel));
            ASSERT_EQ(bytes.size(), 44u + 1024) << c.what << ", channel " << channel;
            // Offset 556 is the first sample after the surviving block and holds frame 1025, as
            // the recording does.
            EXPECT_EQ(bytes[44 + 512], Expected(4, channel, 1)) << "the block after the lost one";
        }
        EXPECT_EQ(ReadWithSoxi(wav.path(2)).samples, 1024) << c.what;
    }
}

TEST(Recorder, WavFilesThatCannotBeCreatedAreReported) {
    TempFolder folder;
    ChannelWavFiles wav;
    Status status = wav.create(folder.file("manca/prova.txt"), ReplacePolicy::KeepExisting);
    ASSERT_FALSE(status.ok());
    // The folder does not exist, so the first channel's file already fails, and the message names
    // that WAV file rather than the recording.
    EXPECT_EQ(status.message(), "Impossibile creare il file " +
                                    folder.file("manca/prova_Increspatura_ch1.wav") +
                                    ": il file o la cartella non esiste");
    EXPECT_FALSE(wav.isOpen());
}

}  // namespace
}  // namespace virelo::testing
