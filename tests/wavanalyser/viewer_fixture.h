/*
 * Gives viewer tests a form that is shown first and then loaded from a file in a temporary folder.
 * Dialogs and players are the fixture's, so a test scripts answers and drives playback through
 * them. The form belongs to the test body and goes before the members it uses.
 */
#pragma once

// A waveform viewer on a file of the test's own, with scripted dialogs and
// fake players.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/wavanalyser/viewer_harness.h"
#include "tests/wavanalyser/wav_bytes.h"
#include "wavanalyser/wav_form.h"

namespace virelo::testing {

inline QColor Highlight() {
    return QApplication::palette().color(QPalette::Highlight);
}

class ViewerTest : public ::testing::Test {
  protected:
    std::unique_ptr<WavForm> open(const std::string& path) {
        auto form = std::make_unique<WavForm>(dialogs, players.factory()());
        form->show();
        form->loadFile(QString::fromStdString(path));
        return form;
    }
    // An 8-bit mono 8000 Hz file of n frames, 128 but where `value` says.
    std::string mono8(int64_t frames, std::function<int(int64_t)> value = {}) {
        // One fixed name: a second call in the same test overwrites the first file.
        const std::string path = folder / "mono8.wav";
        WriteWav(path, {}, frames, [&](int64_t f, int) { return value ? value(f) : 128; });
        return path;
    }
    WaveformView* picture(WavForm& form, const char* name = "Picture2") {
        return Child<WaveformView>(&form, name);
    }
    QStringList tableValues(WavForm& form) {
        QStringList values;
        // The frame labels come before the time labels: 4 is the first frame and 6 the total.
        for (int i : {4, 5, 6, 1, 2, 3})
            values << Text(&form, QString("Label16(%1)").arg(i).toLatin1().constData());
        return values;
    }
    void click(WavForm& form, const char* button) { Child<QPushButton>(&form, button)->click(); }

    TempFolder folder;
    WatchedDialogs dialogs;
    FakePlayers players;
};

}  // namespace virelo::testing
