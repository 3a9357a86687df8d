/*
 * Pins down the text file that keeps two trace colours: the layout of a line, the exact bytes a
 * write leaves, and what a read makes of odd or missing content. The ripple colour stands on the
 * first line and the tide on the second, and a colour without a usable number keeps its default.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/colour_file.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A space, the number, then padding up to 14 characters: 255 gets ten spaces and 16777215 five, so
// the label starts at index 14.
TEST(ColourFile, LinesPutTheLabelAtColumnFifteen) {
    EXPECT_EQ(ColourFileLine(65535, "colore increspatura"), " 65535        colore increspatura");
    EXPECT_EQ(ColourFileLine(255, "colore increspatura"), " 255          colore increspatura");
    EXPECT_EQ(ColourFileLine(16777215, "colore marea"), " 16777215     colore marea");
    EXPECT_EQ(ColourFileLine(0, "colore marea").find("colore"), 14u);
}

TEST(ColourFile, WrittenWithCrLfAndReadBack) {
    testing::TempFolder folder;
    Status written = WriteColourFile(folder.path(), {255, 16777215});
    ASSERT_TRUE(written.ok()) << written.message();
    std::string path = folder.path() + "/Virelo_conf.txt";
    EXPECT_EQ(ReadAll(path), " 255          colore increspatura\r\n 16777215     colore marea\r\n");
    TraceColours back = ReadColourFile(folder.path());
    EXPECT_EQ(back.ripple, 255u);
    EXPECT_EQ(back.tide, 16777215u);
}

TEST(ColourFile, WhatCannotBeReadKeepsTheDefaults) {
    struct Case {
        const char* content;
        uint32_t ripple, tide;
    };
    // The bare 128 is taken as the tide because it is on the second line. In the last case
    // 99999999999 does not fit 32 bits and -5 is negative.
    const Case cases[] = {
        {"   4210752,colore increspatura\n   128\n", 4210752, 128},
        {" 255 colore increspatura\r\n", 255, TraceColours::kDefaultTide},
        {"colore\r\n 42 marea\r\n", TraceColours::kDefaultRipple, 42},
        {"", TraceColours::kDefaultRipple, TraceColours::kDefaultTide},
        {" 99999999999 x\r\n -5 y\r\n", TraceColours::kDefaultRipple, TraceColours::kDefaultTide},
    };
    for (const Case& c : cases) {
        testing::TempFolder folder;
        // The temporary stream closes at the end of this statement, so the content is written
        // before the read.
        std::ofstream(folder.path() + "/Virelo_conf.txt", std::ios::binary) << c.content;
        TraceColours read = ReadColourFile(folder.path());
        EXPECT_EQ(read.ripple, c.ripple) << c.content;
        EXPECT_EQ(read.tide, c.tide) << c.content;
    }
    testing::TempFolder empty;
    TraceColours none = ReadColourFile(empty.path());
    EXPECT_EQ(none.ripple, TraceColours::kDefaultRipple);
    EXPECT_EQ(none.tide, TraceColours::kDefaultTide);
}

}  // namespace
}  // namespace virelo
