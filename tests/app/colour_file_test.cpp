#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/colour_file.h"

namespace virelo {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(ColourFile, LinesPutTheLabelAtColumnFifteen) {
    EXPECT_EQ(ColourFileLine(65535, "colore increspatura"), " 65535        colore increspatura");
    EXPECT_EQ(ColourFileLine(255, "colore increspatura"), " 255          colore increspatura");
    EXPECT_EQ(ColourFileLine(16777215, "colore marea"), " 16777215     colore marea");
    EXPECT_EQ(ColourFileLine(0, "colore marea").find("colore"), 14u);
}

TEST(ColourFile, WrittenWithCrLfAndReadBack) {
    QTemporaryDir folder;
    Status written = WriteColourFile(folder.path().toStdString(), {255, 16777215});
    ASSERT_TRUE(written.ok()) << written.message();
    std::string path = folder.path().toStdString() + "/Virelo_conf.txt";
    EXPECT_EQ(ReadAll(path), " 255          colore increspatura\r\n 16777215     colore marea\r\n");
    TraceColours back = ReadColourFile(folder.path().toStdString());
    EXPECT_EQ(back.ripple, 255u);
    EXPECT_EQ(back.tide, 16777215u);
}

TEST(ColourFile, WhatCannotBeReadKeepsTheDefaults) {
    struct Case {
        const char* content;
        uint32_t ripple, tide;
    };
    const Case cases[] = {
        {"   4210752,colore increspatura\n   128\n", 4210752, 128},
        {" 255 colore increspatura\r\n", 255, TraceColours::kDefaultTide},
        {"colore\r\n 42 marea\r\n", TraceColours::kDefaultRipple, 42},
        {"", TraceColours::kDefaultRipple, TraceColours::kDefaultTide},
        {" 99999999999 x\r\n -5 y\r\n", TraceColours::kDefaultRipple, TraceColours::kDefaultTide},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        std::ofstream(folder.path().toStdString() + "/Virelo_conf.txt", std::ios::binary)
            << c.content;
        TraceColours read = ReadColourFile(folder.path().toStdString());
        EXPECT_EQ(read.ripple, c.ripple) << c.content;
        EXPECT_EQ(read.tide, c.tide) << c.content;
    }
    QTemporaryDir empty;
    TraceColours none = ReadColourFile(empty.path().toStdString());
    EXPECT_EQ(none.ripple, TraceColours::kDefaultRipple);
    EXPECT_EQ(none.tide, TraceColours::kDefaultTide);
}

}  // namespace
}  // namespace virelo
