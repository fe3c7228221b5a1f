#pragma once
// VideoFileReader: one video file opened for a channel that plays a file.
//
// The program's own recordings (an ".AVI" name with the private "ZVST" and
// "ZVDN" blocks) are read through the program's own frame table: frame n's
// video payload is fed straight to the decoder and its data record is read
// from the "01zv" chunk behind it. FFmpeg's AVI demuxer is not used for them
// (it pads the unpadded private blocks and gives up on large header chunks).
// A recording whose writer never closed it opens too: its frames are found
// by walking the movie data, so a crash loses at most the frame being written.
// Any other file FFmpeg can read opens through FFmpeg's demuxer and plays
// without data records.
//
// Decoded frames are 3 bytes per pixel in B, G, R order (or 4, with a zero
// byte, see PixelLayout), width x height, rows top down, converted
// (PictureConverter) straight into the caller's buffer.
//
// A data record is handed out only when its stored length equals the record
// size of the file's "ZVDN" header (decoded with DynValuesHeader); a damaged
// record leaves the frame playable without data.
//
// Threading: not thread-safe. The channel's file-playback thread and the
// export threads use it under the channel's engine lock. With decoding ahead
// (SetDecodeAhead) a thread of the reader's own decodes while the caller
// converts; the decoder is touched by one of the two at a time. Further
// decode-ahead threads (SetDecodeAheadThreads) have decoders of their own.

#include "engine/video/AviFileIndex.h"
#include "engine/video/PictureConverter.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct AVCodec;
struct AVCodecParameters;
struct AVFrame;

namespace brennot::video {

enum class VideoReadStatus {
    kOk = 0,
    kNotOpen,         ///< the file did not open
    kOutOfRange,      ///< no frame of that number
    kEndOfFile,       ///< no further frame
    kDecodeError,     ///< the frame could not be read or decoded
    kBufferTooSmall,  ///< the frame buffer is shorter than width x height x 3
    kNoData,          ///< the file has no data records, or this frame's record is damaged
};

const char* ToString(VideoReadStatus status);

class VideoFileReader {
public:
    /// The three results of opening (0 success, -1 failure).
    struct Results {
        int fileOpen = -1;
        int chunkWalk = -1;
        int ffmpegOpen = -1;
    };

    /// Opens and walks the file and sets up decoding. Never throws; check IsOpened.
    VideoFileReader(const std::filesystem::path& path, int channel);
    ~VideoFileReader();
    VideoFileReader(const VideoFileReader&) = delete;
    VideoFileReader& operator=(const VideoFileReader&) = delete;

    /// Own recordings: file, chunk walk and decoder all set up and at least
    /// one frame found; other files: file and FFmpeg open.
    bool IsOpened() const;
    /// True for the program's own recordings (data records and settings).
    bool HasRecordedData() const { return ownRecording_; }
    /// The extension, upper-cased, is ".AVI".
    static bool IsAviName(const std::filesystem::path& path);

    int GetFrameCount() const { return frameCount_; }
    double GetFrameRate() const { return frameRate_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetChannel() const { return channel_; }
    /// Decoder threads: 1 (the default) decodes on the caller's thread, as
    /// eight sources playing side by side want; 0 lets FFmpeg choose, for a
    /// single file playing; at most 16. A change reopens the decoder.
    void SetDecoderThreads(int threads);
    int GetDecoderThreads() const { return decoderThreads_; }
    /// Decoding ahead: a thread of the reader's own decodes the pictures
    /// after the frame asked for while the caller converts the one it asked
    /// for (DecodeFrameAt, and DecodeNextFrame of own recordings). Frames,
    /// records and statuses are those of decoding on the caller's thread;
    /// a frame out of line (a jump, a frame again) stops the thread, is
    /// decoded on the caller's and the thread goes on after it. Off until set.
    void SetDecodeAhead(bool on);
    bool GetDecodeAhead() const;
    /// Own recordings: decoding ahead on up to `threads` threads (1, the
    /// default, to kMaxAheadThreads), each with a decoder of its own, which
    /// take the runs of frames from one key frame to the next in turn, so
    /// that pictures decode side by side on as many cores; the frames are
    /// those a jump to each run's key frame gives. Other files, and
    /// recordings whose pictures refer past a key frame, decode ahead on one.
    void SetDecodeAheadThreads(int threads);
    static constexpr int kMaxAheadThreads = 4;
    /// Frames handed out from pictures decoded ahead, since opening.
    std::uint64_t GetDecodeAheadHits() const;
    /// Pictures each decode-ahead thread holds at most (3 to 8, fewer the
    /// larger the frames; with several threads the file's longest run from
    /// key frame to key frame, at most 16, fewer where the frames are too
    /// large for all of them to hold as many); 0 when not decoding ahead.
    int GetDecodeAheadDepth() const;
    /// For tests: the next `count` pictures the decode-ahead threads of every
    /// reader would allocate fail, as when memory runs out.
    static void FailDecodeAheadAllocationsForTest(int count);
    /// Grey pictures handed on unconverted (off until set): with the B, G,
    /// R, 0 layout, a decoded picture whose colours depend on its luma alone
    /// (PictureConverter::GreyColoursOf) is not converted into the caller's
    /// frame, which keeps its bytes; the picture is held instead, as
    /// LastGreyPicture gives it, until the next decode.
    void SetGreyHandOff(bool on) { greyHandOff_ = on; }
    /// Colour pictures held unconverted too (off until set): with the B, G,
    /// R, 0 layout, a decoded picture whose conversion goes by rows
    /// (PictureConverter::ConvertsByArea) is held as a grey one is, and
    /// ConvertHeldArea converts the pixels a caller needs of it.
    void SetColourHandOff(bool on) { colourHandOff_ = on; }
    /// Whether the last frame decoded is held as a colour picture.
    bool HoldsColourPicture() const;
    /// A grey picture handed on: its luma plane (rows `step` bytes apart) and
    /// the colours of its values.
    struct GreyPicture {
        const std::uint8_t* luma = nullptr;
        int step = 0;
        const PictureConverter::GreyColours* colours = nullptr;
    };
    /// The picture of the last frame decoded when it was handed on grey;
    /// null luma otherwise.
    GreyPicture LastGreyPicture() const;
    /// Converts the picture held (grey or colour) into `frame` as the decode
    /// would have (false when none is held or `frame` is too short).
    bool ConvertHeld(std::span<std::uint8_t> frame);
    /// Converts the area of `width` x `height` pixels at column x, row y of
    /// the colour picture held into the same pixels of `frame` (a whole
    /// frame), as the decode would have (PictureConverter::ConvertArea);
    /// false when none is held.
    bool ConvertHeldArea(std::span<std::uint8_t> frame, int x, int y, int width, int height);
    /// The samples of pixels 0, 4, 8, ... of row `row` of the colour picture
    /// held, `count` of them at most, unconverted into `out`
    /// (PictureConverter::GatherRow, whose SamplesToBgr gives their B, G, R
    /// bytes); false when none is held. Row `fetchRow`, gathered soon
    /// after, is fetched into the cache meanwhile (-1: none).
    bool GatherHeldRow(int row, std::size_t count, std::uint8_t* out, int fetchRow = -1);
    /// Layout of the frames the Decode calls give (Bgr24 until set).
    void SetPixelLayout(PixelLayout layout) { layout_ = layout; }
    PixelLayout GetPixelLayout() const { return layout_; }
    int BytesPerPixel() const { return BytesPerPixelOf(layout_); }
    /// Bytes a frame buffer needs: width x height x BytesPerPixel().
    std::size_t FrameBytes() const
    {
        return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) *
               static_cast<std::size_t>(BytesPerPixel());
    }
    /// The 16 reserved bytes of the main header (zeros when there is none).
    std::array<std::uint8_t, 16> GetReservedHeader() const { return index_.reservedHeader; }
    Results GetResults() const { return results_; }
    /// Why opening failed, or why the data records are unavailable.
    const std::string& GetError() const { return error_; }

    /// "ZVST" bytes and their count, or empty and -1 when there is none.
    std::span<const std::uint8_t> GetSettingsBlock() const;
    std::int64_t GetSettingsBlockSize() const;
    /// "ZVDN" bytes and their count, or empty and -1 when there is none.
    std::span<const std::uint8_t> GetHeaderBlock() const;
    std::int64_t GetHeaderBlockSize() const;
    /// Size every data record must have (from the "ZVDN" header); 0 with no data.
    std::uint32_t GetDataRecordSize() const { return recordSize_; }
    /// Replaces the record size taken from the "ZVDN" header, for callers
    /// that know the layout otherwise.
    void SetDataRecordSize(std::uint32_t size) { recordSize_ = size; }

    /// Decodes frame n (0-based) into `frame` (at least FrameBytes() bytes) and reads its data record into `data`;
    /// `dataLength` is the record's length, or -1 when the frame has no valid record (or `data` is too short). The
    /// frame is decoded even then.
    VideoReadStatus DecodeFrameAt(std::span<std::uint8_t> frame, std::span<std::uint8_t> data, int& dataLength, int n);
    /// Decodes the frame after the last one decoded or read (frame 0 first).
    VideoReadStatus DecodeNextFrame(std::span<std::uint8_t> frame);
    /// Reads the data record of frame n without decoding.
    VideoReadStatus ReadFrameData(std::span<std::uint8_t> data, int& dataLength, int n);
    /// Reads the data record of the frame after the last one decoded or read.
    VideoReadStatus ReadNextFrameData(std::span<std::uint8_t> data, int& dataLength);
    /// Own recordings whose frames (some or all) were found by walking the
    /// movie data, for want of an index.
    bool IsIndexMissing() const { return ownRecording_ && index_.walkedSegments > 0; }
    /// Video packets fed to the decoder since opening (own recordings).
    std::uint64_t GetPacketsDecoded() const { return packetsDecoded_.load(); }
    /// Pictures converted into a caller's frame since opening: one per frame
    /// asked for, however many a seek decodes on the way.
    std::uint64_t GetPicturesConverted() const { return picturesConverted_; }
    /// The converter's account of the last picture it converted.
    const PictureConverter& Converter() const { return converter_; }
    /// Number of the frame the next DecodeNextFrame or ReadNextFrameData gives.
    int NextFrame() const { return next_; }

private:
    struct Codec;
    struct AheadWorker;
    struct Ahead;
    /// Set when a decoded picture has another size than the header's.
    struct WrongSize {
        int width = 0;
        int height = 0;
    };
    bool OpenOwnDecoder();
    bool ProbePictureSize(Codec& c);
    VideoReadStatus SendOwnPacket(Codec& c, int i);
    std::string PictureSizeError(int w, int h) const;
    bool OpenWithFfmpeg(const std::filesystem::path& path);
    /// Packets of the video stream of a foreign file, read through once.
    int CountStreamPackets();
    // The decoding steps give frame n's picture as a reference in `out`,
    // unconverted; they touch the decoder and its positions only.
    VideoReadStatus DecodeOwnPicture(Codec& c, int n, AVFrame* out, WrongSize& wrong);
    VideoReadStatus DecodeForeignPicture(int n, AVFrame* out, WrongSize& wrong);
    /// The next picture; kept in `out` only when its number is at least
    /// `keepFrom`.
    VideoReadStatus DecodeForeignNext(AVFrame* out, int keepFrom, WrongSize& wrong);
    /// Frame n decoded and converted on the caller's thread.
    VideoReadStatus DecodeHere(int n, std::span<std::uint8_t> frame);
    /// Converts a decoded picture into `frame` and lets go of it.
    VideoReadStatus Finish(VideoReadStatus status, AVFrame* picture, const WrongSize& wrong,
                           std::span<std::uint8_t> frame);
    /// Frame n from the decode-ahead thread when it lies in the thread's
    /// line; false (nothing done) when it does not.
    bool TakeAhead(int n, std::span<std::uint8_t> frame, VideoReadStatus& status);
    /// Frame n through the decode-ahead thread, or on the caller's.
    VideoReadStatus DecodeFrame(int n, std::span<std::uint8_t> frame);
    /// Stops the decode-ahead thread between pictures and drops what it holds.
    void PauseAhead();
    void ResumeAhead(int from);
    /// The end of the run from frame `from` that a decode-ahead thread takes.
    int RunEnd(int from, std::size_t threads) const;
    /// Pictures each of `threads` decode-ahead threads holds at most.
    std::size_t AheadDepth(std::size_t threads) const;
    void AheadLoop(AheadWorker& worker, std::size_t index);
    bool OpenDecoder(Codec& c, const AVCodec* dec, const AVCodecParameters* parameters);
    /// Pictures the decoder may hold back behind the packets it was given.
    static int DecoderDelay(const Codec& c);
    VideoReadStatus ReadData(int n, std::span<std::uint8_t> data, int& dataLength);

    int channel_ = 0;
    ReadOnlyFile file_;
    AviFileIndex index_;
    bool aviName_ = false;
    bool ownRecording_ = false;
    Results results_;
    std::string error_;
    int frameCount_ = 0;
    double frameRate_ = 30.0;
    int width_ = 0;
    int height_ = 0;
    std::uint32_t recordSize_ = 0;
    PixelLayout layout_ = PixelLayout::kBgr24;
    int decoderThreads_ = 1;
    int next_ = 0;
    std::atomic<std::uint64_t> packetsDecoded_{0};
    std::uint64_t picturesConverted_ = 0;
    std::vector<std::uint8_t> recordChunk_;  ///< a data record's chunk as read
    PictureConverter converter_;
    std::unique_ptr<Codec> codec_;
    std::unique_ptr<Ahead> ahead_;
    std::size_t aheadDecoders_ = 1;  ///< asked for with SetDecodeAheadThreads
    std::uint64_t aheadHits_ = 0;    ///< of decoding ahead switched off since
    bool greyHandOff_ = false;
    bool colourHandOff_ = false;
    AVFrame* held_ = nullptr;  ///< the last picture handed on unconverted (references, or none)
    bool heldGrey_ = false;    ///< held_ is a grey picture
    PictureConverter::GreyColours greyColours_{};
};

}  // namespace brennot::video
