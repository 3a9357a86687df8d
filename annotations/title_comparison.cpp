#include "annotations/title_comparison.h"

#include <sqlite3.h>

#include <QString>
#include <algorithm>
#include <array>
#include <memory>
#include <string>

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

// What the comparison needs of a title beyond ASCII: whether it is UTF-8,
// and its UTF-16 form.
struct TitleText {
    bool utf8 = false;
    QString text;
};

// The forms of the last two titles a collation compared. A lookup compares
// the one title it asks for with row after row of (mostly) the same stored
// title: working each out only once spares most of the work.
class TitleTexts {
  public:
    // A copy (QString shares its characters): a later call may reuse the
    // entry.
    TitleText of(std::string_view title) {
        for (const Entry& entry : entries_) {
            if (entry.used && entry.bytes == title)
                return entry.form;
        }
        Entry& entry = entries_[next_];
        next_ = (next_ + 1) % entries_.size();
        entry.used = true;
        entry.bytes.assign(title);
        entry.form.utf8 = IsValidUtf8(title);
        entry.form.text =
            entry.form.utf8 ? QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()))
                            : QString();
        return entry.form;
    }

  private:
    struct Entry {
        bool used = false;
        std::string bytes;
        TitleText form;
    };
    std::array<Entry, 2> entries_;
    size_t next_ = 0;
};

// CompareTitles, with the titles' forms taken from texts.
int CompareTitlesWith(TitleTexts& texts, std::string_view a, std::string_view b) {
    // ASCII is valid UTF-8; its folding is ASCII lower case, which orders
    // it as the Unicode comparison below would.
    if (IsAscii(a) && IsAscii(b)) {
        return CompareAsciiIgnoringCase(a, b);
    }
    const TitleText left = texts.of(a);
    const TitleText right = texts.of(b);
    // A title that is not UTF-8 (a file name of other bytes) has no letters
    // to fold: it equals only the same bytes. Such titles order after every
    // UTF-8 one, so the order stays consistent.
    if (!left.utf8 || !right.utf8) {
        if (left.utf8 != right.utf8)
            return left.utf8 ? -1 : 1;
        return CompareBytes(a, b);
    }
    return QString::compare(left.text, right.text, Qt::CaseInsensitive);
}

int CollateTitles(void* texts, int lengthA, const void* a, int lengthB, const void* b) {
    return CompareTitlesWith(*static_cast<TitleTexts*>(texts),
                             std::string_view(static_cast<const char*>(a), lengthA),
                             std::string_view(static_cast<const char*>(b), lengthB));
}

void ForgetTitleTexts(void* texts) {
    delete static_cast<TitleTexts*>(texts);
}

}  // namespace

int CompareTitles(std::string_view a, std::string_view b) {
    TitleTexts texts;
    return CompareTitlesWith(texts, a, b);
}

std::optional<std::string> FoldedTitle(std::string_view title) {
    if (IsAscii(title)) {
        std::string folded(title);
        for (char& c : folded)
            c = AsciiLower(c);
        return folded;
    }
    if (!IsValidUtf8(title))
        return std::nullopt;
    const QString text = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
    return text.toCaseFolded().toStdString();
}

void RegisterTitleCollation(sqlite3* db) {
    // The connection owns the texts: SQLite calls ForgetTitleTexts when it
    // drops the collation (also when registering it fails).
    auto texts = std::make_unique<TitleTexts>();
    int rc = sqlite3_create_collation_v2(db, kTitleCollation, SQLITE_UTF8, texts.release(),
                                         CollateTitles, ForgetTitleTexts);
    if (rc != SQLITE_OK) {
        throw SqliteError(rc & 0xff, sqlite3_errmsg(db));
    }
}

}  // namespace virelo
