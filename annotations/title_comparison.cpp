#include "annotations/title_comparison.h"

#include <sqlite3.h>

#include <QString>
#include <algorithm>

#include "annotations/ascii_case.h"
#include "annotations/sqlite_error.h"
#include "common/utf8.h"

namespace virelo {

namespace {

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

int CompareAsciiIgnoringCase(std::string_view a, std::string_view b) {
    size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        int difference = static_cast<unsigned char>(AsciiLower(a[i])) -
                         static_cast<unsigned char>(AsciiLower(b[i]));
        if (difference != 0) {
            return difference;
        }
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int CompareBytes(std::string_view a, std::string_view b) {
    int difference = a.compare(b);
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

int CollateTitles(void*, int lengthA, const void* a, int lengthB, const void* b) {
    return CompareTitles(std::string_view(static_cast<const char*>(a), lengthA),
                         std::string_view(static_cast<const char*>(b), lengthB));
}

}  // namespace

int CompareTitles(std::string_view a, std::string_view b) {
    // A title that is not UTF-8 (a file name of other bytes) has no letters
    // to fold: it equals only the same bytes. Such titles order after every
    // UTF-8 one, so the order stays consistent.
    const bool textA = IsValidUtf8(a);
    const bool textB = IsValidUtf8(b);
    if (!textA || !textB) {
        if (textA != textB)
            return textA ? -1 : 1;
        return CompareBytes(a, b);
    }
    // Most titles are plain ASCII; their folding is ASCII lower case, which
    // orders them as the Unicode comparison below would.
    if (IsAscii(a) && IsAscii(b)) {
        return CompareAsciiIgnoringCase(a, b);
    }
    QString left = QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()));
    QString right = QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
    return QString::compare(left, right, Qt::CaseInsensitive);
}

void RegisterTitleCollation(sqlite3* db) {
    int rc = sqlite3_create_collation_v2(db, kTitleCollation, SQLITE_UTF8, nullptr, CollateTitles,
                                         nullptr);
    if (rc != SQLITE_OK) {
        throw SqliteError(rc & 0xff, sqlite3_errmsg(db));
    }
}

}  // namespace virelo
