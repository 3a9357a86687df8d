/*
 * Decides under which name a recording is written and whether it may replace a file. The chosen
 * title is checked for length, an existing regular file is taken as it is, and otherwise dated
 * names are tried until one is free together with its WAV names. Nothing is created here, so a
 * name found free can still be taken afterwards; the replace policy goes with the path for that
 * reason. Lengths are counted in UTF-8 characters, so an accented letter is one character and is
 * never split.
 */
#include "recording/recording_path.h"

#include <sys/stat.h>

#include "recording/channel_wav_files.h"

namespace virelo {
namespace {

// Numbers tried for a dated name before giving up.
constexpr int kMaxDatedNumber = 9999;

// In UTF-8 the bytes after the first of a character have the form 10xxxxxx. "è" is C3 A8: A8
// masked with C0 gives 80, a continuation, while C3 gives C0, the start of a character.
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

// Whether anything has the name, a dangling link included. (A name that
// cannot be looked at counts as free: creating it reports why.)
bool NameTaken(const std::string& path) {
    struct stat info {};
    // lstat looks at a link itself, not at its target, which is why a dangling link is found too.
    return ::lstat(path.c_str(), &info) == 0;
}

bool RecordingNamesFree(const std::string& recordingPath) {
    if (NameTaken(recordingPath))
        return false;
    auto wavNames = ChannelWavFiles::NamesFor(recordingPath);
    // A recording whose WAV names cannot be formed counts as not free.
    if (!wavNames)
        return false;
    for (const std::string& name : wavNames.value()) {
        if (NameTaken(name))
            return false;
    }
    return true;
}

std::string FileTitle(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

size_t CountCharacters(std::string_view text) {
    size_t count = 0;
    for (char c : text) {
        // Only the first byte of a character adds one: "è.txt" is six bytes and five characters.
        count += IsContinuationByte(c) ? 0 : 1;
    }
    return count;
}

std::string DropLastCharacters(std::string_view text, size_t count) {
    size_t end = text.size();
    while (count > 0 && end > 0) {
        --end;
        // Goes on back to the first byte of the character. Dropping one from "caffè" (six bytes)
        // passes A8, stops at C3 and leaves "caff".
        while (end > 0 && IsContinuationByte(text[end]))
            --end;
        --count;
    }
    return std::string(text.substr(0, end));
}

Result<std::string> PathLessExtension(std::string_view path) {
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view name = path.substr(nameStart);
    // "a.txt" has five characters and gives "a"; ".txt" has four and is refused. The four
    // characters dropped are not compared with ".txt".
    if (CountCharacters(name) <= 4) {
        return Status::Failure("Attenzione nome del file troppo corto: \"" + std::string(name) +
                               "\" deve avere almeno un carattere prima dell'estensione (per "
                               "esempio prova.txt)");
    }
    return std::string(path.substr(0, nameStart)) + DropLastCharacters(name, 4);
}

Result<std::string> DatedRecordingPath(std::string_view chosenPath, const LocalDateTime& today,
                                       int number) {
    Result<std::string> stem = PathLessExtension(chosenPath);
    if (!stem)
        return stem;
    return stem.value() + "_" + std::to_string(today.day) + "-" + std::to_string(today.month) +
           "-" + std::to_string(today.year) + "@" + std::to_string(number) + ".txt";
}

RecordingPathChoice ResolveRecordingPath(const std::string& chosenPath,
                                         const LocalDateTime& today) {
    RecordingPathChoice choice;
    choice.chosenTitle = FileTitle(chosenPath);
    // A title of exactly 45 characters still passes.
    if (CountCharacters(choice.chosenTitle) > kMaxFileTitleLength) {
        choice.message = std::string(kFileTitleTooLongMessage);
        return choice;
    }
    // A name that leads to a file is one the save dialog asked about.
    struct stat target {};
    // stat follows links, so a link to a regular file is accepted as that file. A dangling link
    // fails here and leads to a dated name.
    if (::stat(chosenPath.c_str(), &target) == 0) {
        if (!S_ISREG(target.st_mode)) {
            choice.message = "Il file " + chosenPath +
                             " non è un file normale (una cartella, una pipe o un dispositivo): "
                             "scegliere un altro nome";
            return choice;
        }
        choice.recordingPath = chosenPath;
        choice.replace = ReplacePolicy::ReplaceExisting;
        choice.accepted = true;
        return choice;
    }
    for (int number = 0; number <= kMaxDatedNumber; ++number) {
        Result<std::string> dated = DatedRecordingPath(chosenPath, today, number);
        // The failure comes from the chosen name, not from the number, so trying further numbers
        // would not help.
        if (!dated) {
            choice.message = dated.message();
            return choice;
        }
        if (RecordingNamesFree(dated.value())) {
            choice.recordingPath = dated.value();
            choice.replace = ReplacePolicy::KeepExisting;
            choice.accepted = true;
            return choice;
        }
    }
    choice.message = "Nessun nome libero per una nuova registrazione di " + choice.chosenTitle +
                     " in questo giorno: scegliere un altro nome";
    return choice;
}

}  // namespace virelo
