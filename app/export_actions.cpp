/*
 * Carries one export at a time from the menu command to its closing message. start() asks for the
 * recording and the output, loads the annotations and begins an exporter; a timer then calls
 * runSlice(), which exports some records and rearms the timer until end() reports the outcome. A
 * non-null exporter_ is what marks an export as running, so it has to be cleared on failure as
 * well as at the end. Once past the busy check, each early exit of start() emits finished(false).
 */
#include "app/export_actions.h"

#include <QFile>
#include <QFileInfo>

#include "common/dialog_folder.h"
#include "common/user_settings.h"
#include "export/csv_export.h"
#include "export/edf_export.h"
#include "export/export_annotations.h"
#include "export/staged_file.h"
#include "recording/recording_path.h"

namespace virelo {
namespace {

const QString kEdfFilter = QStringLiteral("File EDF+ (*.edf)|*.edf");
const QString kCsvFilter = QStringLiteral("File CSV (*.csv)|*.csv");
const QString kLineBreak = QStringLiteral("\r\n");

// Converts to the byte form of file names that the export code takes; FromLocal goes the other way
// for paths shown to the user.
std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString FromLocal(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QString Message(const Status& status) {
    return QString::fromStdString(status.message());
}

}  // namespace

QString ExportEdfCaption() {
    return QStringLiteral("Esporta EDF+") + QChar(0x2026);
}

QString ExportCsvCaption() {
    return QStringLiteral("Esporta CSV") + QChar(0x2026);
}

ExportActions::ExportActions(Dialogs& dialogs, WaitWindow& wait, AnnotationStore& annotations,
                             QObject* parent)
    : QObject(parent), dialogs_(dialogs), wait_(wait), annotations_(annotations) {
    // Single shot with no delay: the next slice is armed only after the current one has returned,
    // and the event loop gets a turn in between, which keeps the windows responsive.
    slice_.setSingleShot(true);
    slice_.setInterval(0);
    connect(&slice_, &QTimer::timeout, this, &ExportActions::runSlice);
}

ExportActions::~ExportActions() {
    // The wait window is only referenced here, not owned, so it would stay on screen if a running
    // export were dropped without hiding it.
    if (exporter_) {
        exporter_->abandon();
        wait_.hideWaiting();
    }
}

void ExportActions::exportEdf() {
    start(Format::Edf);
}

void ExportActions::exportCsv() {
    start(Format::Csv);
}

void ExportActions::start(Format format) {
    // A refused request emits no finished(), because the export already running will emit its own.
    if (busy()) {
        dialogs_.inform(QStringLiteral("Un'esportazione è già in corso: attendere che finisca"),
                        BoxIcon::Exclamation);
        return;
    }
    const QString recording = dialogs_.openFile(RecordingFilter());
    if (recording.isEmpty()) {
        emit finished(false);
        return;
    }

    bool replace = false;
    const QString output = chooseOutput(format, recording, &replace);
    if (output.isEmpty()) {
        emit finished(false);
        return;
    }

    const std::string recordingPath = LocalPath(recording);
    // Loaded before an exporter exists, so a failure here needs nothing beyond the message and the
    // signal.
    Result<ExportAnnotations> annotations =
        LoadExportAnnotations(annotations_, FileTitle(recordingPath));
    if (!annotations) {
        dialogs_.inform(QString::fromStdString(annotations.message()), BoxIcon::Critical);
        emit finished(false);
        return;
    }

    ExportOptions options;
    options.voltRange = voltRange_;
    options.replace = replace ? ReplacePolicy::ReplaceExisting : ReplacePolicy::KeepExisting;
    options.csvStyle = csvStyle_;
    Status status;
    if (format == Format::Edf) {
        auto exporter = std::make_unique<EdfExport>();
        status = exporter->begin(recordingPath, LocalPath(output), annotations.value(), options);
        exporter_ = std::move(exporter);
    } else {
        auto exporter = std::make_unique<CsvExport>();
        status = exporter->begin(recordingPath, LocalPath(output), annotations.value(), options);
        exporter_ = std::move(exporter);
    }
    format_ = format;
    // exporter_ is already set at this point; without the reset busy() would stay true and refuse
    // later exports.
    if (!status.ok()) {
        exporter_.reset();
        dialogs_.inform(Message(status), BoxIcon::Critical);
        emit finished(false);
        return;
    }
    // Shown only once begin() has succeeded, so its error message never competes with the wait
    // window.
    wait_.showWaiting();
    slice_.start();
}

// Settles all the names before anything is written: it completes the extension, asks about
// existing files the save dialog did not cover, and lastly refuses an output that is the recording
// itself.
QString ExportActions::chooseOutput(Format format, const QString& recording, bool* replace) {
    const QString extension =
        format == Format::Edf ? QStringLiteral(".edf") : QStringLiteral(".csv");
    QString output = dialogs_.saveFile(format == Format::Edf ? kEdfFilter : kCsvFilter,
                                       ProposedFileName(recording, extension));
    if (output.isEmpty())
        return {};
    // The save dialog asked before giving a file that exists.
    *replace = QFileInfo::exists(output);
    // "prova" becomes "prova.csv", a name the save dialog never asked about, so its existence is
    // checked anew. "prova.CSV" stays as typed, since case is ignored.
    if (!output.endsWith(extension, Qt::CaseInsensitive)) {
        output += extension;
        if (QFileInfo::exists(output)) {
            if (!mayReplace(output))
                return {};
            *replace = true;
        }
    }
    QStringList outputs{output};
    if (format == Format::Csv) {
        // A CSV export has two companion files whose names derive from the output path. The user
        // has not seen those names yet, so each existing one gets its own question, and a single
        // No gives up the whole export.
        for (const std::string& companion :
             {MarksCsvPath(LocalPath(output)), InfoCsvPath(LocalPath(output))}) {
            const QString path = FromLocal(companion);
            outputs << path;
            if (QFileInfo::exists(path)) {
                if (!mayReplace(path))
                    return {};
                *replace = true;
            }
        }
    }
    // Compared after the extension and the companions are known, since any of these paths could
    // turn out to be the recording being read.
    for (const QString& path : outputs) {
        if (SameFile(LocalPath(path), LocalPath(recording))) {
            dialogs_.inform(QStringLiteral("Il file ") + path +
                                QStringLiteral(" è la registrazione stessa: scegliere un altro "
                                               "nome per l'esportazione"),
                            BoxIcon::Exclamation);
            return {};
        }
    }
    return output;
}

bool ExportActions::mayReplace(const QString& path) {
    // No is the default answer, so a hasty Enter keeps the existing file.
    return dialogs_.askYesNo(QStringLiteral("Il file ") + path + QStringLiteral(" esiste già.") +
                                 kLineBreak + QStringLiteral("Vuoi sostituirlo?"),
                             BoxIcon::Exclamation, DefaultAnswer::No);
}

void ExportActions::runSlice() {
    if (!exporter_)
        return;
    // finish() runs only after a step that succeeded and left nothing to do, and its status
    // becomes the result of the export. A failed step goes to end() without finish().
    Status status = exporter_->step(kRecordsPerSlice);
    if (status.ok() && exporter_->done()) {
        end(exporter_->finish());
        return;
    }
    if (!status.ok()) {
        end(status);
        return;
    }
    slice_.start();
}

void ExportActions::end(const Status& status) {
    wait_.hideWaiting();
    // Taken out of the member before any message or signal, so busy() is already false when a slot
    // of finished() wants to start another export. The local pointer keeps the summary alive while
    // the text is built.
    std::unique_ptr<RecordingExport> exporter = std::move(exporter_);
    if (!status.ok()) {
        dialogs_.inform(Message(status), BoxIcon::Critical);
        emit finished(false);
        return;
    }
    const ExportSummary& summary = exporter->summary();
    QString text = format_ == Format::Edf ? QStringLiteral("Esportazione EDF+ completata:")
                                          : QStringLiteral("Esportazione CSV completata:");
    for (const std::string& file : summary.files)
        text += kLineBreak + FromLocal(file);
    // Marks left out and shortened texts do not make the export fail: they add lines to the
    // message, and finished(true) still follows.
    if (summary.marksOutside > 0) {
        text +=
            kLineBreak +
            QStringLiteral("%1 mark fuori dai dati della registrazione non sono stati esportati")
                .arg(summary.marksOutside);
    }
    if (summary.annotationsShortened > 0) {
        text += kLineBreak + QStringLiteral(
                                 "%1 testi (nota, commento o commenti dei mark) sono stati "
                                 "accorciati per stare nell'EDF+: per intero sono in \"Esporta "
                                 "note e mark\"")
                                 .arg(summary.annotationsShortened);
    }
    dialogs_.inform(text, BoxIcon::Information);
    emit finished(true);
}

namespace {
const QString kCsvStyleKey = QStringLiteral("export/csvStyle");
}

// Any stored text other than "it" gives the plain style, which is how the "C" written by
// RememberCsvStyle is read back.
CsvStyle RememberedCsvStyle() {
    return LoadUserSetting(kCsvStyleKey) == QStringLiteral("it") ? CsvStyle::Italian
                                                                 : CsvStyle::Plain;
}

void RememberCsvStyle(CsvStyle style) {
    StoreUserSetting(kCsvStyleKey,
                     style == CsvStyle::Italian ? QStringLiteral("it") : QStringLiteral("C"));
}

}  // namespace virelo
