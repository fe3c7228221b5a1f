#pragma once
// Yuv444Kernel: 8-bit 4:4:4 pictures (Y, U and V planes, BT.601) straight
// into the engine's B, G, R, 0 layout, giving the bytes swscale gives for
// them at the same size by the point filter with its default colour set-up,
// without swscale's 15-bit rows: for video range (16-235) those of its
// planar G, B, R output, for full range (FFmpeg's YUVJ formats) those of its
// packed B, G, R, x output (the two are the same arithmetic).
//
// That conversion is a fixed function of each pixel's three samples. With
// the colour factors in 13-bit fixed point
//     video range: luma 9539 (255/219), black 16; U to B 16525, U to G
//                  -3209, V to G -6660, V to R 13075
//     full range:  luma 8192, black 0; 14516, -2819, -5850, 11485
// it comes down to
//     s = (y - black) * luma + 4096 + cu * (u - 128) + cv * (v - 128)
//     t = s * 512 in 32 bits, wrapping
//     channel = t >> 22 (arithmetic), clamped to 0..255
// In video range swscale's product wraps for B when both y and u are near
// their tops (33024 of the 2^24 combinations, all with y >= 236 and
// u >= 244: colours no camera gives); B then comes out 0 where 255 was meant. The kernel keeps that, so its bytes stay
// swscale's.
//
// swscale's arithmetic belongs to the installed FFmpeg, so the program uses
// the kernel only after Yuv444KernelAgreesWithSwscale has compared the two
// on every Y, U, V combination.
//
// Threading: the conversion may run on any number of threads at once.

#include <cstddef>
#include <cstdint>

#include "engine/video/KernelForm.h"

namespace brennot::video {

/// Sample range: video (16-235 luma) or full (0-255, FFmpeg's YUVJ formats).
enum class Yuv444Range { kVideo, kFull };

/// Converts `width` x `height` pixels into rows of B, G, R, 0 starting
/// `outStride` bytes apart, by `form` (by the fastest form below it when the
/// processor does not run it). Writes exactly width * 4 bytes per row and
/// reads exactly `width` samples of every plane row. Rows whose chroma
/// samples are all 128 (grey footage) take a luma-only form of the same
/// arithmetic, unless `neutral` says otherwise; returns how many did.
int Yuv444ToBgr0(const YuvPlanes& in, std::uint8_t* out, std::ptrdiff_t outStride, int width, int height,
                 KernelForm form, Yuv444Range range = Yuv444Range::kVideo,
                 NeutralChroma neutral = NeutralChroma::kDetect);

/// True when the fastest form gives swscale's bytes in `range` for every
/// Y, U, V combination and every Y with neutral chroma. Checked on the first call, once per process and
/// range (about 0.15 s: swscale converts 2^24 pixels by its generic route);
/// when they differ, the program log says so once and this stays false.
bool Yuv444KernelAgreesWithSwscale(Yuv444Range range = Yuv444Range::kVideo);

/// For tests: the next Yuv444KernelAgreesWithSwscale checks again, and with
/// `spoil` one byte of the kernel's picture is changed before the comparison,
/// as a differing FFmpeg build would show (with `spoilGrey`, of its picture
/// of neutral chroma). Not for use while other threads convert.
void RecheckYuv444KernelForTest(bool spoil, bool spoilGrey = false);

}  // namespace brennot::video
