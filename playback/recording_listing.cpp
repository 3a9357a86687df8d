/*
 * Loads the first 100 samples of channels 1 and 2 of each data record into two parallel byte
 * arrays. Read opens its own descriptor, checks size and header, sizes both arrays and then fills
 * them record by record; row() pairs the bytes at one index on demand. A failure at any step
 * returns a status, so a partly filled listing is never handed out.
 */
#include "playback/recording_listing.h"

#include "recording/recording_probe.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "common/codepage.h"
#include "recording/file_io.h"
#include "recording/recording_file.h"
#include "recording/recording_record.h"

namespace virelo {
namespace {

// What is read of each data record: from the start of field 1 (the tide
// channel 2) to the last listed sample of field 2 (the ripple channel 1).
constexpr size_t kTideOffset = 0;
constexpr size_t kRippleOffset = kFieldSize;
// Field 2 directly follows field 1, so a single read from the record's start covers both channels;
// the unlisted end of field 1 comes along and is not copied.
constexpr size_t kListedSpan = kRippleOffset + kListedSamplesPerRecord;

}  // namespace

std::string ListingHeaderText(const std::string& path, const std::string& commentField,
                              const std::string& settingsField) {
    return "Nome del File: " + path + "\r\n" + Cp1252ToUtf8(commentField) + "\r\n" +
           Cp1252ToUtf8(settingsField) + "\r\n";
}

Result<RecordingListing> RecordingListing::Read(const std::string& path) {
    Result<UniqueFd> opened = OpenForReading(path);
    if (!opened.ok())
        return opened.status();
    UniqueFd fd = std::move(opened.value());
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return ReadFailure(path, errno);
    if (S_ISDIR(info.st_mode))
        return OpenFailure(path, EISDIR);
    const int64_t records = WholeRecords(static_cast<int64_t>(info.st_size));
    if (records < 1) {
        return Status::Failure("Il file " + path +
                               " non è una registrazione: non contiene nemmeno il record di "
                               "intestazione (" +
                               std::to_string(kRecordSize) + " byte)");
    }

    RecordingRecord header;
    if (Status status = ReadAllAt(fd.get(), header.bytes.data(), header.bytes.size(), 0, path);
        !status.ok()) {
        return status;
    }
    if (Status recording = CheckRecordingHeader(header, path); !recording.ok())
        return recording;

    RecordingListing listing;
    listing.path_ = path;
    listing.headerText_ = ListingHeaderText(path, FieldText(header, kCommentField),
                                            FieldText(header, kSettingsField));
    // The header record has no rows, hence records - 1: 3 records give 200 rows, and a header
    // alone gives an empty listing, not a failure.
    const auto listed = static_cast<size_t>((records - 1) * kListedSamplesPerRecord);
    listing.ripple_.resize(listed);
    listing.tide_.resize(listed);

    uint8_t span[kListedSpan];
    for (int64_t r = 2; r <= records; ++r) {
        if (Status status = ReadAllAt(fd.get(), span, sizeof span, RecordOffset(r), path);
            !status.ok()) {
            return status;
        }
        // Record 2 is the first data record and fills from index 0; record 5 fills from index 300.
        const auto at = static_cast<size_t>((r - 2) * kListedSamplesPerRecord);
        std::copy_n(span + kRippleOffset, kListedSamplesPerRecord, listing.ripple_.begin() + at);
        std::copy_n(span + kTideOffset, kListedSamplesPerRecord, listing.tide_.begin() + at);
    }
    return listing;
}

// The caller keeps index within 0 to rowCount() - 1. Index 100 gives row number 101, the first
// sample of record 3.
ListingRow RecordingListing::row(int64_t index) const {
    const auto i = static_cast<size_t>(index);
    return {index + 1, ripple_[i], tide_[i]};
}

}  // namespace virelo
