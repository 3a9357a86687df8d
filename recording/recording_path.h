#pragma once

#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/status.h"
#include "recording/file_io.h"

namespace virelo {

// The longest file title (name with extension, without folder) a new
// recording may have: the number the record question tells the user.
constexpr size_t kMaxFileTitleLength = 45;

// Shown when the chosen file title is too long; the same number as the
// check and the record question.
inline constexpr std::string_view kFileTitleTooLongMessage =
    "Attenzione nome del file troppo lungo, massimo 45 caratteri consentiti";

// Whether anything has the name, a dangling link included. (A name that
// cannot be looked at counts as free: creating it reports why.)
bool NameTaken(const std::string& path);

// Whether a recording's name and its four WAV files' names are all free.
bool RecordingNamesFree(const std::string& recordingPath);

// The file title of a path: what follows its last '/'.
std::string FileTitle(std::string_view path);

// Characters (UTF-8 code points) in text.
size_t CountCharacters(std::string_view text);

// text less its last count characters (UTF-8 code points); empty when it has
// no more than count.
std::string DropLastCharacters(std::string_view text, size_t count);

// The path less the last four characters of its file name (the ".txt"),
// which names are built on (the dated name, the WAV files). Only the file
// name loses characters, never the folder: a file name of four characters
// or fewer leaves nothing and is refused with a message.
Result<std::string> PathLessExtension(std::string_view path);

// The dated name a new recording gets: the chosen path less the last four
// characters of its file name, then "_D-M-YYYY@N.txt" (day and month without
// leading zeros), N the number of the recording of that name on that day.
// prova.txt on 5 March 2006 gives prova_5-3-2006@0.txt, then @1, @2...
Result<std::string> DatedRecordingPath(std::string_view chosenPath, const LocalDateTime& today,
                                       int number = 0);

// Where a recording goes, given the path chosen in the save dialog.
struct RecordingPathChoice {
    bool accepted = false;
    std::string recordingPath;  // the file to create or replace
    // ReplaceExisting for a file the user chose and confirmed in the save
    // dialog; KeepExisting for a new dated name, which must stay free.
    ReplacePolicy replace = ReplacePolicy::KeepExisting;
    std::string chosenTitle;  // the file title of the chosen path
    std::string message;      // why it was rejected, to show the user
};

// A title longer than 45 characters is rejected with
// kFileTitleTooLongMessage. A chosen file that exists (the save dialog had
// the user confirm it) is replaced, when it is a regular file. Otherwise the
// recording gets the dated name with the first number N from 0 on whose
// recording and four WAV files are all free: an earlier recording of the day
// is never replaced.
RecordingPathChoice ResolveRecordingPath(const std::string& chosenPath, const LocalDateTime& today);

}  // namespace virelo
