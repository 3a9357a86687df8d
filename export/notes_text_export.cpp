/*
 * Takes a recording's note and marks from the database to a text file on disk.
 * ExportNotesAndMarks() runs the whole path: header, output name check, database content, text,
 * file. The parts also stand alone, so a caller can run them one at a time with its own steps
 * between. Each failure is returned at once, and the output is touched only in the last step.
 */
#include "export/notes_text_export.h"

#include "recording/recording_header.h"
#include "recording/recording_path.h"
#include "recording/recording_probe.h"

namespace virelo {

Result<NotesExportSource> OpenNotesExportSource(const std::string& recordingPath) {
    Result<RecordingRecord> header = ReadRecordingHeader(recordingPath);
    if (!header.ok())
        return header.status();
    NotesExportSource source;
    source.path = recordingPath;
    source.title = FileTitle(recordingPath);
    source.creationText = HeaderSettings(header.value());
    source.infoText = ComposeFileInfoText(source.title, header.value());
    return source;
}

bool ExportWouldHitRecording(const NotesExportSource& source, const std::string& outPath) {
    return ExportTitleIsRecordingTitle(FileTitle(outPath), source.title) ||
           SameFile(outPath, source.path);
}

Status WriteNotesExportFile(const std::string& outPath, std::string_view bytes,
                            ReplacePolicy policy) {
    StagedFile file;
    if (Status created = file.create(outPath); !created.ok())
        return created;
    if (Status written = file.append(bytes); !written.ok())
        return written;
    return file.commit(policy);
}

Result<NotesExportText> ExportNotesAndMarks(AnnotationStore& db, const std::string& recordingPath,
                                            const std::string& outPath, ReplacePolicy policy) {
    Result<NotesExportSource> source = OpenNotesExportSource(recordingPath);
    if (!source.ok())
        return source.status();
    // Checked before the database is queried and the output staged, so a refused name costs no
    // more than reading the header.
    if (ExportWouldHitRecording(source.value(), outPath))
        return Status::Failure(std::string(kExportSameTitleMessage));
    // The title taken from the path selects the rows; the creation text comes from the header
    // instead.
    Result<NotesExportContent> content =
        LoadNotesExportContent(db, source.value().title, source.value().creationText);
    if (!content.ok())
        return content.status();
    NotesExportText text = BuildNotesExport(content.value());
    if (Status written = WriteNotesExportFile(outPath, text.bytes, policy); !written.ok())
        return written;
    // Reached only after the commit succeeded, so a caller that gets a value knows the file is in
    // place.
    return text;
}

}  // namespace virelo
