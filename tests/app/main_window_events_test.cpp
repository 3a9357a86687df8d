// "Rileva eventi…" through the window as the program builds it: the
// recording examined in slices, the events listed and counted, kept as
// event marks apart from the user's, a click playing from the event.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

#include "annotations/annotation_db.h"
#include "app/main_window.h"
#include "events/events_window.h"
#include "tests/app/app_test_support.h"
#include "tests/app/main_window_fixture.h"
#include "tests/events/event_fixture.h"
#include "tests/support/event_pump.h"

namespace virelo {
namespace {

using testing::Find;
using testing::MainWindowTest;
using testing::PumpUntil;

vx310::SimulatedEvent Event(int channel, double onset, double amplitude, bool fast) {
    vx310::SimulatedEvent event;
    event.channel = channel;
    event.fast = fast;
    event.onsetSeconds = onset;
    event.amplitude = amplitude;
    event.riseSeconds = fast ? 0.3 : 10;
    event.decaySeconds = fast ? 0.8 : 30;
    return event;
}

TEST_F(MainWindowTest, EventsAreFoundListedKeptAsTheirOwnMarksAndPlayedFrom) {
    auto window = start();
    const std::string path = folder_.path() + "/eventi.txt";
    testing::EventRecordingPlan plan;
    plan.seconds = 400;
    plan.events = {Event(1, 60, 25, true), Event(2, 100, -30, false), Event(1, 300, 20, true)};
    testing::WriteEventRecording(path, plan);
    AnnotationDb db(folder_.path());
    ASSERT_TRUE(db.addMark("eventi.txt", 5).ok());

    dialogs_.answerFile(QString::fromStdString(path));
    Find<QAction>(*window, "iEvents").trigger();
    auto& events = Find<EventsWindow>(*window, "frmEvents");
    ASSERT_TRUE(events.isVisible());
    EXPECT_EQ(events.windowTitle(), "Rileva eventi - eventi.txt");
    auto& run = Find<QPushButton>(events, "run");
    auto& progress = Find<QProgressBar>(events, "progress");
    auto& stop = Find<QPushButton>(events, "stop");
    // Stopped before its first slice: nothing shown; run again at once.
    run.click();
    EXPECT_TRUE(stop.isEnabled());  // runs in slices: the window answers meanwhile
    stop.click();
    EXPECT_EQ(Find<QLabel>(events, "counts").text(), "Rilevamento fermato: nessun evento mostrato");
    run.click();
    ASSERT_TRUE(PumpUntil([&] { return !stop.isEnabled(); }));
    EXPECT_EQ(progress.value(), 1000);

    auto& table = Find<QTableView>(events, "table");
    ASSERT_EQ(table.model()->rowCount(), 3);
    EXPECT_EQ(table.model()->index(0, 0).data().toInt(), 1);
    EXPECT_EQ(table.model()->index(1, 1).data().toString(), "lento");
    EXPECT_NEAR(table.model()->index(1, 2).data().toDouble(), 100, 0.5);
    EXPECT_NEAR(table.model()->index(1, 4).data().toDouble(), -30 * 6000.0 / 256, 30);
    EXPECT_EQ(Find<QLabel>(events, "counts").text(),
              "canale 1: 2 rapidi, 0 lenti\ncanale 2: 0 rapidi, 1 lento");

    // Sorted by amplitude, the downward one comes first.
    table.sortByColumn(4, Qt::AscendingOrder);
    EXPECT_EQ(table.model()->index(0, 0).data().toInt(), 2);

    Find<QPushButton>(events, "saveMarks").click();
    EXPECT_EQ(dialogs_.messages().back(), "3 eventi salvati come mark");
    auto stored = db.listEventMarks("eventi.txt");
    ASSERT_TRUE(stored.ok());
    ASSERT_EQ(stored.value().size(), 3u);
    EXPECT_EQ(stored.value()[0].record, 60 * 100 / 512 + 2);
    EXPECT_EQ(Find<QLabel>(events, "stored").text(), "Mark di evento salvati: 3");

    // Taken away again, the user's own mark stays.
    dialogs_.answerYes();
    Find<QPushButton>(events, "deleteMarks").click();
    EXPECT_TRUE(db.listEventMarks("eventi.txt").value().empty());
    EXPECT_EQ(db.listMarks("eventi.txt").value().size(), 1u);

    // A click on the last event plays the recording from its record.
    table.sortByColumn(2, Qt::AscendingOrder);
    const QModelIndex last = table.model()->index(2, 0);
    emit table.clicked(last);
    ASSERT_TRUE(PumpUntil([&] { return window->windowTitle().endsWith(" [eventi.txt]"); }))
        << window->windowTitle().toStdString();
    EXPECT_EQ(Find<QLineEdit>(*window, "tx_recordN").text(), QString::number(300 * 100 / 512 + 2));
    events.close();
}

}  // namespace
}  // namespace virelo
