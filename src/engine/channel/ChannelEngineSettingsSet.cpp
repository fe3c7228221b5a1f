// The engine's records in a recording's settings record set.

#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/video/StructSet.h"

namespace brennot {

namespace {
// Stores the tracking background as one record of a settings set and hands such a record back to
// the engine. The record has two pieces: a header of four 32-bit integers (width, height, bytes
// per pixel, 0), then the pixels. The writer and the reader must agree on that order.
constexpr std::int32_t kBackgroundRecord = 1036;
constexpr int kBackgroundBytesPerPixel = 4;
}  // namespace

bool ChannelEngine::AddBackgroundToSettingsSet(StructSetWriter& set) const
{
    std::lock_guard<ChannelEngine> guard(const_cast<ChannelEngine&>(*this));
    const HZN_TrackImages& images = trackOverlay_.trackImages;
    // With no finished background the set is left untouched and the caller gets false.
    if (!backgroundReady_ || !images.IsAllocated()) return false;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(images.FrameBytes()));
    images.LoadBackground(pixels.data());
    std::vector<std::uint8_t> ints;
    // Each value goes out low byte first, so a width of 640 (0x280) becomes 80 02 00 00.
    for (std::int32_t v : {images.Width(), images.Height(), kBackgroundBytesPerPixel, 0})
        for (int i = 0; i < 4; ++i) ints.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
    return set.AddVariable(kBackgroundRecord, static_cast<std::int32_t>(pixels.size()), {ints, pixels});
}

bool ChannelEngine::SetBackgroundFromRecord(const StructSetRecord& record, std::string* error)
{
    if (record.Id() != kBackgroundRecord || record.Count() < 0) {
        if (error) *error = "The recording holds no background image.";
        return false;
    }
    // Piece 1 is the pixel block, the second entry of the list the writer passes.
    const std::span<const std::uint8_t> pixels = record.Piece(1);
    return SetBackgroundFromRecord(record.I32(8), record.I32(12), record.I32(16), pixels.data(), pixels.size(), error);
}

}  // namespace brennot
