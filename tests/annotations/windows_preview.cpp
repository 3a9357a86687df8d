// Shows the notes window, the knob window and the mark comment window (a
// mark without comment, and one whose comment an earlier version stored
// with its header line) with sample contents, under a
// stand-in main window, for looking at them (screenshots under Xvfb). Not a
// test: it runs until it is closed. The database goes into a temporary
// folder that is removed at the end.
//
//   annotation_windows_preview

#include <QApplication>

#include "annotations/annotation_db.h"
#include "annotations/knob_window.h"
#include "annotations/mark_comment_window.h"
#include "annotations/notes_window.h"
#include "common/qt_dialogs.h"
#include "tests/support/temp_folder.h"

int main(int argc, char** argv) {
    using namespace virelo;
    QApplication application(argc, argv);
    virelo::testing::TempFolder folder;
    AnnotationDb db(folder.path());
    if (!db.checkAnnotationDb().ok())
        return 1;
    CurrentRecording current;
    current.adopt("/dati/basilico_5-3-2007@0.txt", "basilico_5-3-2007@0.txt",
                  "Nome del file:basilico_5-3-2007@0.txt\r\ndata e ora creazione file: 05/03/2007 "
                  "10:00:00:100:0:20\r\ncommento: vaso 2, dopo l'irrigazione");
    (void)db.addRecordingNote(current.title(),
                              "Pianta in serra, 18 \xC2\xB0"
                              "C.\r\nRisposta più forte dopo l'irrigazione delle 10:15.");

    QWidget main;
    main.setWindowTitle(QStringLiteral("Virelo"));
    main.setGeometry(20, 20, 950, 400);
    QWidget graph(&main, Qt::Tool);
    graph.setWindowTitle(QStringLiteral("Fft "));
    graph.setGeometry(20, 440, 266, 182);
    QtDialogs dialogs(&main);
    main.show();
    graph.show();

    auto* notes = new NotesWindow(NotesWindow::Parts{dialogs, db, current}, &main);
    notes->move(700, 80);
    notes->show();
    auto* knobs = new KnobWindow(
        KnobWindow::Parts{dialogs, db, current, [](const QString&) { return false; }}, &main,
        &graph);
    knobs->setKnobs({3, 7, 11, 0});
    knobs->show();

    (void)db.addMark(current.title(), 12);
    (void)db.addMark(current.title(), 40);
    (void)db.setMarkNote(current.title(), 40,
                         "n\xC2\xB0 record=40\r\nFoglia mossa dopo l'irrigazione, "
                         "risposta pi\xC3\xB9 forte sul canale 1.\r\n");
    auto* fresh = MarkCommentWindow::open(dialogs, db, current.title(), 12,
                                          MarkCommentWindow::Mode::AfterClick, &main);
    fresh->move(20, 660);
    auto* commented = MarkCommentWindow::open(dialogs, db, current.title(), 40,
                                              MarkCommentWindow::Mode::Listing, &main);
    commented->move(620, 660);
    return application.exec();
}
