#pragma once
// Kernels that turn a camera's raw image into the engine's working frame
// (blue, green, red, unused: 4 bytes per pixel).

#include <cstddef>
#include <cstdint>

namespace brennot {

/// Colour pattern of a raw 8-bit image, named by its first two pixels of the
/// first row and the first of the second: 0 none (grey), 1 RGGB, 2 GRBG,
/// 3 GBRG, 4 BGGR.
enum RawPattern : int { kRawGray = 0, kRawRGGB = 1, kRawGRBG = 2, kRawGBRG = 3, kRawBGGR = 4 };

/// One image plane: `width` x `height` pixels, rows `step` bytes apart,
/// `bytes` bytes in all.
struct ImagePlane {
    const std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    std::size_t step = 0;
    std::size_t bytes = 0;
    bool Holds(int bytesPerPixel) const;
};

struct WorkingPlane {
    std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    std::size_t step = 0;
    std::size_t bytes = 0;
    bool Holds(int bytesPerPixel) const;
};

/// Rows of 3 bytes per pixel (B, G, R) in two parts, as a recording's
/// colour frame goes to its recorder: rows 0 to upperRows - 1 in `upper`,
/// the rest in `lower`, `rowBytes` apart. None while `upper` is null.
struct BgrRows {
    std::uint8_t* upper = nullptr;
    std::uint8_t* lower = nullptr;
    int upperRows = 0;
    std::size_t rowBytes = 0;
    explicit operator bool() const { return upper != nullptr; }
    std::uint8_t* Row(int y) const
    {
        return y < upperRows ? upper + static_cast<std::size_t>(y) * rowBytes
                             : lower + static_cast<std::size_t>(y - upperRows) * rowBytes;
    }
};

/// Each grey byte becomes a pixel (g, g, g, 0); 16 grey bytes per step,
/// the row tail one by one. Sizes must match.
bool ExpandGrayToWorkingFrame(const ImagePlane& gray, const WorkingPlane& out);
/// Demosaics a raw colour-pattern image of the working frame's size; with
/// `copy`, each row's B, G, R also go there as the row is finished (while it
/// is still in the caches), the bytes a copy of the frame afterwards gives.
bool DemosaicToWorkingFrame(const ImagePlane& raw, int pattern, const WorkingPlane& out, const BgrRows& copy = {});
/// Resizes a grey image (bilinear) into a one-byte plane of another size;
/// copies when the sizes are equal.
bool ResizeGray(const ImagePlane& raw, std::uint8_t* out, int width, int height, std::size_t outBytes);
/// Packed 4:2:2 colour (U Y0 V Y1, 2 bytes per pixel, even width) into the
/// working layout; sizes must match.
bool ConvertPackedColourToWorkingFrame(const ImagePlane& packed, const WorkingPlane& out);
/// The working frame from an image twice its size: every second pixel of
/// every second row, starting at (0, 0). `full` holds 4 bytes per pixel.
bool SampleHalfToWorkingFrame(const ImagePlane& full, const WorkingPlane& out);
/// The same for a grey image, each sampled byte expanded to (g, g, g, 0).
bool SampleHalfGrayToWorkingFrame(const ImagePlane& gray, const WorkingPlane& out);
/// Resizes a 4-byte image (bilinear) into the working frame; copies when
/// the sizes are equal. The fourth byte comes out 0.
bool ResizeToWorkingFrame(const ImagePlane& full, const WorkingPlane& out);

}  // namespace brennot
