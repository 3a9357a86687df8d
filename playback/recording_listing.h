#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/status.h"

namespace virelo {

// Samples listed of every data record: positions 1 to 100 of its 512.
constexpr int kListedSamplesPerRecord = 100;

// One row of the listing: its running number (from 1) and the stored bytes
// of the ripple channel (channel 1, field 2) and of the tide channel
// (channel 2, field 1) at the same instant.
struct ListingRow {
    int64_t number = 0;
    uint8_t ripple = 0;
    uint8_t tide = 0;
};

// The samples a recording's listing shows, read from the file through a
// handle of its own (the file is closed again once read), so that listing a
// recording never touches a playback of it. Only the bytes that rows show
// are kept, 200 per data record; rows are made from them on demand.
class RecordingListing {
  public:
    // Reads the header record and the listed samples of every whole data
    // record. Fails, with a message for the user, when the file cannot be
    // opened or read, or holds no whole header record.
    static Result<RecordingListing> Read(const std::string& path);

    const std::string& path() const { return path_; }

    // "Nome del File: " path CRLF, the comment field as stored (513
    // characters, padding included) CRLF, the settings field as stored CRLF;
    // in UTF-8.
    const std::string& headerText() const { return headerText_; }

    int64_t dataRecords() const {
        return static_cast<int64_t>(ripple_.size()) / kListedSamplesPerRecord;
    }
    int64_t rowCount() const { return static_cast<int64_t>(ripple_.size()); }

    // Row index (from 0, below rowCount()): sample index % 100 + 1 of data
    // record index / 100 + 2.
    ListingRow row(int64_t index) const;

  private:
    std::string path_;
    std::string headerText_;
    std::vector<uint8_t> ripple_;
    std::vector<uint8_t> tide_;
};

// The header text shown above the listing (see headerText()).
std::string ListingHeaderText(const std::string& path, const std::string& commentField,
                              const std::string& settingsField);

// A stored byte in volts: value × voltRange / 256.
constexpr double SampleVolts(int value, double voltRange) {
    return value * voltRange / 256.0;
}

}  // namespace virelo
