/*
 * Loads an EDF(+) file whole into memory and takes it apart by position, so tests can compare each
 * field, sample and annotation with what was exported. ReadEdf cuts the header with a Cursor,
 * checks that the counts in it agree with the size of the file, then splits the data records into
 * samples and raw annotation bytes. ParseTals is a second step: the caller passes it one entry of
 * annotationRecords. Both report malformed input as nullopt with a reason in *error, so error must
 * point to a string.
 */
#include "tests/export/edf_test_reader.h"

#include <fstream>
#include <iterator>

namespace virelo::testing {
namespace {

// Holds a reference, so the string must outlive the cursor. take() has no check of its own: past
// the end, substr would throw or give a short field, which is why ReadEdf compares sizes before
// each run of takes.
class Cursor {
  public:
    explicit Cursor(const std::string& bytes) : bytes_(bytes) {}
    std::string take(size_t width) {
        std::string field = bytes_.substr(at_, width);
        at_ += width;
        return field;
    }

  private:
    const std::string& bytes_;
    size_t at_ = 0;
};

// True only when the whole field is a number. stoll stops at the first character it can't use, so
// "12x" gives used = 1 + 1 against a size of 3 and is refused; a blank field makes stoll throw.
// *value may have been set even when the result is false.
bool ToNumber(const std::string& field, long long* value) {
    try {
        size_t used = 0;
        *value = std::stoll(Trimmed(field), &used);
        return used == Trimmed(field).size();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::string Trimmed(const std::string& field) {
    size_t end = field.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : field.substr(0, end + 1);
}

std::optional<EdfFile> ReadEdf(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    // A file that can't be opened reads as no bytes and so fails the size check below.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EdfFile file;
    file.fileSize = static_cast<int64_t>(bytes.size());
    if (bytes.size() < 256) {
        *error = "shorter than the fixed header";
        return std::nullopt;
    }
    Cursor cursor(bytes);
    // The ten widths add up to the 256 bytes checked above, and the order of the calls is the
    // layout: moving one would shift every later field.
    file.version = cursor.take(8);
    file.patient = cursor.take(80);
    file.recording = cursor.take(80);
    file.startDate = cursor.take(8);
    file.startTime = cursor.take(8);
    file.headerBytes = cursor.take(8);
    file.reserved = cursor.take(44);
    file.dataRecords = cursor.take(8);
    file.duration = cursor.take(8);
    file.signalCount = cursor.take(4);
    long long ns = 0, headerBytes = 0, records = 0;
    // The header has 256 fixed bytes and 256 more for each signal, so five signals need exactly
    // 1536. The last condition makes sure those bytes are there before the signal fields are
    // taken.
    if (!ToNumber(file.signalCount, &ns) || !ToNumber(file.headerBytes, &headerBytes) ||
        !ToNumber(file.dataRecords, &records) || ns < 1 || headerBytes != 256 * (ns + 1) ||
        bytes.size() < static_cast<size_t>(headerBytes)) {
        *error = "header sizes do not agree";
        return std::nullopt;
    }
    file.signalFields.resize(static_cast<size_t>(ns));
    // The header stores these fields by column, the labels of all signals first, then all
    // transducers and so on. So the loop over signals sits inside the one over fields. The widths
    // add up to 256 per signal.
    auto each = [&](std::string EdfSignalFields::*field, size_t width) {
        for (auto& signal : file.signalFields)
            signal.*field = cursor.take(width);
    };
    each(&EdfSignalFields::label, 16);
    each(&EdfSignalFields::transducer, 80);
    each(&EdfSignalFields::dimension, 8);
    each(&EdfSignalFields::physicalMin, 8);
    each(&EdfSignalFields::physicalMax, 8);
    each(&EdfSignalFields::digitalMin, 8);
    each(&EdfSignalFields::digitalMax, 8);
    each(&EdfSignalFields::prefiltering, 80);
    each(&EdfSignalFields::samplesPerRecord, 8);
    each(&EdfSignalFields::reserved, 32);
    file.headerText = bytes.substr(0, static_cast<size_t>(headerBytes));

    std::vector<long long> perRecord;
    long long recordBytes = 0;
    for (const auto& signal : file.signalFields) {
        long long n = 0;
        if (!ToNumber(signal.samplesPerRecord, &n) || n < 1) {
            *error = "bad samples per record";
            return std::nullopt;
        }
        perRecord.push_back(n);
        recordBytes += 2 * n;
    }
    // The match must be exact, so a cut record or a single extra byte is refused. A negative
    // record count fails here too, as the file is at least headerBytes long. Past this point the
    // offsets below stay within bytes.
    if (static_cast<long long>(bytes.size()) != headerBytes + records * recordBytes) {
        *error = "file size is not header + records × record size";
        return std::nullopt;
    }
    // The annotation signal gets a slot too, which stays empty, so that samples and signalFields
    // share the same index.
    file.samples.resize(file.signalFields.size());
    size_t at = static_cast<size_t>(headerBytes);
    for (long long r = 0; r < records; ++r) {
        for (size_t s = 0; s < file.signalFields.size(); ++s) {
            const size_t n = static_cast<size_t>(perRecord[s]);
            // One entry is added for each annotation signal in each record. With a single such
            // signal, entry r belongs to data record r.
            if (Trimmed(file.signalFields[s].label) == "EDF Annotations") {
                file.annotationRecords.push_back(bytes.substr(at, 2 * n));
            } else {
                for (size_t i = 0; i < n; ++i) {
                    // The cast to unsigned comes before the shift because char may be signed, and
                    // a sign-extended low byte would overwrite the high one. Bytes 2C 01 give 300,
                    // and FF FF give -1.
                    const auto low = static_cast<uint8_t>(bytes[at + 2 * i]);
                    const auto high = static_cast<uint8_t>(bytes[at + 2 * i + 1]);
                    file.samples[s].push_back(static_cast<int16_t>(low | (high << 8)));
                }
            }
            at += 2 * n;
        }
    }
    return file;
}

std::optional<std::vector<Tal>> ParseTals(const std::string& bytes, std::string* error) {
    std::vector<Tal> tals;
    size_t at = 0;
    // A 0 where a TAL would start begins the padding. Empty or all-zero input gives an empty list,
    // not an error.
    while (at < bytes.size() && bytes[at] != '\0') {
        const size_t end = bytes.find('\0', at);
        if (end == std::string::npos || end == at || bytes[end - 1] != '\x14') {
            *error = "a TAL does not end in 0x14 0x00";
            return std::nullopt;
        }
        // For an onset +5.12, 0x15, 3, 0x14, Gap, 0x14, 0x00, the content stops after Gap. It
        // splits into the stamp, later cut at 0x15 into onset and duration, and the one text
        // "Gap".
        std::string content = bytes.substr(at, end - at - 1);  // without the last 0x14
        std::vector<std::string> parts;
        size_t from = 0;
        for (size_t sep; (sep = content.find('\x14', from)) != std::string::npos; from = sep + 1)
            parts.push_back(content.substr(from, sep - from));
        // Added even when empty: +0 0x14 0x14 0x00 leaves "+0" and "", while +0 0x14 0x00 leaves
        // the stamp alone and is refused below.
        parts.push_back(content.substr(from));
        Tal tal;
        const std::string& stamp = parts.front();
        const size_t durationMark = stamp.find('\x15');
        tal.onset = stamp.substr(0, durationMark);
        if (durationMark != std::string::npos)
            tal.duration = stamp.substr(durationMark + 1);
        if (tal.onset.empty() || (tal.onset[0] != '+' && tal.onset[0] != '-')) {
            *error = "onset without sign: " + tal.onset;
            return std::nullopt;
        }
        if (parts.size() < 2) {
            *error = "TAL without annotation part";
            return std::nullopt;
        }
        tal.texts.assign(parts.begin() + 1, parts.end());
        // The time-keeping TAL's single empty annotation is kept as "".
        tals.push_back(tal);
        at = end + 1;
    }
    for (; at < bytes.size(); ++at) {
        if (bytes[at] != '\0') {
            *error = "bytes after the last TAL are not 0";
            return std::nullopt;
        }
    }
    return tals;
}

}  // namespace virelo::testing
