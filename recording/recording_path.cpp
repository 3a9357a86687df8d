#include "recording/recording_path.h"

#include <filesystem>
#include <system_error>

namespace virelo {
namespace {

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string FileTitle(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

size_t CountCharacters(std::string_view text) {
    size_t count = 0;
    for (char c : text) {
        count += IsContinuationByte(c) ? 0 : 1;
    }
    return count;
}

std::string DropLastCharacters(std::string_view text, size_t count) {
    size_t end = text.size();
    while (count > 0 && end > 0) {
        --end;
        while (end > 0 && IsContinuationByte(text[end]))
            --end;
        --count;
    }
    return std::string(text.substr(0, end));
}

std::string DatedRecordingPath(std::string_view chosenPath, const LocalDateTime& today) {
    return DropLastCharacters(chosenPath, 4) + "_" + std::to_string(today.day) + "-" +
           std::to_string(today.month) + "-" + std::to_string(today.year) + "@0.txt";
}

RecordingPathChoice ResolveRecordingPath(const std::string& chosenPath,
                                         const LocalDateTime& today) {
    RecordingPathChoice choice;
    choice.chosenTitle = FileTitle(chosenPath);
    if (CountCharacters(choice.chosenTitle) > kMaxFileTitleLength) {
        choice.message = std::string(kFileTitleTooLongMessage);
        return choice;
    }
    std::error_code error;
    bool exists = std::filesystem::exists(chosenPath, error);
    choice.recordingPath = exists ? chosenPath : DatedRecordingPath(chosenPath, today);
    choice.accepted = true;
    return choice;
}

}  // namespace virelo
