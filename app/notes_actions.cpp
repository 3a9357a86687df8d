#include "app/notes_actions.h"

#include <QFileInfo>

#include "annotations/notes_export.h"
#include "annotations/recording_notes.h"
#include "annotations/title_comparison.h"
#include "common/dialog_folder.h"
#include "export/notes_text_export.h"

namespace virelo {
namespace {

const QString kFilter = QStringLiteral("Text files (*.TXT)|*.txt");
const QString kNotesFileEnding = QStringLiteral("_note.txt");
const QString kNoRecording = QStringLiteral("Per inserire le note devi prima aprire un file");

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

NotesActions::NotesActions(Parts parts, QObject* parent)
    : QObject(parent), parts_(std::move(parts)) {}

NotesActions::~NotesActions() {
    delete notes_.data();
    delete knobs_.data();
}

void NotesActions::warn(const std::string& message) {
    parts_.dialogs.inform(Text(message), BoxIcon::Exclamation);
}

void NotesActions::annotationsChangedElsewhere(const std::string& foldedTitle) {
    if (notes_ && FoldedTitle(notes_->title()) == foldedTitle)
        notes_->reloadUnlessEdited();
}

void NotesActions::openNotes() {
    if (parts_.current.empty()) {
        parts_.dialogs.inform(kNoRecording);
        return;
    }
    if (!notes_) {
        notes_ =
            new NotesWindow(NotesWindow::Parts{parts_.dialogs, parts_.annotations, parts_.current},
                            parts_.mainWindow);
    }
    notes_->show();
    notes_->raise();
    notes_->activateWindow();
}

void NotesActions::adopt(const NotesExportSource& source) {
    parts_.current.adopt(source.path, source.title, source.infoText);
}

bool NotesActions::adoptRecording(const QString& path) {
    Result<NotesExportSource> source = OpenNotesExportSource(path.toStdString());
    if (!source.ok()) {
        warn(source.message());
        return false;
    }
    adopt(source.value());
    return true;
}

// What a Stop would end now, for the question before it; nothing when
// nothing runs.
QString NotesActions::runningWork() const {
    const RunState& run = parts_.run;
    if (run.idle() || run.stopRequested())
        return {};
    if (run.recording())
        return QStringLiteral("la registrazione in corso");
    return run.live() ? QStringLiteral("la lettura in corso")
                      : QStringLiteral("la riproduzione in corso");
}

void NotesActions::exportNotesAndMarks() {
    QString chosen = parts_.dialogs.openFile(kFilter);
    if (chosen.isEmpty())
        return;  // the current recording stays as it was
    Result<NotesExportSource> source = OpenNotesExportSource(chosen.toStdString());
    if (!source.ok()) {
        warn(source.message());
        return;
    }
    Result<NotesExportContent> content = LoadNotesExportContent(
        parts_.annotations, source.value().title, source.value().creationText);
    if (!content.ok()) {
        warn(content.message());
        return;
    }
    NotesExportText text = BuildNotesExport(content.value());

    // The recording's own name would hit the recording: the proposal adds
    // "_note".
    QString output = parts_.dialogs.saveFile(kFilter, ProposedFileName(chosen, kNotesFileEnding));
    if (output.isEmpty())
        return;  // nothing stopped, nothing changed
    const std::string outPath = output.toStdString();
    if (ExportWouldHitRecording(source.value(), outPath)) {
        warn(std::string(kExportSameTitleMessage));
        return;
    }
    // The export ends what runs: never without the user's word.
    if (const QString work = runningWork(); !work.isEmpty()) {
        if (!parts_.dialogs.askYesNo(QString::fromUtf8("Esportare note e mark ferma %1. "
                                                       "Continuare?")
                                         .arg(work),
                                     BoxIcon::Question, DefaultAnswer::No))
            return;
    }
    parts_.run.requestStop();
    // The recording is the current one from now on, also after the export:
    // marks, notes and knob settings keep going to its title.
    adopt(source.value());

    // The save dialog has asked before giving a file that exists; a file
    // that appeared since is not replaced.
    ReplacePolicy policy =
        QFileInfo::exists(output) ? ReplacePolicy::ReplaceExisting : ReplacePolicy::KeepExisting;
    if (Status written = WriteNotesExportFile(outPath, text.bytes, policy); !written.ok()) {
        warn(written.message());
        return;
    }
    if (text.charactersReplaced)
        warn(std::string(kExportCharactersReplacedMessage));
    parts_.dialogs.inform(Text(kExportDoneMessage));
}

KnobWindow& NotesActions::knobWindow() {
    if (!knobs_) {
        knobs_ = new KnobWindow(
            KnobWindow::Parts{parts_.dialogs, parts_.annotations, parts_.current,
                              [this](const QString& path) { return adoptRecording(path); }},
            parts_.mainWindow, parts_.bandGraph);
    }
    return *knobs_;
}

void NotesActions::showKnobWindow() {
    KnobWindow& window = knobWindow();
    window.show();
    window.raise();
    window.activateWindow();
}

void NotesActions::placeKnobWindowIfShown() {
    if (knobs_ && knobs_->isVisible())
        knobs_->place();
}

void NotesActions::applyPlaybackKnobs(const std::array<int, 4>& knobs, bool stored) {
    auto position = [](int value) {
        return static_cast<std::int16_t>(std::clamp(value, kKnobMinimum, kKnobMaximum));
    };
    knobWindow().setKnobs(
        {position(knobs[0]), position(knobs[1]), position(knobs[2]), position(knobs[3])});
    // Only a recording with a stored row brings the window up.
    if (stored)
        showKnobWindow();
}

}  // namespace virelo
