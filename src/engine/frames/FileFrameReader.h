#pragma once
// What a file source needs of a video file: its size, rate, frames and the
// values a recording stored with each frame.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace brennot {

/// The values a recording of this program stored with one frame.
struct RecordedFrameValues {
    double frameTime = 0.0;
    int frameNumber = 0;
    bool strobe = false;
};

/// An open video file as the channel engine plays it. One engine owns it and
/// calls it under its lock only, so implementations need no locking of their
/// own. The video reader adapts to this interface; tests use synthetic files.
class FileFrameReader {
public:
    virtual ~FileFrameReader() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int FrameCount() const = 0;
    /// Frames per second as the file states it (may be 0 in a broken header).
    virtual double FrameRate() const = 0;
    /// Decodes frame `index` into `bgr`: Height() rows of `rowBytes` bytes,
    /// 3 bytes per pixel (blue, green, red). False when the frame cannot be read.
    virtual bool ReadFrame(int index, std::uint8_t* bgr, std::size_t rowBytes) = 0;
    /// True when the file holds the per-frame values of a recording.
    virtual bool HasRecordedData() const = 0;
    /// The stored values of frame `index`, when the file holds them.
    virtual std::optional<RecordedFrameValues> RecordedValues(int index) = 0;
};

/// Opens a file for a channel; null with a reason in `error` when it cannot.
using FileFrameReaderFactory =
    std::function<std::unique_ptr<FileFrameReader>(const std::string& path, int channel, std::string* error)>;

}  // namespace brennot
