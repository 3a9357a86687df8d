// Files the program writes are made, never clobbered or followed; files it
// reads are regular files, never waited on.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "recording/channel_wav_files.h"
#include "recording/output_file.h"
#include "recording/recording_file.h"
#include "recording/recording_writer.h"
#include "tests/recording/recording_test_support.h"

namespace virelo::testing {
namespace {

namespace fs = std::filesystem;

const LocalDateTime kStart{2005, 12, 13, 14, 30, 15};
// Known content for files that must stay untouched. Tests compare the whole of it, so any
// overwriting or truncation shows.
const std::vector<uint8_t> kVictim = {'n', 'o', 'n', ' ', 't', 'o', 'c', 'c', 'a', 'r', 'e'};

// A folder with the names an attacker could plant where the program is
// about to write: a link to another file, a link to nowhere, a file of
// another recording.
struct PlantedNames {
    // The second link points to a name that does not exist. A check that follows links would call
    // that name free, and writing through it would create the missing file.
    PlantedNames() {
        WriteBytes(victim, kVictim);
        fs::create_symlink(victim, folder.file("link.txt"));
        fs::create_symlink(folder.file("nessuno.txt"), folder.file("pendente.txt"));
        WriteBytes(folder.file("esiste.txt"), kVictim);
    }
    // Must stay declared before victim, whose initialiser asks the folder for a path.
    TempFolder folder;
    const std::string victim = folder.file("vittima.dat");
};

// Returns how the start went. The writer is stopped in either case, so after a success the file
// holds the header record alone.
Status StartRecording(const std::string& path, ReplacePolicy policy) {
    RecordingWriter writer;
    Status status = writer.start(path, policy, "commento", RecordingSettings{}, kStart);
    writer.stop();
    return status;
}

TEST(OutputFiles, ANewFileNeverTakesATakenNameNorFollowsALink) {
    PlantedNames planted;
    // The link, the dangling link and the plain file must all be refused in the same way, with the
    // system's own error code kept beside the message.
    for (const char* name : {"link.txt", "pendente.txt", "esiste.txt"}) {
        Status status = StartRecording(planted.folder.file(name), ReplacePolicy::KeepExisting);
        ASSERT_FALSE(status.ok()) << name;
        EXPECT_EQ(status.systemError(), EEXIST) << name;
        EXPECT_EQ(status.message(),
                  "Il file " + planted.folder.file(name) + " esiste già: non è stato sostituito");
    }
    EXPECT_EQ(ReadBytes(planted.victim), kVictim);
    EXPECT_EQ(ReadBytes(planted.folder.file("esiste.txt")), kVictim);
    // exists() follows links, so this looks at the target and shows that nothing was created
    // through the dangling link.
    EXPECT_FALSE(fs::exists(planted.folder.file("nessuno.txt")));
    EXPECT_TRUE(fs::is_symlink(planted.folder.file("link.txt")));
    EXPECT_EQ(planted.folder.names(),
              (std::vector<std::string>{"esiste.txt", "link.txt", "pendente.txt", "vittima.dat"}))
        << "no temporary file stays behind";
}

TEST(OutputFiles, AConfirmedReplacementReplacesTheNameNotWhatALinkPointsTo) {
    PlantedNames planted;
    for (const char* name : {"link.txt", "pendente.txt", "esiste.txt"}) {
        const std::string path = planted.folder.file(name);
        Status status = StartRecording(path, ReplacePolicy::ReplaceExisting);
        ASSERT_TRUE(status.ok()) << name << ": " << status.message();
        // The name now belongs to a regular file. The link itself was replaced, and the checks
        // after the loop show that its target was left alone.
        EXPECT_FALSE(fs::is_symlink(path)) << name;
        // One header record: eight fields of 513 characters.
        EXPECT_EQ(ReadBytes(path).size(), 4104u) << name;
    }
    EXPECT_EQ(ReadBytes(planted.victim), kVictim);
    EXPECT_FALSE(fs::exists(planted.folder.file("nessuno.txt")));

    // Consent to replace covers files, not folders. The folder must survive, and the error must
    // say what stood in the way.
    fs::create_directory(planted.folder.file("cartella.txt"));
    Status status =
        StartRecording(planted.folder.file("cartella.txt"), ReplacePolicy::ReplaceExisting);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.systemError(), EISDIR);
    EXPECT_TRUE(fs::is_directory(planted.folder.file("cartella.txt")));
}

TEST(OutputFiles, WavFilesOfAnotherRecordingAreNeverWiped) {
    TempFolder folder;
    // An earlier recording "prova.txt" with its WAV files; a second one is
    // "prova.TXT": the same name less its last four characters.
    const auto names = ChannelWavFiles::NamesFor(folder.file("prova.txt")).value();
    for (const std::string& name : names)
        WriteBytes(name, kVictim);
    fs::remove(names[2]);  // one of the four is free: still none is made

    ChannelWavFiles wav;
    // Three taken names are enough to refuse all four. The missing one must not be created either,
    // or a half set would mix two recordings.
    Status status = wav.create(folder.file("prova.TXT"), ReplacePolicy::KeepExisting);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.systemError(), EEXIST);
    EXPECT_FALSE(wav.isOpen());
    for (size_t i : {0u, 1u, 3u})
        EXPECT_EQ(ReadBytes(names[i]), kVictim) << names[i];
    EXPECT_FALSE(fs::exists(names[2]));
    EXPECT_EQ(folder.names().size(), 3u) << "nothing made, nothing left behind";

    // Replacing, when the user agreed to replace the recording, takes all four.
    ASSERT_TRUE(wav.create(folder.file("prova.txt"), ReplacePolicy::ReplaceExisting).ok());
    // No samples were written, so each file ends up as a bare WAV header of 44 bytes.
    ASSERT_TRUE(wav.finish().ok());
    for (const std::string& name : names)
        EXPECT_EQ(ReadBytes(name).size(), 44u) << name;
}

TEST(OutputFiles, FilesPublishedTogetherTakeTheirNamesAllOrNone) {
    TempFolder folder;
    const std::string first = folder.file("primo.wav");
    const std::string second = folder.file("secondo.wav");
    WriteBytes(first, kVictim);
    // A folder cannot be replaced by a file, which makes the second name fail even under
    // ReplaceExisting.
    fs::create_directory(second);  // the second name cannot be taken

    OutputFile a, b;
    ASSERT_TRUE(a.create(first).ok());
    // Creating succeeds although a folder has this name, because the name is not taken until
    // publishing.
    ASSERT_TRUE(b.create(second).ok());
    ASSERT_TRUE(WriteAllAt(a.fd(), "nuovo", 5, 0, first).ok());
    OutputFile* const both[] = {&a, &b};
    // The folder under b's name makes the whole call fail. The first name must then hold its old
    // bytes, not "nuovo", and no temporary file may remain in the folder.
    Status status = OutputFile::PublishTogether(both, ReplacePolicy::ReplaceExisting);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(ReadBytes(first), kVictim) << "the first file's old content came back";
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"primo.wav", "secondo.wav"}));

    // Without the obstacle both go in, the old first file replaced.
    fs::remove(second);
    // Both objects are used again after the failure, so a failed publish must leave them ready for
    // another create().
    ASSERT_TRUE(a.create(first).ok());
    ASSERT_TRUE(b.create(second).ok());
    ASSERT_TRUE(WriteAllAt(a.fd(), "nuovo", 5, 0, first).ok());
    ASSERT_TRUE(OutputFile::PublishTogether(both, ReplacePolicy::ReplaceExisting).ok());
    EXPECT_EQ(ReadBytes(first), (std::vector<uint8_t>{'n', 'u', 'o', 'v', 'o'}));
    // Nothing was written to b, and an empty file is published like any other.
    EXPECT_EQ(ReadBytes(second).size(), 0u);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"primo.wav", "secondo.wav"}));
}

TEST(InputFiles, SpecialFilesAreRefusedAtOnceWithAMessage) {
    TempFolder folder;
    // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody
    // does here. The time is taken around the whole loop.
    const auto started = std::chrono::steady_clock::now();
    for (const SpecialFile& special : MakeSpecialFiles(folder)) {
        RecordingFile file;
        Status status = file.openForReading(special.path);
        ASSERT_FALSE(status.ok()) << special.what;
        EXPECT_FALSE(file.isOpen());
        EXPECT_NE(status.message().find("Impossibile aprire il file " + special.path + ": "),
                  std::string::npos)
            << status.message();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5))
        << "nothing waited for a writer";

    // The exact wording for each kind of path. One object is used for all three, so a refused open
    // must not hinder the next.
    RecordingFile file;
    EXPECT_EQ(file.openForReading(folder.file("tubo.txt")).message(),
              "Impossibile aprire il file " + folder.file("tubo.txt") +
                  ": il percorso indica una pipe o un socket, non un file");
    EXPECT_EQ(file.openForReading(folder.file("cartella.txt")).message(),
              "Impossibile aprire il file " + folder.file("cartella.txt") +
                  ": il percorso indica una cartella");
    EXPECT_EQ(
        file.openForReading("/dev/urandom").message(),
        "Impossibile aprire il file /dev/urandom: il percorso indica un dispositivo, non un file");
}

}  // namespace
}  // namespace virelo::testing
