// The samples a recording's listing shows, and the table made of them.

#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <fstream>

#include "playback/listing_model.h"
#include "playback/recording_listing.h"
#include "recording/recording_file.h"
#include "recording/recording_header.h"
#include "tests/playback/recording_fixture.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

using testing::DefaultFixtureByte;
using testing::WriteRecordingFixture;

// Every byte of a data record tells where it is: the ripple channel j + 2,
// the tide channel j + 100 (modulo 256), for positions past 100 a byte no
// listed position holds.
uint8_t Telling(int record, int channel, int j) {
    // In the three-record test the listed bytes reach at most 4 * 3 + 100 = 112 for the ripple and
    // 4 * 5 + 100 + 100 = 220 for the tide, so a 250 in a row can only come from a position past
    // 100.
    if (j > kListedSamplesPerRecord)
        return 250;
    // The factors 3 and 5 differ on purpose of the check: one byte alone can repeat, as record 2
    // at position 4 and record 3 at position 1 both give ripple 10, but their tides are 114 and
    // 116. The two bytes together fix the record and the position.
    switch (channel) {
        case 1:
            return static_cast<uint8_t>(record * 3 + j);
        case 2:
            return static_cast<uint8_t>(record * 5 + j + 100);
        default:
            return 7;
    }
}

// Each test gets its own folder, so the same file name in two tests never meets. file() gives the
// full path, which is also what the header text and the error messages are compared with.
class RecordingListingTest : public ::testing::Test {
  protected:
    std::string file(const std::string& name) { return folder_.path() + "/" + name; }
    testing::TempFolder folder_;
};

TEST_F(RecordingListingTest, AHeaderOnlyFileGivesItsHeaderTextAndNoRows) {
    // Zero data records leaves record 1 alone in the file, which is the header.
    WriteRecordingFixture(file("vuoto.txt"), 0, DefaultFixtureByte);
    Result<RecordingListing> listing = RecordingListing::Read(file("vuoto.txt"));
    ASSERT_TRUE(listing.ok()) << listing.message();
    EXPECT_EQ(listing.value().rowCount(), 0);
    EXPECT_EQ(listing.value().dataRecords(), 0);

    // The header is read a second time through RecordingFile, so the expected text is built from
    // the stored record and not from the listing under test.
    RecordingFile recording;
    ASSERT_TRUE(recording.openForReading(file("vuoto.txt")).ok());
    RecordingRecord header;
    ASSERT_TRUE(recording.readRecord(1, header).ok());
    // Both fields as stored, 513 characters each, padding included.
    const std::string expected = "Nome del File: " + file("vuoto.txt") + "\r\n" +
                                 FieldText(header, 1) + "\r\n" + FieldText(header, 2) + "\r\n";
    EXPECT_EQ(listing.value().headerText(), expected);
    EXPECT_EQ(FieldText(header, 1).size(), 513u);
    // rfind with start 0 can match only at the beginning, so this says that the field starts with
    // "fixture"; the rest of the 513 characters is padding.
    EXPECT_EQ(FieldText(header, 1).rfind("fixture", 0), 0u);
}

TEST_F(RecordingListingTest, HeaderFieldsInWindows1252ReadAsTheirCharacters) {
    RecordingFile recording;
    ASSERT_TRUE(recording.create(file("accenti.txt")).ok());
    ASSERT_TRUE(
        recording.writeRecord(1, BuildHeaderRecord("perché più", "05/03/2007 10:00:00:100:0:20"))
            .ok());
    // The file is closed before the listing opens it by its path, so the read does not depend on a
    // handle still open for writing.
    recording.close();
    Result<RecordingListing> listing = RecordingListing::Read(file("accenti.txt"));
    ASSERT_TRUE(listing.ok()) << listing.message();
    // The leading line break ties the match to the start of a field, and the three blanks after
    // the text to its padding.
    EXPECT_NE(listing.value().headerText().find("\r\nperché più   "), std::string::npos);

    // A header that is not a recording's is refused.
    ASSERT_TRUE(recording.create(file("altro.txt")).ok());
    // The first field is the same as in the accepted file above, so it is the second field, "x"
    // instead of a date with settings, that gets the file refused.
    ASSERT_TRUE(recording.writeRecord(1, BuildHeaderRecord("perché più", "x")).ok());
    recording.close();
    Result<RecordingListing> refused = RecordingListing::Read(file("altro.txt"));
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.message().find("non è una registrazione"), std::string::npos);
}

// Three data records: rows 1 to 300, rows 1 to 100 from record 2, row 101 the
// first sample of record 3; the ripple byte of field 2 and the tide byte of
// field 1 of the same instant in one row; positions past 100 never listed.
TEST_F(RecordingListingTest, ListsTheFirstHundredSamplesOfEachRecordNumberedOnAcrossRecords) {
    WriteRecordingFixture(file("tre.txt"), 3, Telling);
    // A part of a fourth record is not a record.
    std::ofstream(file("tre.txt"), std::ios::app) << std::string(1000, 'Z');
    Result<RecordingListing> read = RecordingListing::Read(file("tre.txt"));
    ASSERT_TRUE(read.ok()) << read.message();
    const RecordingListing& listing = read.value();
    // Three records of 100 listed samples make 300 rows. The 1000 appended bytes must add neither
    // a row nor a data record.
    ASSERT_EQ(listing.rowCount(), 300);
    EXPECT_EQ(listing.dataRecords(), 3);

    for (int64_t i = 0; i < listing.rowCount(); ++i) {
        // Data starts at record 2, after the header, and positions count from 1. Index 99 is
        // therefore record 2, position 100, and index 100 is record 3, position 1.
        const int record = static_cast<int>(i / 100) + 2;
        const int j = static_cast<int>(i % 100) + 1;
        const ListingRow row = listing.row(i);
        // ASSERT ends the test at the first wrong row; a shift by one would otherwise report
        // hundreds of failures.
        ASSERT_EQ(row.number, i + 1);
        ASSERT_EQ(row.ripple, Telling(record, 1, j)) << "row " << i + 1;
        ASSERT_EQ(row.tide, Telling(record, 2, j)) << "row " << i + 1;
    }
    // Checks one row across the record boundary without the index arithmetic of the loop: ripple
    // 10 and tide 116.
    EXPECT_EQ(listing.row(100).ripple, 3 * 3 + 1);  // row 101: record 3, sample 1
    EXPECT_EQ(listing.row(100).tide, 3 * 5 + 1 + 100);
}

TEST_F(RecordingListingTest, StoredBytesAreListedAsTheyAreWithoutReplacement) {
    // Bytes the recorder never writes are listed as stored, not normalised.
    const uint8_t stored[] = {0, 255, 9, 10, 26, 128, 1, 254};
    // Channels 1 and 2 get the same eight bytes at positions 1 to 8, and j counts from 1. Among
    // them 0 and 255 are the values that normalising would turn into 1 and 254.
    WriteRecordingFixture(file("grezzi.txt"), 1, [&](int, int channel, int j) -> uint8_t {
        return j <= 8 ? stored[j - 1] : static_cast<uint8_t>(channel);
    });
    Result<RecordingListing> listing = RecordingListing::Read(file("grezzi.txt"));
    ASSERT_TRUE(listing.ok()) << listing.message();
    for (int j = 1; j <= 8; ++j) {
        EXPECT_EQ(listing.value().row(j - 1).ripple, stored[j - 1]);
        EXPECT_EQ(listing.value().row(j - 1).tide, stored[j - 1]);
    }
}

TEST_F(RecordingListingTest, AFileThatCannotBeReadGivesAMessageNamingIt) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    std::ofstream(file("corto.txt")) << "meno di un record";
    // Opening the stream is enough to create the file, which stays empty.
    std::ofstream(file("zero.txt"));
    // A folder with a recording's extension: the path exists but holds no bytes to read.
    ASSERT_TRUE(QDir(QString::fromStdString(folder_.path())).mkdir("cartella.txt"));
    struct Case {
        std::string path;
        std::string says;
    };
    for (const Case& c :
         {Case{file("manca.txt"), "non esiste"}, Case{file("corto.txt"), "non è una registrazione"},
          Case{file("zero.txt"), "non è una registrazione"},
          Case{file("cartella.txt"), "cartella"}}) {
        Result<RecordingListing> listing = RecordingListing::Read(c.path);
        ASSERT_FALSE(listing.ok()) << c.path;
        EXPECT_NE(listing.message().find(c.path), std::string::npos) << listing.message();
        EXPECT_NE(listing.message().find(c.says), std::string::npos) << listing.message();
    }
}

// The columns of the table and the text of each cell.
TEST(ListingModelTest, ColumnsInOrderAndCellTexts) {
    // No listing has been set, so the model has to give its columns and titles with zero rows.
    ListingModel model;
    ASSERT_EQ(model.columnCount(), 6);
    QStringList titles;
    for (int c = 0; c < model.columnCount(); ++c)
        titles << model.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Numero", "Valore Increspatura", "Volt Increspatura",
                                   "Valore Marea", "Volt Marea", "Tempo"}));
    EXPECT_EQ(model.rowCount(), 0);

    struct Case {
        ListingRow row;
        QStringList cells;
    };
    // Volts are value * 6 / 256, with 6 the last argument of cellText: 128 gives 3, 1 gives
    // 0.0234375 and 255 gives 5.9765625. Dividing by 256 is exact in binary, so the texts can be
    // compared to the last digit. The number carries no group separators, and the sixth cell is
    // empty.
    const Case cases[] = {
        {{1, 128, 1}, {"1", "128", "3", "1", "0.0234375", ""}},
        {{70300, 254, 2}, {"70300", "254", "5.953125", "2", "0.046875", ""}},
        {{703000, 0, 255}, {"703000", "0", "0", "255", "5.9765625", ""}},
    };
    for (const Case& c : cases) {
        QStringList cells;
        for (int column = 0; column < 6; ++column)
            cells << ListingModel::cellText(c.row, column, 6);
        EXPECT_EQ(cells, c.cells);
    }
}

TEST(ListingModelTest, NumbersAreWrittenInTheUsersLocale) {
    // A default QLocale is a copy of the current default, kept here because setDefault acts on the
    // whole process and would reach the tests that follow.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    const ListingRow row{12345, 1, 128};
    const QString volts = ListingModel::cellText(row, ListingModel::kRippleVolts, 6);
    const QString number = ListingModel::cellText(row, ListingModel::kNumber, 6);
    const QString tide = ListingModel::cellText(row, ListingModel::kTideVolts, 6);
    // The texts above have to be made before this line, while the Italian locale is still in
    // force.
    QLocale::setDefault(previous);
    EXPECT_EQ(volts, "0,0234375");
    // The decimal comma follows the locale, but the number gets no thousands point: 12345, not
    // 12.345.
    EXPECT_EQ(number, "12345");
    EXPECT_EQ(tide, "3");
}

// Deriving reuses the folder and file() and gives the model's tests a suite name of their own.
class ListingModelFileTest : public RecordingListingTest {};

TEST_F(ListingModelFileTest, RowsComeFromTheListingAndAreReplacedOrCleared) {
    WriteRecordingFixture(file("due.txt"), 2, DefaultFixtureByte);
    Result<RecordingListing> read = RecordingListing::Read(file("due.txt"));
    ASSERT_TRUE(read.ok()) << read.message();
    ListingModel model(6);
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    // The listing is moved out of the result, so read must not be used for its rows after this.
    model.setListing(std::make_shared<const RecordingListing>(std::move(read.value())));
    ASSERT_EQ(model.rowCount(), 200);
    auto cell = [&](int row, int column) { return model.index(row, column).data().toString(); };
    // Row 150: record 3, sample 50 (channel 1 holds the record number, channel
    // 2 the position + 1).
    EXPECT_EQ(cell(149, 0), "150");
    // Ripple 3 gives 3 * 6 / 256 = 0.0703125 volts, and tide 51 gives 51 * 6 / 256 = 1.1953125.
    EXPECT_EQ(cell(149, 1), "3");
    EXPECT_EQ(cell(149, 2), "0.0703125");
    EXPECT_EQ(cell(149, 3), "51");
    EXPECT_EQ(cell(149, 4), "1.1953125");
    EXPECT_EQ(cell(149, 5), "");
    // Rows count from 0, so 199 is the last of the 200.
    EXPECT_FALSE(model.index(200, 0).isValid());

    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    // One reset from setListing and one from clear, so a view attached to the model is told of
    // both changes.
    EXPECT_EQ(resets, 2);
}

}  // namespace
}  // namespace virelo
