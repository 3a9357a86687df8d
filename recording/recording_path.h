#pragma once

#include <string>
#include <string_view>

#include "common/clock.h"

namespace virelo {

// The longest file title (name with extension, without folder) a new
// recording may have.
constexpr size_t kMaxFileTitleLength = 44;

// Shown when the chosen file title is too long (the text speaks of 50
// characters; the limit is 44).
inline constexpr std::string_view kFileTitleTooLongMessage =
    "Attenzione nome del file troppo lungo, massimo 50 caratteri consentiti";

// The file title of a path: what follows its last '/'.
std::string FileTitle(std::string_view path);

// Characters (UTF-8 code points) in text.
size_t CountCharacters(std::string_view text);

// text less its last count characters (UTF-8 code points); empty when it has
// no more than count.
std::string DropLastCharacters(std::string_view text, size_t count);

// The dated name a new recording gets: the chosen path less its last four
// characters, then "_D-M-YYYY@0.txt" (day and month without leading zeros).
// prova.txt on 5 March 2006 gives prova_5-3-2006@0.txt.
std::string DatedRecordingPath(std::string_view chosenPath, const LocalDateTime& today);

// Where a recording goes, given the path chosen in the save dialog.
struct RecordingPathChoice {
    bool accepted = false;
    std::string recordingPath;  // the file to create or replace
    std::string chosenTitle;    // the file title of the chosen path
    std::string message;        // why it was rejected, to show the user
};

// A title longer than 44 characters is rejected with
// kFileTitleTooLongMessage. A chosen file that exists is reused (its content
// will be replaced); otherwise the recording gets the dated name.
RecordingPathChoice ResolveRecordingPath(const std::string& chosenPath, const LocalDateTime& today);

}  // namespace virelo
