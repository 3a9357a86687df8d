#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "annotations/annotation_store.h"
#include "common/status.h"

namespace virelo {

// The note on a whole recording and its four knob positions, as the notes
// window and the knob window load and store them: one RegInfo row per
// recording, looked for before one is added, so that a row made by one
// window keeps what the other stored in it.

// The note of the recording's first RegInfo row; nothing when it has no row
// or the row has no note.
Result<std::optional<std::string>> LoadRecordingNote(AnnotationStore& db, std::string_view title);

// Whether a note holds nothing worth storing: only spaces, tabs and line
// breaks.
bool IsBlankNote(std::string_view text);

// Stores the note: in the recording's RegInfo row when it has one (its knob
// positions stay), else in a new row whose knob columns stay empty.
Status SaveRecordingNote(AnnotationStore& db, std::string_view title, std::string_view text);
// The same over the note as it was loaded (none: there was none). Nothing
// is stored when another user or program changed it since: the conflict
// says who and when.
Result<std::optional<NoteConflict>> SaveRecordingNoteOver(AnnotationStore& db,
                                                          std::string_view title,
                                                          const std::optional<std::string>& loaded,
                                                          std::string_view text);
// "La nota di questa registrazione è stata modificata da un altro utente
// alle 14:05 (bruno). Sostituirla con il testo scritto qui?"
std::string NoteChangedByOtherQuestion(const NoteConflict& conflict);

// The knob positions of a row; a column left empty counts as 0.
KnobSettings KnobsOfRow(const RecordingInfoRow& row);

// The knob positions stored for the recording (its first RegInfo row);
// nothing when it has no row.
Result<std::optional<KnobSettings>> LoadKnobSettings(AnnotationStore& db, std::string_view title);

// Stores the four positions: in the recording's RegInfo row when it has one
// (its note stays), else in a new row whose note stays empty.
Status SaveKnobSettings(AnnotationStore& db, std::string_view title, const KnobSettings& knobs);

// Line breaks as the notes are stored (CR LF, as the export writes them)
// and as a text box holds them (LF). Either accepts CR LF, lone CR and lone
// LF.
std::string WithCrLfBreaks(std::string_view text);
std::string WithLfBreaks(std::string_view text);

}  // namespace virelo
