#pragma once

#include <string>
#include <string_view>

#include "annotations/annotation_store.h"
#include "annotations/notes_export.h"
#include "common/status.h"
#include "export/staged_file.h"

namespace virelo {

// The text export of a recording's note and marks, on the file side: the
// recording it reads and the file it writes. The window's menu item and
// virelo-cli export both build the file's bytes with BuildNotesExport.

// The recording an export reads.
struct NotesExportSource {
    std::string path;
    std::string title;         // its file title: the key of its note and marks
    std::string creationText;  // header field 2, trimmed
    std::string infoText;      // what the notes window shows on it
};

// Reads the recording's header. Fails, naming the file, when it is missing,
// unreadable, shorter than one record or not a recording.
Result<NotesExportSource> OpenNotesExportSource(const std::string& recordingPath);

// Whether the export may not go to outPath: its file title is the
// recording's (in any folder), or it is the recording file itself under
// another name.
bool ExportWouldHitRecording(const NotesExportSource& source, const std::string& outPath);

// Writes the bytes as outPath through a temporary file beside it, so that a
// failed write leaves no partial file and an existing file stays as it was
// until the complete new one takes its place. KeepExisting fails when
// outPath exists.
Status WriteNotesExportFile(const std::string& outPath, std::string_view bytes,
                            ReplacePolicy policy);

// The whole export without a window: reads the recording, refuses an export
// file that would hit it (kExportSameTitleMessage), loads the note and the
// marks, writes the file.
Result<NotesExportText> ExportNotesAndMarks(AnnotationStore& db, const std::string& recordingPath,
                                            const std::string& outPath, ReplacePolicy policy);

}  // namespace virelo
