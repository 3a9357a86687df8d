// The overview as a picture: its files open as PNG and SVG with the
// picture's size, the night is shaded, the mouse maps back to time.

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "annotations/annotation_db.h"
#include "overview/picture_file.h"
#include "tests/overview/overview_fixture.h"
#include "tests/support/file_helpers.h"
#include "tests/support/temp_folder.h"

namespace virelo::testing {
namespace {

uint32_t BigEndian32(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 |
           bytes[at + 3];
}

TEST(OverviewPicture, SavedAsPngAndSvgWithTheNightShaded) {
    TempFolder folder;
    // Three days at one sample a second, a daily rhythm on channel 2.
    WriteSyntheticRecording(
        folder / "r.txt", {2026, 12, 15, 0, 0, 0}, 1, 3 * 86400, [](int64_t i, int channel) {
            return channel == 2
                       ? static_cast<int>(128 +
                                          60 * std::sin(2 * M_PI * static_cast<double>(i) / 86400))
                       : 128;
        });
    Result<OverviewData> data = LoadOverviewData(folder / "r.txt", nullptr);
    ASSERT_TRUE(data.ok());
    OverviewLayout layout;
    const Picture picture = DrawOverview(data.value(), OverviewOptions{}, "r.txt", &layout);
    ASSERT_EQ(layout.folding.days, 3);

    ASSERT_TRUE(SavePicture(picture, folder / "p.png", ReplacePolicy::KeepExisting).ok());
    ASSERT_TRUE(SavePicture(picture, folder / "p.svg", ReplacePolicy::KeepExisting).ok());
    EXPECT_FALSE(SavePicture(picture, folder / "p.png", ReplacePolicy::KeepExisting).ok());
    EXPECT_FALSE(SavePicture(picture, folder / "p.gif", ReplacePolicy::KeepExisting).ok());
    const std::vector<uint8_t> png = ReadBytes(folder / "p.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    EXPECT_EQ(BigEndian32(png, 16), static_cast<uint32_t>(picture.width));
    EXPECT_EQ(BigEndian32(png, 20), static_cast<uint32_t>(picture.height));
    const std::string svg = ReadText(folder / "p.svg");
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("width=\"" + std::to_string(picture.width) + "\" height=\"" +
                       std::to_string(picture.height) + "\""),
              std::string::npos);
    EXPECT_NE(svg.find("periodo \xE2\x89\x88 24.0 h"), std::string::npos);

    // Near the top of the second row: shaded at 02:00, not at 12:00.
    QImage image(QString::fromStdString(folder / "p.png"));
    ASSERT_EQ(image.width(), picture.width);
    const int y = layout.top + layout.rowHeight + layout.rowGap + 2;
    const int night =
        layout.left + layout.folding.columnOf(1, layout.folding.rowStart(1) + 2 * 3600).value();
    const int day =
        layout.left + layout.folding.columnOf(1, layout.folding.rowStart(1) + 12 * 3600).value();
    EXPECT_EQ(image.pixel(night, y) & 0xFFFFFF, 0xDCDCE6u);
    EXPECT_EQ(image.pixel(day, y) & 0xFFFFFF, 0xFFFFFFu);
    // The mouse at a column of a row: the start of that column's span.
    EXPECT_EQ(layout.secondAt(day + 0.5, y), layout.folding.columnSpan(1, day - layout.left).first);
    EXPECT_FALSE(layout.secondAt(layout.left - 5, y));
    EXPECT_FALSE(layout.secondAt(day, layout.top + layout.rowHeight + 1));
}

}  // namespace
}  // namespace virelo::testing

namespace virelo::testing {
namespace {

// Events kept as marks: read from the database with the recording, drawn
// as red ticks at their moment on the rows of their channel only.
TEST(OverviewPicture, KeptEventsAreTicksOnTheirChannel) {
    TempFolder folder;
    WriteSyntheticRecording(folder / "e.txt", {2026, 12, 15, 0, 0, 0}, 1, 86400,
                            [](int64_t, int) { return 128; });
    AnnotationDb db(folder.path());
    EventMarkRow event;
    event.record = 2 + 43200 / 512;
    event.channel = 2;
    event.kind = "slow";
    event.onsetSeconds = 43200.4;  // 12:00
    event.amplitudeVolts = 0.0352;
    ASSERT_TRUE(db.replaceEventMarks("e.txt", {event}).ok());
    Result<OverviewData> data = LoadOverviewData(folder / "e.txt", &db);
    ASSERT_TRUE(data.ok()) << data.message();
    ASSERT_EQ(data.value().events.size(), 1u);
    EXPECT_EQ(data.value().events[0].text, "Evento lento, canale 2, 35.2 mV");

    auto redAt = [&](const Picture& picture, const OverviewLayout& layout) {
        const int x =
            layout.left + layout.folding.columnOf(0, data.value().events[0].seconds).value();
        for (const PictureShape& shape : picture.shapes) {
            if (shape.rgb == 0xD01010 && shape.x <= x && x < shape.x + shape.w)
                return true;
        }
        return false;
    };
    OverviewLayout layout;
    OverviewOptions options;
    options.channels = {2};
    EXPECT_TRUE(redAt(DrawOverview(data.value(), options, "e.txt", &layout), layout));
    options.channels = {1};
    EXPECT_FALSE(redAt(DrawOverview(data.value(), options, "e.txt", &layout), layout));
}

}  // namespace
}  // namespace virelo::testing
