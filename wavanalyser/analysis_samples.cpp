/*
 * Collects one channel of a stretch of WAV frames as doubles, with ReadFrames supplying the blocks
 * and the lambda decoding them.
 */
#include "wavanalyser/analysis_samples.h"

#include "wavanalyser/frame_reader.h"
#include "wavanalyser/sample_layout.h"

namespace virelo {

Result<AnalysisSamples> ReadAnalysisSamples(ReadOnlyFile& file, const WavLayout& layout,
                                            int64_t beginning, int n, int channel) {
    AnalysisSamples out;
    // Zeros first, so frames past the end of the data need no filling later. n must not be
    // negative.
    out.values.assign(static_cast<size_t>(n), 0.0);
    out.framesInFile = 0;
    const SampleLayout samples = LayoutOf(layout.format);
    // A channel the file lacks falls back to the first: channel 1 of a mono file becomes 0.
    if (channel >= ChannelCount(samples))
        channel = 0;
    const int frameBytes = FrameBytes(samples);
    // Runs on across blocks, as k restarts at 0 in each.
    size_t next = 0;
    const Result<int64_t> read =
        ReadFrames(file, layout, beginning, n, [&](const uint8_t* data, int64_t count) {
            for (int64_t k = 0; k < count; ++k)
                out.values[next++] = CentredSampleValue(samples, data + k * frameBytes, channel);
        });
    if (!read.ok())
        return read.status();
    out.framesInFile = read.value();
    return out;
}

}  // namespace virelo
