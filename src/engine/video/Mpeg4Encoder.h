#pragma once
// Mpeg4Encoder: MPEG-4 part 2 encoding of packed 4:2:2 (U Y0 V Y1) frames
// through libavcodec's send/receive interface, one packet per frame (no
// B-frames). Used by AviWriter; one instance per recording.
//
// Threading: not thread-safe; one thread at a time.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace brennot::video {

struct Mpeg4EncoderConfig {
    int width = 640;
    int height = 480;
    int timeBaseNum = 1;  ///< frame period; the denominator must not exceed 65535
    int timeBaseDen = 30;
    int bitRate = 2'000'000;
    int keyFrameInterval = 12;
    int threads = 1;
};

class Mpeg4Encoder {
public:
    Mpeg4Encoder() = default;
    ~Mpeg4Encoder();
    Mpeg4Encoder(const Mpeg4Encoder&) = delete;
    Mpeg4Encoder& operator=(const Mpeg4Encoder&) = delete;

    /// Sets up the encoder and its planar 4:2:0 picture; false with a reason in `error`.
    bool Open(const Mpeg4EncoderConfig& config, std::string& error);
    /// Encodes one frame of width x height x 2 bytes. On success `packet`
    /// views the encoded bytes (valid until the next call) and `keyFrame`
    /// tells whether it is a key frame.
    bool Encode(std::span<const std::uint8_t> uyvy, std::span<const std::uint8_t>& packet, bool& keyFrame,
                std::string& error);
    /// The same for a planar 4:2:0 frame: the luma plane, then U, then V,
    /// each tightly packed (Yuv420Bytes bytes).
    bool EncodeYuv420(std::span<const std::uint8_t> planes, std::span<const std::uint8_t>& packet, bool& keyFrame,
                      std::string& error);
    void Close();
    bool IsOpen() const { return context_ != nullptr; }

    /// Bytes of a tightly packed planar 4:2:0 frame (even sizes).
    static std::size_t Yuv420Bytes(int width, int height)
    {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 / 2;
    }
    /// Packed 4:2:2 (U Y0 V Y1) to planar 4:2:0: luma copied, each chroma
    /// sample the average of the two rows, rounded down. Width and height even.
    static void ConvertUyvyToYuv420(const std::uint8_t* uyvy, int width, int height, std::uint8_t* y, int yStride,
                                    std::uint8_t* u, int uStride, std::uint8_t* v, int vStride);

private:
    bool MakePictureWritable(std::string& error);
    bool EncodePicture(std::span<const std::uint8_t>& packet, bool& keyFrame, std::string& error);

    AVCodecContext* context_ = nullptr;
    AVFrame* picture_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::int64_t nextPts_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace brennot::video
