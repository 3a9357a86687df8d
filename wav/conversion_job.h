#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <string>

#include "common/status.h"
#include "wav/wav_conversion.h"

namespace virelo {

// A conversion that runs from the event loop in slices of records, so the
// program stays usable while a long recording is converted. finished()
// tells how it ended; until then running() holds.
class WavConversionJob : public QObject {
    Q_OBJECT
  public:
    // About 0.5 MiB read and 64 KiB written to each file per slice.
    static constexpr int64_t kRecordsPerSlice = 128;

    explicit WavConversionJob(QObject* parent = nullptr);
    ~WavConversionJob() override;

    // Opens the recording and creates the two outputs under temporary
    // names; the records are then converted slice by slice. A failure here
    // is returned at once and finished() is not emitted.
    Status start(const WavOutputNames& outputs, const std::string& recordingPath);

    // Stops a running conversion and removes what it had written; the files
    // of the final names are left as they were. finished() is not emitted.
    void abandon();

    bool running() const { return running_; }
    const WavOutputNames& outputs() const { return outputs_; }

  signals:
    // The conversion ended: both files complete under their final names
    // (ok), or nothing of it left under a final name (a failure, with the
    // reason for the user).
    void finished(const virelo::Status& status);

  private:
    void runSlice();
    void end(const Status& status);

    WavConversion conversion_;
    WavOutputNames outputs_;
    QTimer slice_;
    bool running_ = false;
};

}  // namespace virelo
