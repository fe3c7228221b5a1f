/*
 * Produces numbered video frames by drawing a grey scene and copying each grey value into three
 * colour bytes. Pixels and recorded values are computed from the frame index and the options, so
 * frames can be read in any order and repeated exactly.
 */
#include "engine/sources/SyntheticFileReader.h"

#include <thread>
#include <vector>

#include "engine/sources/SyntheticScene.h"

namespace brennot {

SyntheticFileReader::SyntheticFileReader(Options options) : options_(options) {}

bool SyntheticFileReader::ReadFrame(int index, std::uint8_t* bgr, std::size_t rowBytes)
{
    // Refused calls return here, before the observer and the read counter, so neither sees them.
    if (index < 0 || index >= options_.frameCount || bgr == nullptr) return false;
    if (observer_) observer_(index);
    reads_.fetch_add(1);
    if (options_.decodeDelay.count() > 0) std::this_thread::sleep_for(options_.decodeDelay);
    const int w = options_.width;
    const int h = options_.height;
    std::vector<std::uint8_t> gray(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    DrawSyntheticGrayFrame(gray.data(), w, h, static_cast<std::size_t>(w), static_cast<std::uint64_t>(index));
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = gray.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        std::uint8_t* dst = bgr + static_cast<std::size_t>(y) * rowBytes;
        for (int x = 0; x < w; ++x) dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = src[x];
    }
    // Must follow the pixel copy, which would overwrite the mark. Frame 300 stores 44.
    bgr[0] = static_cast<std::uint8_t>(index & 0xFF);
    return true;
}

std::optional<RecordedFrameValues> SyntheticFileReader::RecordedValues(int index)
{
    if (!options_.recordedData || index < 0 || index >= options_.frameCount) return std::nullopt;
    RecordedFrameValues v;
    // At 30 frames per second, index 15 gives 0.5 s; a rate of zero or less is replaced by 1.
    v.frameTime = static_cast<double>(index) / (options_.frameRate > 0 ? options_.frameRate : 1.0);
    v.frameNumber = index + 1;
    v.strobe = (index % 2) == 0;
    return v;
}

}  // namespace brennot
