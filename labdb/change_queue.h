#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "annotations/annotation_rows.h"
#include "common/status.h"

namespace virelo {

// A change kept on this machine until the lab's server can take it.
struct WaitingChange {
    enum class Kind { Mark, Note, Knobs };
    std::int64_t number = 0;  // its place in the queue, given when it is kept
    Kind kind = Kind::Mark;
    std::string title;
    std::int32_t record = 0;  // Mark
    std::string text;         // Note
    KnobSettings knobs;       // Knobs

    bool operator==(const WaitingChange&) const = default;
};

// The changes waiting for the server, in the order they were made, in a
// small SQLite file of the user's own (made readable by the user only, with
// the first change): they outlast the program. A change leaves the queue
// only once the server has it.
class ChangeQueue {
  public:
    static constexpr const char* kFileName = "virelo-attesa.db";

    explicit ChangeQueue(std::string path) : path_(std::move(path)) {}

    Status add(const WaitingChange& change);
    // Every waiting change, oldest first.
    Result<std::vector<WaitingChange>> all() const;
    Status remove(std::int64_t number);
    // How many wait; 0 when nothing was ever kept (or the file cannot be
    // read: all() tells why).
    long count() const;

  private:
    std::string path_;
};

}  // namespace virelo
