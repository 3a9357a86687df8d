// The please-wait window: its look, its caption and that it never blocks.

#include <gtest/gtest.h>

#include "common/wait_window.h"

namespace virelo {
namespace {

TEST(WaitWindowTest, ShowsItsTextAndCaptionWithoutBlocking) {
    WaitWindow wait;
    EXPECT_EQ(wait.objectName(), "frm_wait");
    EXPECT_TRUE(wait.windowFlags().testFlag(Qt::Tool));
    auto* label = wait.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "  attendere elaborazione in corso.....");
    EXPECT_EQ(label->font().pointSize(), 18);

    wait.showWaiting();
    EXPECT_TRUE(wait.isVisible());
    EXPECT_FALSE(wait.isModal());
    EXPECT_EQ(wait.windowTitle(), "Virelo");
    QImage shown = wait.grab().toImage();
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(0, 128, 0));
    wait.hideWaiting();
    EXPECT_FALSE(wait.isVisible());

    wait.showWaiting("Conversione");
    EXPECT_EQ(wait.windowTitle(), "Conversione");
}

// Two long operations overlap (a conversion runs on while an export starts
// and ends): the window stays up until the last of them has finished.
TEST(WaitWindowTest, StaysUpUntilEveryOperationThatShowedItHasHiddenIt) {
    WaitWindow wait;
    wait.hideWaiting();  // a hide without a show changes nothing
    EXPECT_FALSE(wait.isVisible());

    wait.showWaiting("Virelo - attendere elaborazione in corso");
    wait.showWaiting();
    wait.hideWaiting();
    EXPECT_TRUE(wait.isVisible());
    wait.hideWaiting();
    EXPECT_FALSE(wait.isVisible());

    wait.hideWaiting();
    wait.showWaiting();
    EXPECT_TRUE(wait.isVisible()) << "a stray hide must not swallow the next show";
    wait.hideWaiting();
    EXPECT_FALSE(wait.isVisible());
}

}  // namespace
}  // namespace virelo
