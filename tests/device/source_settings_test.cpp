// How the server's source is named and chosen.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "device/server/source_text.h"
#include "tests/device/device_test_support.h"

namespace virelo::testing {
namespace {

using vx310::ParseSourceSpec;
using Kind = vx310::SourceSpec::Kind;

TEST(SourceText, NamesEachSourceAndRejectsBadTexts) {
    // In a row that is not valid only text and valid count, since the loop goes on to the next row
    // before it compares the other fields.
    struct Case {
        const char* text;
        bool valid;
        Kind kind;
        uint64_t seed;
        const char* path;
        int baud;
        bool events = false;
    };
    // Fields that a text does not set are expected at their defaults, seed 1 and baud 9600, even
    // for a kind that has no use for them.
    const Case cases[] = {
        {"sim", true, Kind::Simulated, 1, "", 9600},
        {" sim:42 ", true, Kind::Simulated, 42, "", 9600},
        {"sim:7:events", true, Kind::Simulated, 7, "", 9600, true},
        {"sim::events", false, Kind::Simulated, 0, "", 0},
        {"sim:7:eventi", false, Kind::Simulated, 0, "", 0},
        {"serial:/dev/ttyACM0", true, Kind::Serial, 1, "/dev/ttyACM0", 9600},
        {"serial:/dev/ttyUSB1@115200", true, Kind::Serial, 1, "/dev/ttyUSB1", 115200},
        {"replay:/data/prova.txt", true, Kind::Replay, 1, "/data/prova.txt", 9600},
        {"sim:", false, Kind::Simulated, 0, "", 0},
        {"sim:abc", false, Kind::Simulated, 0, "", 0},
        {"serial:", false, Kind::Simulated, 0, "", 0},
        {"serial:/dev/x@fast", false, Kind::Simulated, 0, "", 0},
        {"serial:/dev/x@0", false, Kind::Simulated, 0, "", 0},
        {"replay:", false, Kind::Simulated, 0, "", 0},
        {"noise", false, Kind::Simulated, 0, "", 0},
        {"", false, Kind::Simulated, 0, "", 0},
    };
    for (const Case& c : cases) {
        auto spec = ParseSourceSpec(c.text);
        // Must be an ASSERT: a text accepted or refused against the table ends the test before the
        // fields are compared.
        ASSERT_EQ(spec.has_value(), c.valid) << c.text;
        if (!spec)
            continue;
        EXPECT_EQ(spec->kind, c.kind) << c.text;
        EXPECT_EQ(spec->seed, c.seed) << c.text;
        EXPECT_EQ(spec->path, c.path) << c.text;
        EXPECT_EQ(spec->baud, c.baud) << c.text;
        EXPECT_EQ(spec->events, c.events) << c.text;
    }
}

TEST(SourceText, TheVariableWinsOverTheFileAndTheFileOverTheDefault) {
    // The pid in the name keeps test processes that run at the same time out of each other's
    // folder.
    auto folder =
        std::filesystem::temp_directory_path() / ("vx310-conf-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // A value inherited from the shell would win over the file and hide what the next checks look
    // at.
    unsetenv(vx310::kSourceVariable);
    EXPECT_EQ(vx310::ChooseSourceText(folder.string()), "sim");

    // The temporary stream is closed at the end of the statement, so the text is on file before
    // ChooseSourceText reads it.
    std::ofstream(folder / vx310::kConfigFile)
        << "# recorder on the bench\n\nsource = serial:/dev/ttyACM0@115200\n";
    EXPECT_EQ(vx310::ChooseSourceText(folder.string()), "serial:/dev/ttyACM0@115200");
    // Opening the stream again empties the file, so the serial line is gone. This form has no
    // "source =" and carries a comment after the text, which must be cut off with the spaces
    // before it.
    std::ofstream(folder / vx310::kConfigFile) << "sim:7  # a fixed seed\n";
    EXPECT_EQ(vx310::ChooseSourceText(folder.string()), "sim:7");
    {
        // The file still says sim:7, so getting sim:3 shows that the variable wins. It is set for
        // this block only.
        ScopedEnv variable(vx310::kSourceVariable, "sim:3");
        EXPECT_EQ(vx310::ChooseSourceText(folder.string()), "sim:3");
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace virelo::testing
