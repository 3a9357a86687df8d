// The main window's frames, controls and menus, top to bottom: the trace
// panel, the scroll bar, then two rows of frames.

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>

#include "app/form1_controls.h"
#include "common/vb_colour.h"

namespace virelo {
namespace {

// Returns the same pointer in its own type, so a control can be created, named and stored in one
// expression without a cast. The name is read as Latin-1, which limits it to that character set.
template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The size is fixed, so a long caption does not widen the button: a caller with more text has to
// pass a larger width, as the 70 for "<  Indietro" does.
QPushButton* Button(const QString& caption, const char* name, int width = 60) {
    auto* button = Named(new QPushButton(caption), name);
    button->setAutoDefault(false);
    button->setFixedSize(width, 22);
    return button;
}

QGroupBox* Frame(const QString& caption) {
    auto* frame = new QGroupBox(caption);
    frame->setFlat(false);
    return frame;
}

// Frames sit close together so that two rows fit under the trace panel.
template <typename Layout>
Layout* Tight(Layout* layout) {
    // The margins go left, top, right, bottom: 5 pixels at the sides, 3 above and below. The
    // layout comes back in its own type, so the caller can go on with grid or box calls.
    layout->setContentsMargins(5, 3, 5, 3);
    layout->setSpacing(3);
    return layout;
}

// Style sheets take colours as text, so the converted colour is written as three decimal parts.
// Each arg() fills the lowest marker still open, which is why red, green and blue must come in
// this order.
QString ColourCss(uint32_t colour) {
    QColor c = FromVbColour(colour);
    return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// The index becomes part of the object name, so index 2 of "lbl_alert" is found as "lbl_alert(2)".
// The white fill and the black border share one style sheet, and a later setStyleSheet() on the
// lamp replaces both.
QLabel* Lamp(const char* name, int index) {
    auto* lamp = new QLabel;
    lamp->setObjectName(QStringLiteral("%1(%2)").arg(QString::fromLatin1(name)).arg(index));
    lamp->setFixedSize(13, 11);
    lamp->setStyleSheet(QStringLiteral("background-color: white; border: 1px solid black;"));
    return lamp;
}

// A small picture for the channels 3 and 4 button: two traces, one above the
// other.
QIcon TwoTracesIcon() {
    // Coordinates are pixels with y growing downwards: the yellow trace stays between rows 2 and
    // 5, the white one between rows 9 and 11, so the two never touch within the 14 rows of the
    // picture.
    QPixmap picture(18, 14);
    picture.fill(QColor(0, 64, 0));
    QPainter p(&picture);
    p.setPen(QColor(255, 255, 0));
    p.drawLine(1, 4, 5, 2);
    p.drawLine(5, 2, 10, 5);
    p.drawLine(10, 5, 16, 3);
    p.setPen(Qt::white);
    p.drawLine(1, 11, 8, 9);
    p.drawLine(8, 9, 16, 10);
    return QIcon(picture);
}

// Takes its parent at once, unlike the controls that get theirs from a layout: these labels are
// placed by setGeometry() on top of the panel, and no layout would ever adopt them.
QLineEdit* ScaleLabel(const char* name, QWidget* parent) {
    auto* box = Named(new QLineEdit(parent), name);
    box->setFrame(false);
    box->setStyleSheet(QStringLiteral("background-color: black; color: rgb(0,255,0);"));
    return box;
}

QLineEdit* NumberBox(const char* name, const QString& text, int width) {
    auto* box = Named(new QLineEdit(text), name);
    box->setFixedWidth(width);
    return box;
}

// Adds the panel and then the scroll bar to the column, so the call order is the order on screen.
// The button and the two scale labels are children of the panel itself and sit at positions worked
// out once, here, from the sizes the panel and its trace already have.
void BuildTracePanel(QWidget* parent, QVBoxLayout* column, Form1Controls& c) {
    c.tracePanel = new TracePanel(parent);
    column->addWidget(c.tracePanel);
    Canvas& panel = c.tracePanel->panel();
    // QRect::bottom() is the last row inside the rectangle, not the one after it. For a trace
    // covering rows 0 to 199 it gives 199, so the labels start at row 202 and two rows stay free.
    const int below = c.tracePanel->trace().geometry().bottom() + 3;

    c.cmd_grafico_ch3_4 = Named(new QToolButton(&panel), "cmd_grafico_ch3_4");
    c.cmd_grafico_ch3_4->setIcon(TwoTracesIcon());
    c.cmd_grafico_ch3_4->setToolTip(QStringLiteral("Visualizza marea su grafico separato"));
    // The button is 24 wide and starts 28 from the right edge, which leaves 4 pixels beside it.
    // Nothing here moves it if the panel changes width later.
    c.cmd_grafico_ch3_4->setGeometry(panel.width() - 28, 22, 24, 20);

    c.tx_sec_quadretto_griglia = ScaleLabel("tx_sec_quadretto_griglia", &panel);
    c.tx_sec_quadretto_griglia->setGeometry(52, below, 220, 18);
    c.tx_secondi_grafico = ScaleLabel("tx_secondi_grafico", &panel);
    c.tx_secondi_grafico->setAlignment(Qt::AlignCenter);
    // Subtracting 110, half of the label's 220, centres it on the middle of the trace's width: a
    // width of 800 puts it at 290 to 509. Change both numbers together.
    c.tx_secondi_grafico->setGeometry(c.tracePanel->trace().width() / 2 - 110, below, 220, 18);

    c.HScroll1 = Named(new QScrollBar(Qt::Horizontal, parent), "HScroll1");
    // With minimum and maximum both 1 the bar has nowhere to move. It stays so until other code
    // sets a wider range, once there is something to scroll through.
    c.HScroll1->setRange(1, 1);
    c.HScroll1->setValue(1);
    // Arrows and clicks beside the handle move by the same 4 steps, because the single step and
    // the page step are equal.
    c.HScroll1->setSingleStep(4);
    c.HScroll1->setPageStep(4);
    column->addWidget(c.HScroll1);
}

// The two check boxes come back through references to the caller's pointers, and "first" means the
// upper box. The index arguments only form the object names; which field receives which box is
// decided by the caller, so the two must be kept in step.
QGroupBox* ChannelFrame(const QString& caption, QCheckBox*& first, const char* firstCaption,
                        int firstIndex, QCheckBox*& second, const char* secondCaption,
                        int secondIndex) {
    QGroupBox* frame = Frame(caption);
    auto* layout = Tight(new QVBoxLayout(frame));
    first = new QCheckBox(QString::fromUtf8(firstCaption));
    first->setObjectName(QStringLiteral("ch_channel(%1)").arg(firstIndex));
    second = new QCheckBox(QString::fromUtf8(secondCaption));
    second->setObjectName(QStringLiteral("ch_channel(%1)").arg(secondIndex));
    // The boxes are new and nothing is connected to them yet, so ticking them here triggers no
    // handler: the channels simply start as shown.
    for (QCheckBox* box : {first, second}) {
        box->setChecked(true);
        layout->addWidget(box);
    }
    // One fixed width for both channel frames keeps them the same size at the left of the two
    // rows, whatever their captions.
    frame->setFixedWidth(118);
    return frame;
}

// Two rows of a minus or "out" button, a plus or "in" button and a number box, with the label
// across the bottom. The controls have no parent when created; adding them to the grid, which
// already belongs to the frame, makes the frame their owner.
QGroupBox* FrequencyFrame(Form1Controls& c) {
    QGroupBox* frame = Frame(QStringLiteral(" Frequenza"));
    auto* grid = Tight(new QGridLayout(frame));
    c.cmd_freq_meno = Button(QStringLiteral("-"), "cmd_freq_meno", 34);
    c.cmd_freq_piu = Button(QStringLiteral("+"), "cmd_freq_piu", 34);
    c.cmd_Xzoom_indietro = Button(QStringLiteral("out"), "cmd_Xzoom_indietro", 34);
    c.cmd_Xzoom_avanti = Button(QStringLiteral("in"), "cmd_Xzoom_avanti", 34);
    c.tx_secondi_quad_freq = NumberBox("tx_secondi_quad_freq", QStringLiteral("1"), 46);
    c.tx_secondi_quad_freq->setStyleSheet(QStringLiteral("background-color: white;"));
    c.tx_Xzoom = NumberBox("tx_Xzoom", QStringLiteral("1"), 46);
    // The label is not kept in the controls struct, so code that needs it later has to look it up
    // by its object name.
    auto* zoomLabel = Named(new QLabel(QStringLiteral("zoom  x freq.")), "Label_zoom");
    grid->addWidget(c.cmd_freq_meno, 0, 0);
    grid->addWidget(c.cmd_freq_piu, 0, 1);
    grid->addWidget(c.tx_secondi_quad_freq, 0, 2);
    grid->addWidget(c.cmd_Xzoom_indietro, 1, 0);
    grid->addWidget(c.cmd_Xzoom_avanti, 1, 1);
    grid->addWidget(c.tx_Xzoom, 1, 2);
    // The last two numbers are spans: one row, three columns. Without them the text would widen
    // the first column and push the buttons apart.
    grid->addWidget(zoomLabel, 2, 0, 1, 3);
    return frame;
}

QGroupBox* PlaybackFrame(Form1Controls& c) {
    QGroupBox* frame = Frame(QStringLiteral("Lettura registrazione "));
    auto* grid = Tight(new QGridLayout(frame));
    c.cmd_leggiFile = Button(QStringLiteral("Play"), "cmd_leggiFile");
    c.cmd_pausa = Button(QStringLiteral("Pause"), "cmd_pausa");
    c.Command2 = Button(QStringLiteral("Stop"), "Command2");
    c.cmd_RePlay = Button(QStringLiteral("RePlay"), "cmd_RePlay");
    c.cmd_back = Button(QStringLiteral("<  Indietro"), "cmd_back", 70);
    c.cmd_next = Button(QStringLiteral("Avanti  >"), "cmd_next", 70);
    c.ch_mark = Named(new QCheckBox(QStringLiteral("mark")), "ch_mark");
    c.cmd_mark_indietro = Button(QStringLiteral("< Mark"), "cmd_mark_indietro", 56);
    c.cmd_mark_avanti = Button(QStringLiteral(" Mark >"), "cmd_mark_avanti", 56);
    grid->addWidget(c.cmd_leggiFile, 0, 0);
    grid->addWidget(c.cmd_pausa, 0, 1);
    grid->addWidget(c.Command2, 0, 2);
    grid->addWidget(c.cmd_RePlay, 0, 3);
    grid->addWidget(c.cmd_back, 1, 0);
    grid->addWidget(c.cmd_next, 1, 1);
    grid->addWidget(c.ch_mark, 1, 2);
    // The two mark buttons share the one cell below RePlay through a layout of their own. Placed
    // directly in the grid they would need a fifth column, which the upper row does not use.
    auto* markButtons = new QHBoxLayout;
    markButtons->addWidget(c.cmd_mark_indietro);
    markButtons->addWidget(c.cmd_mark_avanti);
    grid->addLayout(markButtons, 1, 3);
    return frame;
}

QGroupBox* RecordFrame(Form1Controls& c) {
    QGroupBox* frame = Frame(QStringLiteral("Avvio registrazione"));
    auto* layout = Tight(new QHBoxLayout(frame));
    c.cmd_point = Button(QStringLiteral("Start"), "cmd_point");
    c.cmd_ferma = Button(QStringLiteral("Stop"), "cmd_ferma");
    c.cmdStop = Button(QStringLiteral("REC off"), "cmdStop", 64);
    // The button starts disabled, so clicks do nothing until other code enables it. Its yellow
    // comes from a style sheet and has to be changed through SetBackColour() or ClearBackColour().
    c.cmdStop->setEnabled(false);
    SetBackColour(*c.cmdStop, vbcolour::kYellow);
    layout->addWidget(c.cmd_point);
    layout->addWidget(c.cmd_ferma);
    layout->addWidget(c.cmdStop);
    return frame;
}

// From top to bottom: the check box, the wrapped label, the list beside its two columns of lamps,
// and the search button. The list is created without entries; they have to be added before
// anything can be selected.
QGroupBox* PeaksFrame(Form1Controls& c) {
    QGroupBox* frame = Frame(QStringLiteral("Picchi increspature"));
    auto* grid = Tight(new QGridLayout(frame));
    c.ch_trigger = Named(new QCheckBox(QStringLiteral("attiva trig")), "ch_trigger");
    c.ch_trigger->setToolTip(QString::fromUtf8(
        "attivando il trig viene segnalato sul grafico quando c'è un picco pari al numero di "
        "quadretti selezionato nella lista di sotto"));
    c.lst_trigger = Named(new QListWidget, "lst_trigger");
    c.lst_trigger->setToolTip(QString::fromUtf8(
        "è il numero di quadretti su cui si vuole cercare o attivare il trig per avere le "
        "segnalazioni "));
    c.lst_trigger->setSelectionMode(QAbstractItemView::SingleSelection);
    c.lst_trigger->setFixedSize(44, 70);
    auto* label9 = Named(new QLabel(QStringLiteral("cerca picchi > n° di quadretti")), "Label9");
    // Word wrap needs the fixed width to work against: together they break the text into several
    // lines, where a single line would widen the whole frame.
    label9->setWordWrap(true);
    label9->setFixedWidth(96);
    c.cmd_trigger = Button(QStringLiteral("Cerca >"), "cmd_trigger", 90);
    c.cmd_trigger->setToolTip(
        QStringLiteral("cerca nella registrazione dei picchi del numero di quadretti selezionato"));
    auto* lamps = new QGridLayout;
    lamps->setSpacing(3);
    // Each pass makes one row: lbl_alert on the left, lbl_alertPerm on the right, both with the
    // same index. The two arrays must hold at least five entries, and a change of the count has to
    // be made in both.
    for (int i = 0; i < 5; ++i) {
        c.lbl_alert[static_cast<size_t>(i)] = Lamp("lbl_alert", i);
        c.lbl_alertPerm[static_cast<size_t>(i)] = Lamp("lbl_alertPerm", i);
        lamps->addWidget(c.lbl_alert[static_cast<size_t>(i)], i, 0);
        lamps->addWidget(c.lbl_alertPerm[static_cast<size_t>(i)], i, 1);
    }
    grid->addWidget(c.ch_trigger, 0, 0, 1, 2);
    grid->addWidget(label9, 1, 0, 1, 2);
    grid->addWidget(c.lst_trigger, 2, 0);
    grid->addLayout(lamps, 2, 1);
    grid->addWidget(c.cmd_trigger, 3, 0, 1, 2);
    return frame;
}

QGroupBox* SpeedFrame(Form1Controls& c) {
    QGroupBox* frame = Frame(QString::fromUtf8("Velocità "));
    auto* layout = Tight(new QHBoxLayout(frame));
    // The left button, cmd_vle_piu, shows "-" and the right one, cmd_vel_meno, shows "+". Check
    // the caption here before connecting or changing either field.
    c.cmd_vle_piu = Button(QStringLiteral("-"), "cmd_vle_piu", 30);
    c.cmd_vel_meno = Button(QStringLiteral("+"), "cmd_vel_meno", 30);
    c.txt_velocita = NumberBox("txt_velocita", QStringLiteral("4"), 40);
    layout->addWidget(c.cmd_vle_piu);
    layout->addWidget(c.cmd_vel_meno);
    layout->addWidget(c.txt_velocita);
    return frame;
}

// The order of the calls is the order on screen. Each action is stored in the struct for other
// code to connect, and belongs to the menu or bar that created it, so the pointers last only as
// long as the menu bar does.
void BuildMenus(QMainWindow& window, Form1Controls& c) {
    QMenuBar* bar = window.menuBar();
    auto add = [](QMenu* menu, const QString& caption, const char* name) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    QMenu* file = bar->addMenu(QStringLiteral("File"));
    c.iDefault = add(file, QStringLiteral("Reimposta valori di partenza"), "iDefault");
    c.iupgrade = add(file, QStringLiteral("Controlla aggiornamenti automatico"), "iupgrade");
    c.iupgrademanuale =
        add(file, QStringLiteral("Controlla aggiornamenti manuale"), "iupgrademanuale");
    QMenu* tools = bar->addMenu(QStringLiteral("Strumenti"));
    c.iAdvanced = add(tools, QStringLiteral("Fourier (di prova)"), "iAdvanced");
    c.iReg = add(tools, QStringLiteral("Imposta Regolazioni"), "iReg");
    c.iReadRecord = add(tools, QStringLiteral("Leggi file registrazione"), "iReadRecord");
    c.idelMark = add(tools, QStringLiteral("Elimina tutti i mark"), "idelMark");
    c.enote = add(tools, QStringLiteral("Esporta note e mark"), "enote");
    c.iWAV = add(tools, QStringLiteral("Converti in formato WAV"), "iWAV");
    // The colours submenu appears between "Converti in formato WAV" and "Analizzatore WAV" because
    // it is added between them.
    QMenu* colours = tools->addMenu(QStringLiteral("Imposta colori grafico"));
    c.iColIncresp = add(colours, QStringLiteral("colore Increspatura"), "iColIncresp");
    c.iColMarea = add(colours, QStringLiteral("colore marea"), "iColMarea");
    c.iWAVAanlizer = add(tools, QStringLiteral("Analizzatore WAV"), "iWAVAanlizer");
    // An action put straight on the bar, with no menu below it, fires as soon as it is clicked.
    // The add() helper works on menus, so the name is set by hand here.
    c.iInfo = bar->addAction(QStringLiteral("Info"));
    c.iInfo->setObjectName(QStringLiteral("iInfo"));
    c.iFine = bar->addAction(QStringLiteral("Fine"));
    c.iFine->setObjectName(QStringLiteral("iFine"));
}

}  // namespace

// Replaces the widget's whole style sheet and does not merge with it. On a widget made by Lamp(),
// for example, the black border would go along with the white fill.
void SetBackColour(QWidget& widget, uint32_t colour) {
    widget.setStyleSheet(QStringLiteral("background-color: %1;").arg(ColourCss(colour)));
}

// An empty sheet removes everything set on the widget itself, not just the colour, and it falls
// back to the style of its parents and the application.
void ClearBackColour(QWidget& widget) {
    widget.setStyleSheet(QString());
}

// Fills the struct with pointers that the window owns through its menu bar and central widget, so
// they must not be deleted by hand or used after the window is gone. Call it once per window: a
// second call would add the menus to the same bar again.
void BuildForm1(QMainWindow& window, Form1Controls& c) {
    BuildMenus(window, c);
    auto* central = new QWidget(&window);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(2);
    BuildTracePanel(central, column, c);

    auto* frames = new QGridLayout;
    frames->setSpacing(2);
    column->addLayout(frames);
    // The stretch takes the spare height below the frames, so a taller window does not pull the
    // two rows apart.
    column->addStretch(1);

    // First row.
    auto* firstRow = new QHBoxLayout;
    firstRow->addWidget(ChannelFrame(QStringLiteral("Canali (1 e 2) attivi "), c.ch_channel[0],
                                     "increspature", 0, c.ch_channel[1], "marea", 1));
    QGroupBox* record = Frame(QString::fromUtf8("n° record"));
    c.tx_recordN = NumberBox("tx_recordN", QStringLiteral("0"), 64);
    // A layout constructed with a widget installs itself there, so its pointer need not be kept
    // after the one control is added.
    Tight(new QVBoxLayout(record))->addWidget(c.tx_recordN);
    firstRow->addWidget(record);
    // One caption heads both labels. The stretch between them pushes the start time to the left
    // end and the current time to the right, under their halves of the text.
    QGroupBox* times = Frame(QStringLiteral("Ora inizio          -      Ora attuale"));
    auto* timesLayout = Tight(new QHBoxLayout(times));
    c.lbinizio = Named(new QLabel(QStringLiteral("00:00:00")), "lbinizio");
    c.lb_tempoT = Named(new QLabel(QStringLiteral("00:00:00")), "lb_tempoT");
    timesLayout->addWidget(c.lbinizio);
    timesLayout->addStretch(1);
    timesLayout->addWidget(c.lb_tempoT);
    firstRow->addWidget(times);
    QGroupBox* elapsed = Frame(QStringLiteral("Tempo trascorso "));
    c.lb_tempoTrascorso = Named(new QLabel(QStringLiteral("00:00:00")), "lb_tempoTrascorso");
    Tight(new QVBoxLayout(elapsed))->addWidget(c.lb_tempoTrascorso);
    firstRow->addWidget(elapsed);
    QGroupBox* notes = Frame(QString());
    auto* notesLayout = Tight(new QGridLayout(notes));
    c.cmd_note = Button(QStringLiteral("Note"), "cmd_note", 50);
    c.cmd_listaMark = Button(QStringLiteral("Lista mark"), "cmd_listaMark", 70);
    // The box has no text of its own; the tooltip is what explains it.
    c.show_note = Named(new QCheckBox, "show_note");
    c.show_note->setChecked(true);
    c.show_note->setToolTip(
        QStringLiteral("attiva/disattiva la visualizzazione delle note inserite sui mark "));
    notesLayout->addWidget(c.cmd_note, 0, 0);
    notesLayout->addWidget(c.show_note, 0, 1);
    notesLayout->addWidget(c.cmd_listaMark, 1, 0, 1, 2);
    firstRow->addWidget(notes);
    firstRow->addWidget(FrequencyFrame(c));
    firstRow->addStretch(1);
    frames->addLayout(firstRow, 0, 0);

    // Second row.
    auto* secondRow = new QHBoxLayout;
    // The indices run backwards here: ch_channel[3] is the upper box, ch_channel[2] the lower. So
    // 0 and 3 are "increspature" while 1 and 2 are "marea", and a loop over the array does not
    // follow the order on screen.
    secondRow->addWidget(ChannelFrame(QStringLiteral("Canali (3 e 4) attivi "), c.ch_channel[3],
                                      "increspature", 3, c.ch_channel[2], "marea", 2));
    secondRow->addWidget(PlaybackFrame(c));
    secondRow->addWidget(RecordFrame(c));
    secondRow->addWidget(SpeedFrame(c));
    c.tx_flynote = Named(new QPlainTextEdit, "tx_flynote");
    c.tx_flynote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Both colours go into one arg() call, which fills %1 and %2 in a single pass.
    c.tx_flynote->setStyleSheet(QStringLiteral("background-color: %1; color: %2;")
                                    .arg(ColourCss(0xC0FFFF), ColourCss(0xC00000)));
    c.tx_flynote->setFixedSize(128, 64);
    secondRow->addWidget(c.tx_flynote);
    secondRow->addStretch(1);
    frames->addLayout(secondRow, 1, 0);

    // Row 0, column 1, two rows high: the peaks frame stands to the right of both rows, which
    // share column 0.
    frames->addWidget(PeaksFrame(c), 0, 1, 2, 1);
    // The window takes ownership of the central widget, and with it of the frames and controls
    // placed inside.
    window.setCentralWidget(central);
}

}  // namespace virelo
