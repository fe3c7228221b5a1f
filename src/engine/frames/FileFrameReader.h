#pragma once
// What a file source needs of a video file: its size, rate, frames and the
// values a recording stored with each frame.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brennot {

/// The values a recording of this program stored with one frame.
struct RecordedFrameValues {
    /// Marks a coordinate of a point the recording did not find.
    static constexpr float kUnknown = -100000.0f;
    struct Point {
        float x = kUnknown;
        float y = kUnknown;  // image rows, downwards
    };
    double frameTime = 0.0;
    int frameNumber = 0;
    bool strobe = false;
    /// The tracked positions in recorded order (the body first for body
    /// tracking, then one per recorded LED or marker).
    std::vector<Point> points;
    /// The body's motion measure, when recorded.
    std::optional<int> motionMeasure;
    /// State byte and value of every event item, in the recording's layout
    /// order.
    struct EventState {
        std::int32_t id = 0;
        std::uint8_t state = 0;
        float value = 0.0f;
    };
    std::vector<EventState> events;
};

/// A frame of grey footage as a reader may hand it on in place of the
/// 4-byte frame: one byte a pixel, each value standing for the colour
/// `colours` gives it (value v: blue, green, red, 0 at bytes 4v to 4v + 3),
/// the colour the 4-byte frame would hold. Valid until the reader's next call.
struct GreyFrame {
    using Colours = std::array<std::uint8_t, 4 * 256>;
    const std::uint8_t* values = nullptr;
    int step = 0;  ///< bytes from row to row
    const Colours* colours = nullptr;
    explicit operator bool() const { return values != nullptr && colours != nullptr; }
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
    /// True when ReadFrameBgrx decodes straight into the engine's 4-byte layout.
    virtual bool CanReadBgrx() const { return false; }
    /// Decodes frame `index` into `bgrx`: Height() rows of `rowBytes` bytes,
    /// 4 bytes per pixel (blue, green, red, 0), the same colours ReadFrame gives.
    virtual bool ReadFrameBgrx(int index, std::uint8_t* bgrx, std::size_t rowBytes)
    {
        (void)index;
        (void)bgrx;
        (void)rowBytes;
        return false;
    }
    /// As ReadFrameBgrx, except that a frame whose colours depend on its
    /// luma alone (grey footage: each chroma plane one value) may be handed
    /// on as `grey`, leaving `bgrx` as it was; otherwise `grey` is empty and
    /// the frame is in `bgrx`. Readers that cannot hand frames on grey read
    /// into `bgrx`.
    virtual bool ReadFrameBgrxOrGrey(int index, std::uint8_t* bgrx, std::size_t rowBytes, GreyFrame& grey)
    {
        grey = {};
        return ReadFrameBgrx(index, bgrx, rowBytes);
    }
    /// As ReadFrameBgrxOrGrey, except that a colour frame too may be held
    /// unconverted (`colourHeld` set, `bgrx` left as it was) when the reader
    /// can convert it an area at a time: ConvertHeldArea then gives the
    /// pixels a step reads, ConvertHeldFrame the whole frame. Readers that
    /// cannot hold colour frames read as ReadFrameBgrxOrGrey does.
    virtual bool ReadFrameHeld(int index, std::uint8_t* bgrx, std::size_t rowBytes, GreyFrame& grey, bool& colourHeld)
    {
        colourHeld = false;
        return ReadFrameBgrxOrGrey(index, bgrx, rowBytes, grey);
    }
    /// Converts the frame last held (handed on grey, or held in colour) into
    /// `bgrx` as ReadFrameBgrx would have given it; false when there is none.
    virtual bool ConvertHeldFrame(std::uint8_t* bgrx, std::size_t rowBytes)
    {
        (void)bgrx;
        (void)rowBytes;
        return false;
    }
    /// Converts the area of `width` x `height` pixels at column x, row y of
    /// the colour frame held (clipped to it; it may start a column to the
    /// left) into the same pixels of `bgrx` (Height() rows of `rowBytes`
    /// bytes), the bytes ReadFrameBgrx gives them; the other pixels keep
    /// theirs. False when no colour frame is held.
    virtual bool ConvertHeldArea(std::uint8_t* bgrx, std::size_t rowBytes, int x, int y, int width, int height)
    {
        (void)bgrx;
        (void)rowBytes;
        (void)x;
        (void)y;
        (void)width;
        (void)height;
        return false;
    }
    /// Makes the B, G, R bytes, three a pixel back to back into `bgr`, of
    /// `count` pixels whose samples GatherHeldRow gathered; it keeps no
    /// state and outlives the reader.
    using GatheredToBgr = void (*)(const std::uint8_t* gathered, std::size_t count, std::uint8_t* bgr);
    /// The samples of pixels 0, 4, 8, ... of row `row` of the colour frame
    /// held, `count` of them at most, gathered unconverted into `out` (3 x
    /// count bytes, which copying takes a fraction of the time of
    /// converting); `toBgr` is given the function that makes of them the
    /// bytes ReadFrameBgrx gives those pixels. False when no colour frame is
    /// held. Row `fetchRow`, which the caller gathers soon after, may be
    /// fetched into the cache meanwhile (-1: none).
    virtual bool GatherHeldRow(int row, std::size_t count, std::uint8_t* out, GatheredToBgr& toBgr, int fetchRow)
    {
        (void)row;
        (void)count;
        (void)out;
        (void)toBgr;
        (void)fetchRow;
        return false;
    }
    /// Decoder threads: 1 decodes on the caller's thread, 0 lets the decoder
    /// choose. Readers without a choice ignore it.
    virtual void SetDecoderThreads(int threads) { (void)threads; }
    /// Reading ahead: the frame after each one read in the working layout is
    /// decoded on a thread of the reader's own while the caller works on the
    /// first (a single file playing). Readers without a thread ignore it.
    virtual void SetReadAhead(bool on) { (void)on; }
    /// Threads reading ahead (at least 1): a reader that can decode parts of
    /// its file side by side uses up to as many. Readers without ignore it.
    virtual void SetReadAheadThreads(int threads) { (void)threads; }
    /// A recording's data-record description and settings blocks; empty when
    /// the file has none.
    virtual std::span<const std::uint8_t> DataHeaderBlock() const { return {}; }
    virtual std::span<const std::uint8_t> SettingsBlock() const { return {}; }
    /// True when the file lacks its frame index (its frames were found by
    /// walking it).
    virtual bool IsIndexMissing() const { return false; }
    /// True when the file holds the per-frame values of a recording.
    virtual bool HasRecordedData() const = 0;
    /// The stored values of frame `index`, when the file holds them.
    virtual std::optional<RecordedFrameValues> RecordedValues(int index) = 0;
};

/// Opens a file for a channel; null with a reason in `error` when it cannot.
using FileFrameReaderFactory =
    std::function<std::unique_ptr<FileFrameReader>(const std::string& path, int channel, std::string* error)>;

}  // namespace brennot
