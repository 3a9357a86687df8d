#pragma once

#include <cstdint>
#include <optional>

namespace virelo {

// Records one jump of "<  Indietro" or "Avanti  >" moves.
constexpr int64_t kRecordJump = 4;

// The record "<  Indietro" jumps to from the next record to read, or nothing
// when it does nothing (at record 4 or lower).
inline std::optional<int64_t> JumpBackTarget(int64_t recordCounter) {
    if (recordCounter > kRecordJump)
        return recordCounter - kRecordJump;
    return std::nullopt;
}

// The record "Avanti  >" jumps to, or nothing when fewer than four records
// remain after the next one (or no recording is open: recordCount 0).
inline std::optional<int64_t> JumpForwardTarget(int64_t recordCounter, int64_t recordCount) {
    if (recordCounter + kRecordJump <= recordCount)
        return recordCounter + kRecordJump;
    return std::nullopt;
}

}  // namespace virelo
