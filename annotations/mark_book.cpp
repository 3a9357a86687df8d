/*
 * Answers questions about a recording's marks by passing them to the annotation store and reducing
 * the returned rows to a record, a note or a yes or no. The store calls go through retried(), and
 * an error that remains is returned as a status, apart from an empty result, which means that
 * nothing was found.
 */
#include "annotations/mark_book.h"

namespace virelo {

// Runs the step at most twice, so a step must be fit to repeat. The result of reopening is
// dropped: if that failed, the second run reports the trouble itself.
template <typename Step>
auto MarkBook::retried(Step&& step) -> decltype(step()) {
    auto outcome = step();
    if (!outcome.ok()) {
        (void)annotations_.openAnnotationDb();
        outcome = step();
    }
    return outcome;
}

Result<MarkBook::Placed> MarkBook::place(const std::string& title, int32_t record) {
    auto added = retried([&] { return annotations_.placeMark(title, record); });
    if (!added.ok())
        return added.status();
    return added.value() ? Placed::Added : Placed::AlreadyThere;
}

Result<std::optional<int32_t>> MarkBook::previous(const std::string& title, int32_t record) {
    return nearest(false, title, record);
}

Result<std::optional<int32_t>> MarkBook::next(const std::string& title, int32_t record) {
    return nearest(true, title, record);
}

// Relies on the store putting the nearest mark first, since just the front row is read.
Result<std::optional<int32_t>> MarkBook::nearest(bool forward, const std::string& title,
                                                 int32_t record) {
    auto rows = retried([&] {
        return forward ? annotations_.nextMark(title, record)
                       : annotations_.previousMark(title, record);
    });
    if (!rows.ok())
        return rows.status();
    if (rows.value().empty())
        return std::optional<int32_t>();
    return std::optional<int32_t>(rows.value().front().record);
}

Result<std::optional<MarkBook::Note>> MarkBook::noteAt(const std::string& title, int32_t record) {
    auto rows = retried([&] { return annotations_.findMark(title, record); });
    if (!rows.ok())
        return rows.status();
    if (rows.value().empty() || !rows.value().front().note)
        return std::optional<Note>();
    const MarkRow& row = rows.value().front();
    return std::optional<Note>(Note{row.record, *row.note});
}

Result<std::vector<MarkBook::Note>> MarkBook::notesBetween(const std::string& title, int32_t first,
                                                           int32_t last) {
    auto rows = retried([&] { return annotations_.marksBetween(title, first, last); });
    if (!rows.ok())
        return rows.status();
    std::vector<Note> notes;
    // Marks without a note are left out, so the result can be shorter than the number of marks in
    // the range.
    for (const MarkRow& row : rows.value()) {
        if (row.note)
            notes.push_back({row.record, *row.note});
    }
    return notes;
}

// Records other than 2 come back without a database call. For 2, a mark at 1 wins even if there is
// also one at 2.
Result<int32_t> MarkBook::screenMarkRecord(const std::string& title, int32_t record) {
    if (record != 2)
        return record;
    auto first = retried([&] { return annotations_.findMark(title, 1); });
    if (!first.ok())
        return first.status();
    return first.value().empty() ? record : 1;
}

Status MarkBook::deleteAll(const std::string& title) {
    return retried([&] { return annotations_.deleteAllMarks(title); });
}

}  // namespace virelo
