#pragma once
// PictureConverter: decoded pictures into the frame layouts the engine
// works in, in one pass through the caller's buffer.
//
// swscale does the colour conversion, each picture format by the route
// that writes the wanted layout straight away:
//   - 4:2:0 pictures into B, G, R, 0 are handed to swscale as 4:2:0 with an
//     alpha plane of zeros, so that the fourth byte comes out 0 and needs no
//     second pass; those of an even height go through our own kernel instead
//     (Yuv420Kernel.h) when it gives swscale's bytes here (see
//     Yuv420KernelInUse);
//   - 4:4:4 pictures (video or full range) into B, G, R, 0 go through our
//     own kernel (Yuv444Kernel.h), which gives swscale's bytes several times
//     faster; should it not give them with the installed FFmpeg,
//     swscale converts video-range ones to three planes, which one loop
//     interleaves into B, G, R, 0 (swscale's packed 4:4:4 route is its
//     slowest), and full-range ones as any other format;
//   - full-range 4:2:0 and 4:2:2 pictures (MJPEG, some H.264) and
//     video-range 4:2:2 ones of an even height into B, G, R, 0 go through
//     our own kernel (SubsampledYuvKernel.h) when it gives swscale's bytes
//     here;
//   - any other format is converted to B, G, R, 255 and the fourth byte
//     cleared.
// Every route gives the same colours as the plain conversion to B, G, R.
//
// swscale's fast 4:2:0 and 4:2:2 routes work in steps of 16 pixels: on a
// row of tightly packed pixels whose width is not a multiple of 16 they
// leave the last pixels of every row unwritten, or write past the end of
// the last row; they also read the samples of those steps, past the end of
// the planes on the last row. Such pictures are converted as the columns up
// to the last multiple of 16 plus the rest, read from a copy of their
// samples in rows with room for whole steps and written into a small padded
// buffer. Pictures narrower than a step (which swscale's other routes also
// write past) go whole that way. swscale's other routes (semi-planar and
// packed pictures, those of an odd height) read their steps past the end of
// the planes too: their last rows are handed to the scaler as a second
// slice, copied into rows with room, written into a padded buffer.
//
// Threading: not thread-safe; one thread at a time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct AVFrame;

namespace brennot::video {

/// Layout of converted frames.
enum class PixelLayout {
    kBgr24,   ///< B, G, R
    kBgrx32,  ///< B, G, R, 0: the engine's working layout
};

inline int BytesPerPixelOf(PixelLayout layout) { return layout == PixelLayout::kBgrx32 ? 4 : 3; }

/// `n` pixels of B, G and R planes into B, G, R, 0: the 4:4:4 route's last
/// step, sixteen pixels at a time with SSE2 (every x86-64 processor has it).
/// InterleaveBgr0Plain is the plain loop it equals byte for byte.
void InterleaveBgr0(const std::uint8_t* b, const std::uint8_t* g, const std::uint8_t* r, std::uint8_t* out,
                    std::size_t n);
void InterleaveBgr0Plain(const std::uint8_t* b, const std::uint8_t* g, const std::uint8_t* r, std::uint8_t* out,
                         std::size_t n);

class PictureConverter {
public:
    PictureConverter();
    ~PictureConverter();
    PictureConverter(const PictureConverter&) = delete;
    PictureConverter& operator=(const PictureConverter&) = delete;

    /// Converts `picture` into `out`: its height rows of width x bytes per
    /// pixel, back to back. False when `out` is too short or swscale cannot
    /// convert the picture's format.
    bool Convert(const AVFrame& picture, PixelLayout layout, std::span<std::uint8_t> out);

    /// The colours of a grey picture's 256 luma values: value v is B, G, R, 0
    /// at bytes 4v to 4v + 3.
    using GreyColours = std::array<std::uint8_t, 4 * 256>;
    /// Whether Convert would take `picture` into B, G, R, 0 through the 4:2:0
    /// kernel and each of its two chroma planes holds one value throughout
    /// (grey footage, whatever the value): each pixel's colour then depends
    /// on its luma alone, and `colours` receives the colour of every luma
    /// value, the kernel's bytes for it. The chroma planes are read up to
    /// their first other value.
    bool GreyColoursOf(const AVFrame& picture, GreyColours& colours);
    /// Whether Convert would take `picture` into B, G, R, 0 through the 4:2:0
    /// kernel, whose pixels depend on their own samples only: ConvertArea
    /// then gives any area of it the bytes Convert gives them.
    bool ConvertsByArea(const AVFrame& picture);
    /// Converts the area of `width` x `height` pixels at column x, row y of
    /// `picture` (clipped to it, from an even column) into the same pixels
    /// of `out`, a whole frame as Convert fills it; the other pixels keep
    /// their bytes. False when ConvertsByArea is not true or `out` is too
    /// short.
    bool ConvertArea(const AVFrame& picture, int x, int y, int width, int height, std::span<std::uint8_t> out);
    /// The samples of pixels 0, 4, 8, ... of row `row` of `picture`, `count`
    /// of them at most, gathered unconverted into `out` (GatherYuv420RowSamples:
    /// 3 x count bytes); SamplesToBgr gives the B, G, R bytes Convert gives
    /// those pixels. False when ConvertsByArea is not true or the row lies
    /// outside the picture. Row `fetchRow`, gathered soon after, is fetched
    /// into the cache meanwhile (-1: none).
    bool GatherRow(const AVFrame& picture, int row, std::size_t count, std::uint8_t* out, int fetchRow = -1);
    /// The B, G, R bytes, three a pixel into `bgr`, of `count` pixels whose
    /// samples GatherRow gathered.
    static void SamplesToBgr(const std::uint8_t* gathered, std::size_t count, std::uint8_t* bgr);

    /// How the last picture was converted (for tests and benchmarks).
    enum class Route { kNone, kPlain, kZeroAlpha, kPlanes, kYuv444Kernel, kYuv420Kernel, kSubsampledKernel };
    Route LastRoute() const { return lastRoute_; }
    /// True when the last picture's right edge went through the padded buffer.
    bool LastSplit() const { return lastSplit_; }

    /// Whether 4:2:0 pictures of an even height go through Yuv420Kernel (in
    /// a SIMD form: the plain loop alone is slower than swscale's routes).
    /// Decided once per process, at the first such picture: the kernel is
    /// compared with swscale's route on every Y, U, V combination and on every
    /// Y with neutral chroma (the kernel's luma-only form), and where
    /// any byte differs (another FFmpeg build, a processor swscale has no SIMD
    /// route for) the difference is logged once and swscale keeps converting.
    static bool Yuv420KernelInUse();
    /// Allows or forbids the kernel from the next picture on (tests and
    /// benchmarks compare it with swscale's route). Returns whether it is now
    /// in use.
    static bool UseYuv420Kernel(bool allowed);
    /// Tests: compares the kernel with swscale again, in the conditions of now
    /// (for example with FFmpeg's SIMD turned off), and keeps the outcome.
    /// With `spoilNeutral` one byte of the kernel's neutral-chroma picture is
    /// changed before the comparison, as a build whose luma-only form differed
    /// would show.
    static bool RecheckYuv420Kernel(bool spoilNeutral = false);
    /// Allows or forbids the kernel for full-range 4:2:0 and 4:2:2 and
    /// video-range 4:2:2 pictures from the next picture on (tests and
    /// benchmarks compare it with swscale's route).
    static void AllowSubsampledKernel(bool allowed);

private:
    struct Scalers;
    std::unique_ptr<Scalers> s_;
    // The colours last worked out, for the chroma values they belong to.
    int greyU_ = -1;
    int greyV_ = -1;
    GreyColours greyColours_{};
    Route lastRoute_ = Route::kNone;
    bool lastSplit_ = false;
};

}  // namespace brennot::video
