/*
 * Builds the main window's widgets and menu bar, and hands them back as structs of plain pointers.
 * The structs own nothing: Qt's parent and child tree, rooted at the window, deletes the widgets
 * and actions. Nothing is connected or restored from settings here, so the controls do nothing
 * until the window wires them. The two builders share no state, but both name controls through the
 * same helper, so a control can be found by its object name.
 */
#include "app/main_window_layout.h"

#include <QActionGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QVBoxLayout>
#include <tuple>

#include "common/widget_style.h"

namespace virelo {
namespace {

// The box has no parent yet; the row it is added to gives it one. Its fixed size keeps long notes
// from widening the row, so they scroll instead.
QPlainTextEdit* MarkNoteBox() {
    auto* box = Named(new QPlainTextEdit, "tx_flynote");
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setStyleSheet(QStringLiteral("background-color: %1; color: %2;")
                           .arg(ColourCss(0xC0FFFF), ColourCss(0xC00000)));
    box->setFixedSize(128, 64);
    return box;
}

}  // namespace

// The frames are made without a parent. Qt gives them `central` as parent once their row joins a
// layout that already belongs to it, so a frame left out of its row would stay a separate, unowned
// widget.
MainWindowFrames BuildMainWindowFrames(QMainWindow& window, TimingControls& timing) {
    MainWindowFrames f;
    auto* central = new QWidget(&window);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(2);
    f.trace = new TraceFrame(central);
    column->addWidget(f.trace);

    auto* frames = new QGridLayout;
    frames->setSpacing(2);
    column->addLayout(frames);
    // Spare height goes to this empty item at the bottom, so a taller window does not pull the
    // rows of frames apart.
    column->addStretch(1);

    auto* firstRow = new QHBoxLayout;
    f.channels12 =
        new ChannelFrame(QStringLiteral("Canali (1 e 2) attivi "), 0, "increspature", 1, "marea");
    f.recordNumber = new RecordNumberFrame;
    f.times = new TimesFrame;
    f.elapsed = new ElapsedFrame;
    f.notes = new NotesFrame;
    // List order is the order from left to right. The list's type is spelled out because the
    // frames have different pointer types, from which no common type could be deduced. The
    // frequency frame is made by `timing`, and only takes its place here.
    for (QWidget* frame : std::initializer_list<QWidget*>{
             f.channels12, f.recordNumber, f.times, f.elapsed, f.notes, timing.frequencyFrame()}) {
        firstRow->addWidget(frame);
    }
    firstRow->addStretch(1);
    frames->addLayout(firstRow, 0, 0);

    auto* secondRow = new QHBoxLayout;
    // The numbers run the other way from the first frame: "increspature" goes with 3 and "marea"
    // with 2, against 0 and 1 above.
    f.channels34 =
        new ChannelFrame(QStringLiteral("Canali (3 e 4) attivi "), 3, "increspature", 2, "marea");
    f.playback = new PlaybackFrame;
    f.record = new RecordFrame;
    f.markNote = MarkNoteBox();
    for (QWidget* frame : std::initializer_list<QWidget*>{f.channels34, f.playback, f.record,
                                                          timing.speedFrame(), f.markNote}) {
        secondRow->addWidget(frame);
    }
    secondRow->addStretch(1);
    frames->addLayout(secondRow, 1, 0);

    f.peaks = new PeaksFrame;
    // Row 0, column 1, two rows high and one column wide: beside both rows of frames.
    frames->addWidget(f.peaks, 0, 1, 2, 1);
    window.setCentralWidget(central);
    return f;
}

MainWindowMenus BuildMenus(QMainWindow& window) {
    MainWindowMenus m;
    QMenuBar* bar = window.menuBar();
    auto add = [](QMenu* menu, const QString& caption, const char* name) {
        return Named(menu->addAction(caption), name);
    };
    QMenu* file = bar->addMenu(QStringLiteral("File"));
    m.resetStartValues = add(file, QStringLiteral("Reimposta valori di partenza"), "iDefault");
    m.checkForUpdates = add(file, QStringLiteral("Controlla aggiornamenti automatico"), "iupgrade");
    m.downloadPage =
        add(file, QStringLiteral("Controlla aggiornamenti manuale"), "iupgrademanuale");
    QMenu* tools = bar->addMenu(QStringLiteral("Strumenti"));
    m.bandGraph = add(tools, QStringLiteral("Fourier (di prova)"), "iAdvanced");
    m.knobSettings = add(tools, QStringLiteral("Imposta Regolazioni"), "iReg");
    m.listing = add(tools, QStringLiteral("Leggi file registrazione"), "iReadRecord");
    m.overview = add(tools, QString::fromUtf8("Panoramica giorni…"), "iOverview");
    m.events = add(tools, QString::fromUtf8("Rileva eventi…"), "iEvents");
    m.deleteAllMarks = add(tools, QStringLiteral("Elimina tutti i mark"), "idelMark");
    m.exportNotes = add(tools, QStringLiteral("Esporta note e mark"), "enote");
    m.exportEdf = add(tools, QString::fromUtf8("Esporta EDF+…"), "iExportEdf");
    m.exportCsv = add(tools, QString::fromUtf8("Esporta CSV…"), "iExportCsv");
    // Its tick is set by connectMenus from the remembered style, not here.
    m.italianCsv =
        add(tools, QStringLiteral("CSV per fogli di calcolo italiani (; e ,)"), "iCsvItaliano");
    m.italianCsv->setCheckable(true);
    m.convertToWav = add(tools, QStringLiteral("Converti in formato WAV"), "iWAV");
    QMenu* split = tools->addMenu(QStringLiteral("Dividi registrazione"));
    // An action group is exclusive by default, so ticking one choice unticks the others. None is
    // ticked yet; connectMenus does that.
    auto* splitChoices = new QActionGroup(split);
    // Each tuple holds the address of a field of `m`, so the loop can store the new action in it.
    for (auto [action, caption, name] :
         {std::tuple{&m.splitNone, "Un solo file", "iSplitNone"},
          std::tuple{&m.splitHour, "Un file ogni ora", "iSplitHour"},
          std::tuple{&m.splitSixHours, "Un file ogni 6 ore", "iSplit6h"},
          std::tuple{&m.splitDay, "Un file al giorno", "iSplitDay"}}) {
        *action = add(split, QString::fromUtf8(caption), name);
        (*action)->setCheckable(true);
        splitChoices->addAction(*action);
    }
    m.recorderName = add(tools, QString::fromUtf8("Nome del registratore…"), "iRecorderName");
    QMenu* colours = tools->addMenu(QStringLiteral("Imposta colori grafico"));
    m.rippleColour = add(colours, QStringLiteral("colore Increspatura"), "iColIncresp");
    m.tideColour = add(colours, QStringLiteral("colore marea"), "iColMarea");
    m.wavAnalyser = add(tools, QStringLiteral("Analizzatore WAV"), "iWAVAanlizer");
    // These two sit on the bar itself, with no menu under them, and act at one click.
    m.about = Named(bar->addAction(QStringLiteral("Info")), "iInfo");
    m.quit = Named(bar->addAction(QStringLiteral("Fine")), "iFine");
    return m;
}

}  // namespace virelo
