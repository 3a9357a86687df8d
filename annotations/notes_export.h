#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "annotations/annotation_store.h"
#include "common/status.h"

namespace virelo {

// What the text export of a recording's notes and marks holds. Texts are
// UTF-8, as the program keeps them.
struct NotesExportContent {
    std::string title;                // the recording's file title
    std::string creationText;         // header field 2, trimmed: date, time and settings
    std::optional<std::string> note;  // the note on the whole recording
    std::vector<MarkListRow> marks;   // ascending by record number
};

// The note (of the first RegInfo row) and the marks stored under the title.
Result<NotesExportContent> LoadNotesExportContent(AnnotationStore& db, std::string_view title,
                                                  std::string_view creationText);

// The export file's bytes.
struct NotesExportText {
    std::string bytes;
    // Some character of a title, note or comment has no Windows-1252 byte
    // and was written as '?'.
    bool charactersReplaced = false;
};

// The export file, in Windows-1252 with every line ended by CR LF:
//   "Nome del file: " title
//   "Data e ora creazione file: " creation text
//   the note (an empty line when there is none)
//   "-------------- Mark e commenti --------------"
// then three lines per mark: "n° record=" and its record number (nothing
// after "=" for a row without one), its comment
// or " senza commento " when it has none, an empty line. Line breaks inside
// a note or a comment are written as they are stored.
NotesExportText BuildNotesExport(const NotesExportContent& content);

// The export is refused when its file would have the recording's file
// title, wherever its folder.
bool ExportTitleIsRecordingTitle(std::string_view exportTitle, std::string_view recordingTitle);

// The texts the export shows.
inline constexpr std::string_view kExportSameTitleMessage =
    "Attenzione il nome del file per esportare le note e commenti è lo stesso della "
    "registrazione, devono essere diversi";
inline constexpr std::string_view kExportDoneMessage = "Completato ";
inline constexpr std::string_view kExportCharactersReplacedMessage =
    "Alcuni caratteri delle note o dei commenti non esistono nella codifica del file di "
    "esportazione (Windows-1252) e sono stati scritti come \"?\"; nell'archivio delle note "
    "restano come sono.";

}  // namespace virelo
