// The timing controls: the buttons step their tables, the boxes are read as
// numbers once, and the typed values reach whoever listens.

#include "app/timing_controls.h"

#include <gtest/gtest.h>

#include "tests/app/app_test_support.h"

namespace virelo {
namespace {

using testing::Find;

class TimingControlsTest : public ::testing::Test {
  protected:
    TimingControlsTest() {
        QObject::connect(&timing_, &TimingControls::secondsPerScreenChanged,
                         [this](double seconds) { seconds_ = seconds; });
        QObject::connect(&timing_, &TimingControls::speedChanged,
                         [this](std::optional<double> speed) { speed_ = speed; });
        QObject::connect(&timing_, &TimingControls::zoomChanged,
                         [this](std::optional<double> zoom) { zoom_ = zoom; });
        QObject::connect(&timing_, &TimingControls::scaleLabelsChanged,
                         [this](const ScaleLabelValues& values) { labels_ = values; });
    }
    void click(QGroupBox* frame, const char* name) { Find<QPushButton>(*frame, name).click(); }
    QLineEdit& box(QGroupBox* frame, const char* name) { return Find<QLineEdit>(*frame, name); }

    TimingControls timing_;
    double seconds_ = 0;
    std::optional<double> speed_ = -1;
    std::optional<double> zoom_ = -1;
    ScaleLabelValues labels_{};
};

TEST_F(TimingControlsTest, SecondsPerScreenStepThroughTheirTable) {
    QGroupBox* frequency = timing_.frequencyFrame();
    // Three presses of "+" reach 200, a fourth does nothing.
    for (double expected : {40.0, 100.0, 200.0, 200.0}) {
        click(frequency, "cmd_freq_piu");
        EXPECT_EQ(timing_.secondsPerScreen(), expected);
    }
    EXPECT_EQ(seconds_, 200);
    EXPECT_EQ(labels_.secondsPerScreen, 200);
    EXPECT_EQ(box(frequency, "tx_secondi_quad_freq").text(), "10");
    for (int i = 0; i < 20; ++i)
        click(frequency, "cmd_freq_meno");
    EXPECT_EQ(timing_.secondsPerScreen(), 0.1);
    EXPECT_DOUBLE_EQ(labels_.secondsPerCell, 0.005);
}

TEST_F(TimingControlsTest, ZoomStepsFromItsOwnPositionAndTypedTextIsANumberOrNone) {
    QGroupBox* frequency = timing_.frequencyFrame();
    QLineEdit& zoom = box(frequency, "tx_Xzoom");
    // "out" to 0.5 halves the labels; "in" at the top stays at 1000.
    click(frequency, "cmd_Xzoom_indietro");
    EXPECT_EQ(zoom.text(), "0.5");
    EXPECT_EQ(zoom_, 0.5);
    EXPECT_EQ(labels_.secondsPerScreen, 10);
    click(frequency, "cmd_Xzoom_indietro");
    EXPECT_EQ(zoom.text(), "0.5");
    for (int i = 0; i < 20; ++i)
        click(frequency, "cmd_Xzoom_avanti");
    EXPECT_EQ(zoom.text(), "1000");
    // The buttons step from where they left off, whatever was typed.
    zoom.setText("3");
    EXPECT_EQ(zoom_, 3);
    click(frequency, "cmd_Xzoom_indietro");
    EXPECT_EQ(zoom.text(), "800");
    zoom.setText("molto");
    EXPECT_EQ(zoom_, std::nullopt);
    // Playback's correction shows 1 and leaves the position where it was.
    timing_.showZoomOfOne();
    EXPECT_EQ(zoom.text(), "1");
    click(frequency, "cmd_Xzoom_avanti");
    EXPECT_EQ(zoom.text(), "1000");
}

TEST_F(TimingControlsTest, SpeedButtonsStopAtEightAndZero) {
    QGroupBox* speed = timing_.speedFrame();
    QLineEdit& value = box(speed, "txt_velocita");
    value.setText("7");
    click(speed, "cmd_vle_piu");
    click(speed, "cmd_vle_piu");
    EXPECT_EQ(value.text(), "8");
    EXPECT_EQ(speed_, 8);
    value.setText("0.5");
    click(speed, "cmd_vel_meno");
    EXPECT_EQ(value.text(), "0.5");
    timing_.setSpeed(20);  // as a live session leaves it
    click(speed, "cmd_vel_meno");
    EXPECT_EQ(value.text(), "19");
    value.setText("");
    EXPECT_EQ(speed_, std::nullopt);
    click(speed, "cmd_vle_piu");  // a box without a number counts as 0 for "-"
    EXPECT_EQ(value.text(), "1");
}

TEST_F(TimingControlsTest, StartValuesComeBackWhole) {
    click(timing_.frequencyFrame(), "cmd_freq_piu");
    click(timing_.frequencyFrame(), "cmd_Xzoom_avanti");
    timing_.setSpeed(20);
    timing_.resetToStartValues();
    EXPECT_EQ(timing_.secondsPerScreen(), 20);
    EXPECT_EQ(timing_.zoom(), 1);
    EXPECT_EQ(timing_.speed(), 4);
    EXPECT_EQ(labels_.secondsPerScreen, 20);
    click(timing_.frequencyFrame(), "cmd_Xzoom_avanti");
    EXPECT_EQ(timing_.zoom(), 2);
}

}  // namespace
}  // namespace virelo
