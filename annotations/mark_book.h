#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "annotations/annotation_store.h"
#include "common/status.h"

namespace virelo {

// The marks of the recordings as the main window works with them: a mark
// placed at a title and record, the previous and the next mark, the note of
// the mark that begins a screen, all the marks of a title deleted. Each
// database step that fails is tried once more on a connection opened anew
// (another program may have held or replaced the file); a failure that stays
// comes back for the caller to tell. No widgets.
class MarkBook {
  public:
    explicit MarkBook(AnnotationStore& annotations) : annotations_(annotations) {}

    enum class Placed { Added, AlreadyThere };
    // A mark at record of title: added, or found there already.
    Result<Placed> place(const std::string& title, int32_t record);

    // The nearest mark before, or after, record; none at the ends.
    Result<std::optional<int32_t>> previous(const std::string& title, int32_t record);
    Result<std::optional<int32_t>> next(const std::string& title, int32_t record);

    // The mark at record and its note; none when there is no mark there or
    // it has no note.
    struct Note {
        int32_t record = 0;
        std::string text;
    };
    Result<std::optional<Note>> noteAt(const std::string& title, int32_t record);
    // The notes of the marks at records first..last, in record order.
    Result<std::vector<Note>> notesBetween(const std::string& title, int32_t first, int32_t last);
    // The record that holds the mark of a screen beginning with record: the
    // record itself, or 1 for a screen beginning with record 2 when a mark
    // is stored at 1 (the first screen of a recording, set while it was
    // recorded).
    Result<int32_t> screenMarkRecord(const std::string& title, int32_t record);

    Status deleteAll(const std::string& title);

  private:
    template <typename Step>
    auto retried(Step&& step) -> decltype(step());
    Result<std::optional<int32_t>> nearest(bool forward, const std::string& title, int32_t record);

    AnnotationStore& annotations_;
};

}  // namespace virelo
