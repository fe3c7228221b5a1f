#pragma once

// Pixel kernels of the label overlay: the masked 16-byte blit that burns a
// label into a frame, and the conversion steps that turn a rendered label
// into the recorder's UYVY format.
//
// Threading: pure functions over caller-owned buffers; callers serialise
// access to the buffers (the frame paths hold the engine lock).

#include <cstddef>
#include <cstdint>

namespace brennot {

/// A frame in memory: rows of width x bytesPerPixel bytes, no padding.
/// Display frames have 4 bytes per pixel (B, G, R, fourth byte), recording
/// frames 2 (UYVY).
struct FramePlane {
    std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;
    /// Called with the rectangle (x, y, width, height) a blit is about to
    /// write, before it writes it (a grey source's recording frame makes its
    /// packed pixels there first); may be null.
    void (*beforeWrite)(void* context, int x, int y, int width, int height) = nullptr;
    void* beforeWriteContext = nullptr;

    std::ptrdiff_t Stride() const { return static_cast<std::ptrdiff_t>(width) * bytesPerPixel; }
    bool Valid() const { return data != nullptr && width > 0 && height > 0 && bytesPerPixel > 0; }
};

/// Blends label bytes into a frame: every destination byte whose label byte
/// is non-zero is replaced by the label byte, every other byte keeps the
/// video. Works 16 bytes at a time (saturating subtract of the mask, then
/// saturating add of the label byte); a row tail shorter than 16 bytes is
/// blended byte by byte.
void BlitLabelRows(std::uint8_t* destination, std::ptrdiff_t destinationStride, const std::uint8_t* label,
                   std::ptrdiff_t labelStride, int rowBytes, int rows);

/// The classic form: label rows are contiguous, blocksPerRow 16-byte blocks
/// each; after each row the destination advances by the row's bytes plus
/// skipBytes.
void BlitLabel(std::uint8_t* destination, const std::uint8_t* label, int blocksPerRow, std::ptrdiff_t skipBytes,
               int rows);

/// Blends a label image of labelWidth x labelHeight pixels (same bytes per
/// pixel as the frame, rows contiguous) with its top left corner at (x, y).
/// The label is clipped to the frame, so a label larger than the frame or
/// placed partly outside it never writes outside the frame. On a 2-byte
/// (UYVY) frame x is rounded down to an even pixel so that pixel pairs keep
/// their chroma.
void BlitLabelAt(const FramePlane& frame, const std::uint8_t* label, int labelWidth, int labelHeight, int x, int y);

/// Exchanges byte 0 and byte 2 of every 3-byte pixel, in place, over
/// groups x 16 pixels (BGR to RGB and back).
void SwapRedBlue(std::uint8_t* pixels, int groups);

/// Exchanges the two bytes of every 16-bit word from source into destination,
/// over blocks x 16 bytes (YUYV to UYVY).
void SwapBytePairs(const std::uint8_t* source, std::uint8_t* destination, int blocks);

/// Converts RGB pixels (3 bytes each, pixelCount even) into packed YUV 4:2:2
/// in YUYV order: Y = 0.299 R + 0.587 G + 0.114 B, U = 0.492 (B - Y) + 128,
/// V = 0.877 (R - Y) + 128, chroma from the mean of a pair's drawn pixels.
/// A label's untouched pixels (all zero) must keep the video, so they give
/// zero bytes: a blank pixel has Y 0, a blank pair U and V 0, and the bytes
/// of a drawn pixel or pair are never 0 (at least 1).
void RgbToYuyvLabel(const std::uint8_t* rgb, std::uint8_t* yuyv, int pixelCount);

}  // namespace brennot
