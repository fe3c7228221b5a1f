#pragma once
// SubsampledYuvKernel: the 4:2:0 and 4:2:2 pictures files from other
// programs and cameras decode to, straight into the engine's B, G, R, 0
// layout: full-range (FFmpeg's YUVJ) 4:2:0 and 4:2:2 from MJPEG and some
// H.264, video-range 4:2:2 from H.264. The bytes are those of swscale's fast
// SIMD route for them (the point filter, its default colour set-up, the
// same size).
//
// That route is the arithmetic of the video-range 4:2:0 kernel
// (Yuv420Kernel.h), for full range with its constants: the luma scale 1.0
// with no offset, the chroma factors of the colour table times 224/255. A
// pixel takes the chroma sample of column x / 2; in 4:2:0 rows 2i and 2i + 1
// share chroma row i, in 4:2:2 every row has its own (converted as pictures
// of one row).
//
// swscale's arithmetic belongs to the installed FFmpeg and processor (its
// plain code, used where it has no SIMD route, rounds by tables and gives
// other bytes), so the program uses the kernel only after
// SubsampledYuvKernelAgreesWithSwscale has compared the two on every
// Y, U, V combination.
//
// Threading: the conversion may run on any number of threads at once.

#include "engine/video/Yuv420Kernel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brennot::video {

/// The formats the kernel converts.
enum class SubsampledFormat {
    kFullRange420,   ///< yuvj420p
    kFullRange422,   ///< yuvj422p
    kVideoRange422,  ///< yuv422p
};
const char* SubsampledFormatName(SubsampledFormat format);
/// True for 4:2:2: a chroma row for every row.
inline bool ChromaRowPerRow(SubsampledFormat format) { return format != SubsampledFormat::kFullRange420; }

/// The constants swscale's SIMD route derives for a full-range picture from
/// an inverse colour table (v to R, u to B, u to G, v to G in 16.16, as
/// sws_getCoefficients gives it) at neutral brightness, contrast and
/// saturation.
Yuv420Coefficients FullRangeYuvCoefficients(const int table[4]);

/// The planes of a picture; the chroma planes are (width + 1) / 2 samples wide.
using SubsampledYuvPlanes = YuvPlanes;

/// Converts `width` x `height` pixels into rows of B, G, R, 0 `outStride`
/// bytes apart, with swscale's default colour table, by `form` (nothing for
/// a form the processor does not run). Writes exactly width * 4 bytes a row
/// and reads no sample past a row's last.
void SubsampledYuvToBgr0(const SubsampledYuvPlanes& in, SubsampledFormat format, std::uint8_t* out,
                         std::ptrdiff_t outStride, int width, int height, KernelForm form);

/// Pictures that together hold every (Y, U, V) combination once: band u
/// (0..255) is a kSize x kSize picture with U = u throughout; chroma sample
/// i (row by row) has V = i / (256 / n) and its n pixels (2 a sample in
/// 4:2:2, 4 in 4:2:0: left, right, then the row below) Y = n (i % (256 / n))
/// + 0..n-1.
class EverySubsampledCombination {
public:
    static constexpr int kBands = 256;
    static constexpr int kSize = 256;

    explicit EverySubsampledCombination(bool chromaRowPerRow);
    /// The planes of band `u` (valid until the next call).
    SubsampledYuvPlanes Band(int u);

private:
    std::vector<std::uint8_t> y_, u_, v_;
};

/// True when the fastest form gives the bytes of swscale's route to B, G, R
/// for every Y, U, V combination of `format` and every Y with neutral chroma. Checked once per process and
/// format; when they differ the program log says so once and this stays
/// false.
bool SubsampledYuvKernelAgreesWithSwscale(SubsampledFormat format);

/// For tests: the next SubsampledYuvKernelAgreesWithSwscale checks again,
/// and with `spoil` one byte of the kernel's picture is changed before the
/// comparison, as a differing FFmpeg build would show (with `spoilGrey`, of
/// its picture of neutral chroma, which the luma-only form converts). Not for
/// use while other threads convert.
void RecheckSubsampledYuvKernelForTest(bool spoil, bool spoilGrey = false);

}  // namespace brennot::video
