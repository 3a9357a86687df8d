#pragma once

// The notes actions as the main window builds them, on a real database in
// a temporary folder, with scripted dialogs; virelo-cli beside them.

#include <gtest/gtest.h>

#include <QObject>
#include <QWidget>
#include <string>
#include <vector>

#include "annotations/annotation_db.h"
#include "app/notes_actions.h"
#include "tests/playback/recording_fixture.h"
#include "tests/recording/recording_test_support.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"

namespace virelo::testing {

// The header the recording fixtures carry, as the file holds it.
inline const std::string kFixtureCreation = "05/03/2007 10:00:00:100:0:20";

class NotesActionsTest : public ::testing::Test {
  protected:
    NotesActionsTest()
        : actions_(NotesActions::Parts{run_, current_, dialogs_, db_, &mainWindow_, &bandGraph_}) {
        EXPECT_TRUE(db_.checkAnnotationDb());
        mainWindow_.setGeometry(50, 40, 950, 475);
        QObject::connect(&current_, &CurrentRecording::changed, [this] { ++recordingChanges_; });
        // Something runs, so that a Stop shows: it is asked of the run state.
        run_.beginPlayback();
        QObject::connect(&run_, &RunState::changed, [this] {
            if (!run_.stopRequested())
                return;
            ++stops_;
            dialogsAtStop_ = dialogs_.shown().size();
            db_.release();  // as the end of a playback releases the connection
        });
    }
    std::string recording(const std::string& name, int dataRecords = 2) {
        std::string path = files_ / name;
        WriteRecordingFixture(path, dataRecords, DefaultFixtureByte);
        return path;
    }
    // Exports through both file dialogs; while something runs, the question
    // before it is ended gets stopIt.
    void exportAs(const std::string& recordingPath, const std::string& out, bool stopIt = true) {
        dialogs_.answerFile(QString::fromStdString(recordingPath));
        dialogs_.answerFile(QString::fromStdString(out));
        if (!run_.idle() && !run_.stopRequested()) {
            if (stopIt)
                dialogs_.answerYes();
            else
                dialogs_.answerNo();
        }
        actions_.exportNotesAndMarks();
    }
    template <typename Window>
    Window* window(const char* name) {
        return mainWindow_.findChild<Window*>(QString::fromLatin1(name));
    }
    // virelo-cli with the same program folder, run without a shell.
    int runCli(const std::vector<std::string>& args, std::string* err = nullptr) {
        std::vector<std::string> argv = {"/usr/bin/env", "VIRELO_HOME=" + home_.path(), VIRELO_CLI};
        argv.insert(argv.end(), args.begin(), args.end());
        testing::ProgramRun run = testing::RunProgram(argv);
        if (err != nullptr)
            *err = run.err;
        return run.status;
    }

    TempFolder home_;   // the program's folder: the database
    TempFolder files_;  // recordings and exports
    AnnotationDb db_{home_.path()};
    RunState run_;
    CurrentRecording current_;
    ScriptedDialogs dialogs_;
    QWidget mainWindow_;
    QWidget bandGraph_;
    NotesActions actions_;
    int stops_ = 0;
    size_t dialogsAtStop_ = 0;
    int recordingChanges_ = 0;
};

}  // namespace virelo::testing
