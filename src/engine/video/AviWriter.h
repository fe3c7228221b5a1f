#pragma once
// AviWriter: writes one recording file (see AviFormat.h) while a channel
// records. Each frame is a packed 4:2:2 image in U Y0 V Y1 byte order
// (width x height x 2 bytes), encoded as MPEG-4 part 2 ("FMP4", group of
// pictures 12, no B-frames, so exactly one video chunk per frame), and is
// followed at once by its data record as a "01zv" chunk.
//
// Use:
//   AviWriter w;
//   AviWriterSettings s = AviWriterSettings::ForRecording(640, 480, 30.0, 4);
//   if (w.Open(path, s, zvstBytes, zvdnBytes, recordSize) != AviWriteStatus::Ok) ...
//   per frame: if (w.WriteFrame(uyvy, record) != AviWriteStatus::Ok) stop recording;
//   w.Close();   // always; it finishes the file also after a failed frame
//
// Errors never end the process. After any failed WriteFrame the writer is
// "failed": further frames are refused with the same status, and Close still
// writes the indexes and headers of every frame written before, so the file
// stays valid and frame and data stay paired. Every chunk is flushed to the
// file before WriteFrame returns, so a crash loses at most the frame being
// written (the reader finds the frames of an unclosed file by walking them).
//
// Threading: no lock of its own. Open, WriteFrame, Close and the queries may
// be called from different threads only when the caller serialises them (the
// recorder opens on the thread that starts the recording, writes from its
// writer thread and closes under its own lock).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace brennot::video {

enum class AviWriteStatus {
    kOk = 0,
    kNotOpen,          ///< WriteFrame before Open or after Close
    kAlreadyOpen,      ///< Open on an open writer
    kBadSettings,      ///< size, rate, bit rate or layout out of range
    kFileError,        ///< the file could not be created
    kEncoderError,     ///< the encoder could not be set up or failed on a frame
    kWriteError,       ///< a write, seek or flush failed (for example a full disk)
    kIndexAllocation,  ///< no memory for the frame index; nothing of the frame was written
    kBadFrameSize,     ///< the image is not width x height x 2 bytes
    kBadRecordSize,    ///< the data record is not the size given to Open
};

/// Short English text of a status, for logs.
const char* ToString(AviWriteStatus status);

struct AviWriterSettings {
    int codec = 0;            ///< 0 = MPEG-4 part 2, FourCC "FMP4" (the only codec)
    int inputLayout = 2;      ///< 2 = packed 4:2:2, byte order U Y0 V Y1 (the only layout)
    double frameRate = 30.0;  ///< frames per second
    int width = 640;          ///< even, 16..8192
    int height = 480;         ///< even, 16..8192
    int bitRate = 2'000'000;  ///< bits per second
    int keyFrameInterval = 12;
    /// Encoder threads. Each channel has its own writer thread, so one thread
    /// per encoder keeps eight channels from fighting over the cores.
    int encoderThreads = 1;

    static constexpr int kDefaultBitRate = 2'000'000;
    static constexpr int kMaxQualityBitRate = 5'000'000;
    static constexpr int kPhotometryBitRate = 8'000'000;
    /// MPEG-4 quality setting to bit rate: quality x 500,000, at most
    /// 5,000,000; a quality below 1 counts as 1.
    static int BitRateForQuality(int quality);
    /// Settings of a behaviour recording at the given quality.
    static AviWriterSettings ForRecording(int width, int height, double frameRate, int quality);
};

class AviWriter {
public:
    AviWriter();
    ~AviWriter();  ///< closes an open file (as Close)
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    /// Creates the file, sets up the encoder and writes the header with the
    /// settings block as "ZVST" and the data-record description as "ZVDN"
    /// (both stored unchanged, never padded). Every frame's data record must
    /// then be `dataRecordSize` bytes. On failure nothing stays open; a file
    /// already created is removed.
    AviWriteStatus Open(const std::filesystem::path& path, const AviWriterSettings& settings,
                        std::span<const std::uint8_t> settingsBlock, std::span<const std::uint8_t> headerBlock,
                        std::uint32_t dataRecordSize);

    /// Encodes one frame and writes its "00dc" chunk followed by the data
    /// record as its "01zv" chunk; both are on disk when it returns Ok.
    AviWriteStatus WriteFrame(std::span<const std::uint8_t> uyvyFrame, std::span<const std::uint8_t> dataRecord);
    /// The same for a planar 4:2:0 frame (luma, U, V, tightly packed), as
    /// the recorder's writer makes it.
    AviWriteStatus WriteYuv420Frame(std::span<const std::uint8_t> planes, std::span<const std::uint8_t> dataRecord);

    /// Releases the encoder, writes the last segment's indexes, patches the
    /// headers and closes the file. Returns Ok, or WriteError when finishing
    /// the file failed. Closing a writer that is not open writes nothing and
    /// returns Ok.
    AviWriteStatus Close();

    /// True from a successful Open until Close.
    bool IsOpen() const;
    /// Bytes written after the header: end of the last whole frame minus the
    /// start of the movie data; 0 when not open.
    std::uint64_t MovieDataSize() const;
    /// Frames written so far (video and data chunk both complete).
    std::uint32_t FrameCount() const;
    /// Status of the first failed WriteFrame since Open (Ok if none).
    AviWriteStatus FailedStatus() const;
    /// Text of the last error, with FFmpeg's or the system's reason.
    const std::string& LastError() const;

    /// Test only: close segments at this many bytes past their form type in
    /// place of 0x3F000000, so tests cross a segment without gigabytes. Call
    /// before Open.
    void SetSegmentLimitForTesting(std::uint64_t bytes);
    /// Test only: make the frame index refuse to grow beyond this many
    /// entries, as if memory ran out. Call before Open.
    void SetIndexLimitForTesting(std::uint64_t entries);

private:
    struct State;
    AviWriteStatus WriteAnyFrame(std::span<const std::uint8_t> frame, bool planar,
                                 std::span<const std::uint8_t> dataRecord);
    std::unique_ptr<State> state_;
    std::uint64_t segmentLimit_;
    std::uint64_t indexLimit_;
    std::string lastError_;
};

}  // namespace brennot::video
