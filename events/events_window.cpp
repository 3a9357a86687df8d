/*
 * Lets the user set up a detection, run it and keep its results, all on the window's own thread. A
 * run opens a scan, then examines it slice by slice through zero-length timers, so that painting
 * and clicks get their turn in between; at the end the events pass into the model, which feeds the
 * table, the marks and the CSV file. The presence of scan_ means a run is under way, and
 * runNumber_ tells its slices from those of an earlier run. Each change of state goes through
 * setRunning, which derives the enabled buttons from the model and the database, so the model must
 * be up to date before it is called.
 */
#include "events/events_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "events/event_list_model.h"
#include "events/event_marks.h"
#include "events/event_table.h"
#include "recording/recording_path.h"

namespace virelo {
namespace {

// Data records examined between two returns to the event loop.
constexpr int64_t kRecordsPerSlice = 64;

// The order of the calls matters: a spin box rounds to the decimals in force and clamps to its
// range, which at first are 2 decimals and at most 99.99. A slope given to 4 decimals or a large
// default would be altered if the value were set first. The parent owns the box.
QDoubleSpinBox* NumberBox(const char* name, double value, double highest, int decimals,
                          QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(decimals);
    box->setRange(0, highest);
    box->setValue(value);
    box->setMinimumWidth(120);
    return box;
}

}  // namespace

// The title is taken from path_, not from the parameter, which has been moved from by then; this
// needs path_ to be declared before title_. db may be null, and the mark functions are then
// disabled.
EventsWindow::EventsWindow(std::string path, std::vector<RecordingGap> gaps, AnnotationStore* db,
                           Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window),
      path_(std::move(path)),
      title_(FileTitle(path_)),
      gaps_(std::move(gaps)),
      db_(db),
      dialogs_(dialogs) {
    setObjectName(QStringLiteral("frmEvents"));
    setWindowTitle(QStringLiteral("Rileva eventi - ") + QString::fromStdString(title_));
    // The boxes start at the detector's own defaults, so an untouched window runs with those.
    const DetectorSettings defaults;
    baseline_ = NumberBox("baseline", defaults.baselineSeconds, 86400, 1, this);
    threshold_ = NumberBox("threshold", defaults.thresholdNoise, 1000, 3, this);
    thresholdInVolts_ = new QCheckBox(QStringLiteral("in volt"), this);
    thresholdInVolts_->setObjectName(QStringLiteral("thresholdInVolts"));
    minSlope_ = NumberBox("minSlope", defaults.minSlopeVoltsPerSecond, 1000, 4, this);
    refractory_ = NumberBox("refractory", defaults.refractorySeconds, 3600, 2, this);
    fastRise_ = NumberBox("fastRise", defaults.fastMaxRiseSeconds, 3600, 2, this);
    fastWidth_ = NumberBox("fastWidth", defaults.fastMaxHalfWidthSeconds, 3600, 2, this);
    channel_ = new QComboBox(this);
    channel_->setObjectName(QStringLiteral("channel"));
    // The order is relied on by run: index 0 stands for all channels, and the other indexes equal
    // the channel number.
    channel_->addItems({QStringLiteral("Tutti"), QStringLiteral("1"), QStringLiteral("2"),
                        QStringLiteral("3"), QStringLiteral("4")});

    auto* thresholdRow = new QHBoxLayout;
    thresholdRow->addWidget(threshold_);
    thresholdRow->addWidget(thresholdInVolts_);
    thresholdRow->addStretch(1);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow(QStringLiteral("Canale"), channel_);
    form->addRow(QStringLiteral("Linea di base (s)"), baseline_);
    auto* thresholdCaption = new QLabel(QStringLiteral("Soglia (× rumore)"), this);
    form->addRow(thresholdCaption, thresholdRow);
    // Only the caption follows the check box. The number stays as typed and is read in the new
    // unit by settings.
    connect(thresholdInVolts_, &QCheckBox::toggled, thresholdCaption,
            [thresholdCaption](bool volts) {
                thresholdCaption->setText(volts ? QStringLiteral("Soglia (V)")
                                                : QStringLiteral("Soglia (× rumore)"));
            });
    form->addRow(QStringLiteral("Pendenza minima (V/s)"), minSlope_);
    form->addRow(QStringLiteral("Tempo refrattario (s)"), refractory_);
    form->addRow(QStringLiteral("Rapido: salita fino a (s)"), fastRise_);
    form->addRow(QStringLiteral("Rapido: semiampiezza fino a (s)"), fastWidth_);

    run_ = new QPushButton(QStringLiteral("Rileva"), this);
    run_->setObjectName(QStringLiteral("run"));
    stop_ = new QPushButton(QStringLiteral("Ferma"), this);
    stop_->setObjectName(QStringLiteral("stop"));
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    // The bar counts thousandths, as runSlice multiplies the scan's fraction by 1000.
    progress_->setRange(0, 1000);
    progress_->setValue(0);
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(run_);
    runRow->addWidget(stop_);
    runRow->addWidget(progress_, 1);

    model_ = new EventListModel(this);
    // Sorting happens in this proxy and leaves the model's order alone, so a row of the table is
    // not a row of the model.
    sorted_ = new QSortFilterProxyModel(this);
    sorted_->setSourceModel(model_);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("table"));
    table_->setModel(sorted_);
    table_->setSortingEnabled(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    counts_ = new QLabel(this);
    counts_->setObjectName(QStringLiteral("counts"));
    stored_ = new QLabel(this);
    stored_->setObjectName(QStringLiteral("stored"));
    saveMarks_ = new QPushButton(QStringLiteral("Salva come mark"), this);
    saveMarks_->setObjectName(QStringLiteral("saveMarks"));
    deleteMarks_ = new QPushButton(QStringLiteral("Elimina mark di evento"), this);
    deleteMarks_->setObjectName(QStringLiteral("deleteMarks"));
    saveCsv_ = new QPushButton(QStringLiteral("Salva CSV…"), this);
    saveCsv_->setObjectName(QStringLiteral("saveCsv"));
    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(saveMarks_);
    saveRow->addWidget(deleteMarks_);
    saveRow->addWidget(saveCsv_);
    saveRow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(runRow);
    layout->addWidget(table_, 1);
    layout->addWidget(counts_);
    layout->addWidget(stored_);
    layout->addLayout(saveRow);
    resize(720, 640);

    connect(run_, &QPushButton::clicked, this, &EventsWindow::run);
    connect(stop_, &QPushButton::clicked, this, &EventsWindow::stop);
    connect(saveMarks_, &QPushButton::clicked, this, &EventsWindow::saveMarks);
    connect(deleteMarks_, &QPushButton::clicked, this, &EventsWindow::deleteMarks);
    connect(saveCsv_, &QPushButton::clicked, this, &EventsWindow::saveCsv);
    // The clicked row is one of the sorted table and has to be mapped back to the model; used
    // directly, it would name another event once the table is sorted differently.
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        const QModelIndex row = sorted_->mapToSource(index);
        const auto& events = model_->events();
        if (row.isValid() && row.row() < static_cast<int>(events.size()))
            emit playbackWanted(QString::fromStdString(path_),
                                events[static_cast<size_t>(row.row())].onsetRecord);
    });
    // Comes after the model and the buttons are made, since it reads the one and sets the others.
    setRunning(false);
    showStoredMarks();
}

// Destroying the window during a run is allowed: the scan's destructor stops and joins its thread,
// and timers with this window as context no longer fire.
EventsWindow::~EventsWindow() = default;

DetectorSettings EventsWindow::settings() const {
    DetectorSettings settings;
    settings.baselineSeconds = baseline_->value();
    // The one box fills one of two fields according to its unit; the other field keeps its
    // default.
    if (thresholdInVolts_->isChecked())
        settings.thresholdVolts = threshold_->value();
    else
        settings.thresholdNoise = threshold_->value();
    settings.minSlopeVoltsPerSecond = minSlope_->value();
    settings.refractorySeconds = refractory_->value();
    settings.fastMaxRiseSeconds = fastRise_->value();
    settings.fastMaxHalfWidthSeconds = fastWidth_->value();
    return settings;
}

// The new scan stays local until it has opened, so a refused setting or an unreadable file leaves
// the events of the last run in the table.
void EventsWindow::run() {
    auto scan = std::make_unique<RecordingEventScan>();
    std::vector<int> channels;
    // An empty list, left for index 0, is taken by the scan as all four channels.
    if (channel_->currentIndex() > 0)
        channels = {channel_->currentIndex()};
    if (Status opened = scan->open(path_, gaps_, settings(), channels); !opened) {
        dialogs_.inform(QString::fromStdString(opened.message()), BoxIcon::Exclamation);
        return;
    }
    scan_ = std::move(scan);
    model_->setEvents({});
    counts_->setText(QStringLiteral("Rilevamento in corso…"));
    progress_->setValue(0);
    setRunning(true);
    // The slice carries its run's number by value. If the user stops and starts again before a
    // queued slice fires, scan_ is set once more but the numbers differ, and the old slice ends
    // instead of stepping the new scan alongside its own chain.
    const int run = ++runNumber_;
    QTimer::singleShot(0, this, [this, run] { runSlice(run); });
}

void EventsWindow::runSlice(int run) {
    // A slice of a run stopped meanwhile (another may have begun) goes.
    if (!scan_ || run != runNumber_)
        return;
    // On failure the scan is dropped and the buttons are set back before the message appears, so
    // the window is already idle while it is shown. The table stays empty, as run cleared it.
    if (Status stepped = scan_->step(kRecordsPerSlice); !stepped) {
        scan_.reset();
        setRunning(false);
        counts_->setText(QString());
        dialogs_.inform(QString::fromStdString(stepped.message()), BoxIcon::Exclamation);
        return;
    }
    progress_->setValue(static_cast<int>(scan_->progress() * 1000));
    if (scan_->done()) {
        finish();
        return;
    }
    // The next slice is queued only after this one is done, so at most one slice of the current
    // run is waiting.
    QTimer::singleShot(0, this, [this, run] { runSlice(run); });
}

void EventsWindow::stop() {
    if (!scan_)
        return;
    // Ends the scan's thread and makes the slice still queued return at once. The events found so
    // far go with the scan.
    scan_.reset();
    setRunning(false);
    counts_->setText(QStringLiteral("Rilevamento fermato: nessun evento mostrato"));
}

void EventsWindow::finish() {
    // The events must be fetched before the scan is dropped, and the model filled before
    // setRunning, which enables saving only when it holds events.
    model_->setEvents(scan_->events());
    scan_.reset();
    // Each finished run goes back to ascending order by the third column, whatever sorting the
    // user had chosen before.
    table_->sortByColumn(2, Qt::AscendingOrder);
    setRunning(false);
    // trimmed takes off the line end that closes the counts text.
    counts_->setText(
        QString::fromStdString(EventCountsText(CountEvents(model_->events()))).trimmed());
}

// Saving marks needs a database and events, the CSV file needs only events, and deleting marks
// needs only a database, since marks of an earlier session can be removed without a run.
void EventsWindow::setRunning(bool running) {
    run_->setEnabled(!running);
    stop_->setEnabled(running);
    saveMarks_->setEnabled(!running && !model_->events().empty() && db_);
    saveCsv_->setEnabled(!running && !model_->events().empty());
    deleteMarks_->setEnabled(!running && db_);
}

void EventsWindow::showStoredMarks() {
    if (!db_) {
        stored_->setText(QStringLiteral("Database delle annotazioni non disponibile"));
        return;
    }
    // Marks are looked up by the file's title, the same key saveMarks and deleteMarks use.
    Result<std::vector<EventMarkRow>> stored = db_->listEventMarks(title_);
    if (!stored) {
        stored_->setText(QString::fromStdString(stored.message()));
        return;
    }
    stored_->setText(QStringLiteral("Mark di evento salvati: %1").arg(stored.value().size()));
}

void EventsWindow::saveMarks() {
    if (!db_ || model_->events().empty())
        return;
    Result<std::vector<EventMarkRow>> stored = db_->listEventMarks(title_);
    // The question is asked only when earlier marks were found; a first save goes straight on.
    if (stored && !stored.value().empty() &&
        !dialogs_.askYesNo(QStringLiteral("I %1 mark di evento salvati prima saranno sostituiti. "
                                          "I mark dell'utente restano. Continuare?")
                               .arg(stored.value().size()),
                           BoxIcon::Question))
        return;
    if (Status saved = SaveEventMarks(*db_, title_, model_->events()); !saved) {
        dialogs_.inform(QString::fromStdString(saved.message()), BoxIcon::Exclamation);
        return;
    }
    // The count is read again from the database, so the label shows what is stored there.
    showStoredMarks();
    dialogs_.inform(QStringLiteral("%1 eventi salvati come mark").arg(model_->events().size()));
}

void EventsWindow::deleteMarks() {
    if (!db_)
        return;
    if (!dialogs_.askYesNo(QStringLiteral("Eliminare i mark di evento di %1? I mark dell'utente "
                                          "restano.")
                               .arg(QString::fromStdString(title_)),
                           BoxIcon::Question))
        return;
    // Replacing the marks with an empty list is what deletes them. The events in the table are
    // untouched and can be saved again.
    if (Status removed = db_->replaceEventMarks(title_, {}); !removed) {
        dialogs_.inform(QString::fromStdString(removed.message()), BoxIcon::Exclamation);
        return;
    }
    showStoredMarks();
}

void EventsWindow::saveCsv() {
    // The suggested name drops the title's last extension: "a.b.dat" gives "a.b_eventi.csv".
    // Without a dot, rfind returns npos and the whole title is kept.
    const QString chosen =
        dialogs_.saveFile(QStringLiteral("CSV (*.csv)|*.csv"),
                          QString::fromStdString(title_.substr(0, title_.rfind('.'))) +
                              QStringLiteral("_eventi.csv"));
    // An empty name means that no file was chosen, and nothing is written. The rows written below
    // follow the model's order, not the table's current sorting.
    if (chosen.trimmed().isEmpty())
        return;
    // The dialog has asked before replacing a file.
    if (Status saved =
            SaveEventsCsv(chosen.toStdString(), model_->events(), ReplacePolicy::ReplaceExisting);
        !saved)
        dialogs_.inform(QString::fromStdString(saved.message()), BoxIcon::Exclamation);
}

}  // namespace virelo
