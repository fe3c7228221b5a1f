#pragma once
// A video file made up in memory: a dark ellipse moving over a light
// background, for demonstrations and tests of file playback.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/frames/FileFrameReader.h"

namespace brennot {

/// A synthetic "video file" of a given size, frame count and rate. Frame n
/// shows the animal at a position that depends on n only, and carries n in
/// its first pixel's blue byte (n mod 256), so a reader of the working frame
/// can tell which frame it got. Optionally it holds recorded values (frame
/// time n / rate, frame number n + 1). Counts every ReadFrame call.
class SyntheticFileReader : public FileFrameReader {
public:
    struct Options {
        int width = 640;
        int height = 480;
        int frameCount = 300;
        double frameRate = 30.0;
        bool recordedData = false;
        /// Time each ReadFrame takes, to model a slow decoder.
        std::chrono::microseconds decodeDelay{0};
    };

    explicit SyntheticFileReader(Options options);

    int Width() const override { return options_.width; }
    int Height() const override { return options_.height; }
    int FrameCount() const override { return options_.frameCount; }
    double FrameRate() const override { return options_.frameRate; }
    bool ReadFrame(int index, std::uint8_t* bgr, std::size_t rowBytes) override;
    bool HasRecordedData() const override { return options_.recordedData; }
    std::optional<RecordedFrameValues> RecordedValues(int index) override;

    /// Called with each frame index before it is decoded (on the engine's thread).
    void SetReadObserver(std::function<void(int)> observer) { observer_ = std::move(observer); }
    int ReadCount() const { return reads_.load(); }

private:
    Options options_;
    std::function<void(int)> observer_;
    std::atomic<int> reads_{0};
};

}  // namespace brennot
