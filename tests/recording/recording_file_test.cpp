// Direct access to the records of a recording file.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "recording/recording_file.h"
#include "tests/recording/recording_test_support.h"

namespace virelo::testing {
namespace {

// Checks that a recording file is addressed as numbered records of 4104 bytes, counted from 1.
// Records filled with a single byte value are written through RecordingFile and then compared with
// the raw bytes or read back through a second object, so a wrong offset shows up as a wrong
// letter. The other tests cover what creation refuses, offsets past 32 bits, error texts, and the
// file size after a write that ran out of room.
RecordingRecord Filled(uint8_t value) {
    RecordingRecord record;
    record.bytes.fill(value);
    return record;
}

TEST(RecordingFile, CountsWholeRecordsOnly) {
    TempFolder folder;
    const std::string path = folder.file("r.txt");
    const int64_t sizes[] = {0, 4103, 4104, 4105, 3 * 4104 - 1, 3 * 4104, 3 * 4104 + 7};
    // The count is the size divided by 4104, rounded down. An empty file opens and counts 0; 3 *
    // 4104 - 1 bytes count as 2, and 7 bytes past the third record do not add one.
    const int64_t counts[] = {0, 0, 1, 1, 2, 3, 3};
    for (size_t i = 0; i < std::size(sizes); ++i) {
        WriteBytes(path, std::vector<uint8_t>(static_cast<size_t>(sizes[i]), 'x'));
        RecordingFile file;
        ASSERT_TRUE(file.openForReading(path).ok());
        EXPECT_EQ(file.countRecords(), counts[i]) << "size " << sizes[i];
    }
}

TEST(RecordingFile, WritesAndReadsRecordsByNumber) {
    TempFolder folder;
    const std::string path = folder.file("r.txt");
    RecordingFile writer;
    ASSERT_TRUE(writer.create(path).ok());
    // Written out of order on purpose: each record goes to (number - 1) * 4104, so record 3 lands
    // at 8208 while the space before it is still a gap. An implementation that appends would pass
    // the count but not the byte checks.
    ASSERT_TRUE(writer.writeRecord(3, Filled('c')).ok());
    ASSERT_TRUE(writer.writeRecord(1, Filled('a')).ok());
    ASSERT_TRUE(writer.writeRecord(2, Filled('b')).ok());
    EXPECT_EQ(writer.countRecords(), 3);

    const std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 3u * 4104);
    EXPECT_EQ(bytes[0], 'a');
    EXPECT_EQ(bytes[4103], 'a');
    EXPECT_EQ(bytes[4104], 'b');
    EXPECT_EQ(bytes[2 * 4104], 'c');

    RecordingFile reader;
    ASSERT_TRUE(reader.openForReading(path).ok());
    RecordingRecord record;
    ASSERT_TRUE(reader.readRecord(2, record).ok());
    EXPECT_EQ(record.bytes, Filled('b').bytes);
    // The numbers just outside the valid range of 1 to 3. Record 0 must be refused as well, since
    // its offset would be negative.
    for (int64_t missing : {0, 4}) {
        Status status = reader.readRecord(missing, record);
        EXPECT_FALSE(status.ok()) << "record " << missing;
        EXPECT_NE(status.message().find("non contiene il record " + std::to_string(missing)),
                  std::string::npos)
            << status.message();
    }
}

TEST(RecordingFile, CreateNeverTakesATakenName) {
    TempFolder folder;
    const std::string victim = folder.file("altro.txt");
    WriteBytes(victim, std::vector<uint8_t>(5 * 4104, 'o'));
    std::filesystem::create_symlink(victim, folder.file("link.txt"));
    // This link points to a file that does not exist. A check that follows links would take the
    // name for free, and creating through it would make the target.
    std::filesystem::create_symlink(folder.file("nessuno.txt"), folder.file("pendente.txt"));
    for (const char* name : {"altro.txt", "link.txt", "pendente.txt"}) {
        RecordingFile file;
        Status status = file.create(folder.file(name));
        ASSERT_FALSE(status.ok()) << name;
        EXPECT_EQ(status.systemError(), EEXIST) << name;
        EXPECT_FALSE(file.isOpen());
    }
    // The contents are compared and not just the size, since an open that truncates or writes
    // through the link would damage another recording.
    EXPECT_EQ(ReadBytes(victim), std::vector<uint8_t>(5 * 4104, 'o'));
    EXPECT_FALSE(std::filesystem::exists(folder.file("nessuno.txt")))
        << "a dangling link is no free name";
}

TEST(RecordingFile, RecordsBeyondFourGibibytesUseWholeOffsets) {
    TempFolder folder;
    const std::string path = folder.file("big.txt");
    // The first record that starts past 2^32 bytes; the file is sparse.
    const int64_t far = (int64_t{1} << 32) / 4104 + 2;
    RecordingFile file;
    ASSERT_TRUE(file.create(path).ok());
    ASSERT_TRUE(file.writeRecord(far, Filled('z')).ok());
    // With the offset cut to 32 bits the far record would lie at byte 32 and run into record 2.
    // Writing record 2 afterwards would then spoil its end, and the count would be 2.
    ASSERT_TRUE(file.writeRecord(2, Filled('y')).ok());
    EXPECT_EQ(file.countRecords(), far);

    RecordingRecord record;
    ASSERT_TRUE(file.readRecord(far, record).ok());
    EXPECT_EQ(record.bytes, Filled('z').bytes);
    ASSERT_TRUE(file.readRecord(2, record).ok());
    EXPECT_EQ(record.bytes, Filled('y').bytes);
}

TEST(RecordingFile, ReportsWhatFailsInItalian) {
    TempFolder folder;
    RecordingFile file;
    Status status = file.openForReading(folder.file("manca.txt"));
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message(), "Impossibile aprire il file " + folder.file("manca.txt") +
                                    ": il file o la cartella non esiste");

    // Here the folder is missing too. create() makes the file but not the folders above it.
    status = file.create(folder.file("cartella/manca.txt"));
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.systemError(), ENOENT);

    // The device exists, so it is refused for its name before any byte is written.
    status = file.create("/dev/full");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message(), "Impossibile creare il file /dev/full: il file esiste già");
}

TEST(RecordingFile, AWriteThatFillsTheDiskLeavesNoPartOfItsRecord) {
    TempFolder folder;
    const std::string path = folder.file("r.txt");
    RecordingFile file;
    ASSERT_TRUE(file.create(path).ok());
    ASSERT_TRUE(file.writeRecord(1, Filled('a')).ok());
    Status status;
    {
        // The limit is 5104 bytes: 4104 are in use, and 1000 of the second record's bytes still go
        // in before the write fails.
        FileSizeLimit limit(4104 + 1000);  // the second record fits only in part
        status = file.writeRecord(2, Filled('b'));
    }
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message(), "Errore di scrittura nel file " + path + ": file troppo grande");
    // The 1000 bytes are gone again, so the file ends on a record boundary.
    EXPECT_EQ(ReadBytes(path).size(), 4104u);
    // The same object can still be used after the failure, and the number that failed is free for
    // the next try.
    ASSERT_TRUE(file.writeRecord(2, Filled('c')).ok());
    EXPECT_EQ(ReadBytes(path).size(), 2u * 4104);
}

}  // namespace
}  // namespace virelo::testing
