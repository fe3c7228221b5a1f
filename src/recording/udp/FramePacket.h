#pragma once
// The per-frame packet of tracking data to outside real-time equipment and
// its description file. Every 4-byte field is in network byte order:
//
//   command word   0x55, 0xAA, 0, n (n: the 4-byte words after it)
//   frame number
//   per camera     body: x, y (floats), the motion value (int) when the
//                  layout has it; LEDs or markers: x, y of each
//   3D points      x, y, z (floats, millimetres; -10000 three times for a
//                  point not reconstructed) of each point two or more
//                  cameras track, when the cameras are calibrated in 3D
//   per camera     its event states (ints, 0 or 1)
//   per global combination   0, index + 1, state (0 or 1), 0
//
// n is one byte: a layout of more than 255 words is refused, never sent
// with a wrapped count.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/channel/outputs/FrameResultRing.h"

namespace brennot::recording {

struct PacketCamera {
    int source = 0;
    TrackingType trackingType = TrackingType::kNone;
    int pointCount = 0;
    /// Body tracking with the motion measure.
    bool motion = false;
    int eventCount = 0;
};

struct PacketLayout {
    std::vector<PacketCamera> cameras;
    int combinationCount = 0;
    /// The 3D points of the 3D block (none: no block).
    int points3D = 0;

    /// The 4-byte words after the command word.
    int WordCount() const;
    int ByteLength() const { return 4 + 4 * WordCount(); }
    /// A layout the one-byte count can carry; else false with the reason.
    bool Fits(std::string* reason) const;
    /// The layout of the cameras' newest results (one per camera, in order).
    static PacketLayout FromResults(const std::vector<int>& sources, const std::vector<FrameResult>& results,
                                    int combinationCount);
};

inline constexpr std::uint8_t kHello[4] = {0x55, 0xAA, 2, 0};
inline constexpr std::uint8_t kBye[4] = {0x55, 0xAA, 3, 0};
inline constexpr int kMaxPacketWords = 255;

/// One packet of the layout from copies of the cameras' results (one per
/// camera of the layout, in order) and the global combinations' states.
/// Values a result lacks are sent as 0; values beyond the layout are left
/// out. `points3D` holds x, y, z of each 3D point of the layout. Empty when
/// the layout does not fit.
std::vector<std::uint8_t> BuildFramePacket(const PacketLayout& layout, std::int32_t frameNumber,
                                           const std::vector<FrameResult>& results,
                                           const std::vector<bool>& combinationStates,
                                           const std::vector<float>& points3D = {});

/// The description file's text ("_UDPHeader.txt").
std::string PacketDescription(const PacketLayout& layout);
bool WritePacketDescription(const std::filesystem::path& path, const PacketLayout& layout, std::string* error);

}  // namespace brennot::recording
