#pragma once
// Constants of the recording file: a RIFF AVI with the OpenDML extension,
// one MPEG-4 video stream ("00dc") and after every video chunk one private
// data chunk ("01zv") with that frame's data record. The header carries the
// private list "ZVRN" with the settings block "ZVST" and the data-record
// description "ZVDN". Shared by the writer, the reader and the tests.

#include <cstdint>

namespace brennot::video {

/// A segment ("AVI " or "AVIX") is closed before a video chunk once the file
/// has grown this far past the segment's form type.
inline constexpr std::uint64_t kAviSegmentLimit = 0x3F000000;  // 1,056,964,608 bytes
/// Entries of the super index ("indx"); later segments are written unindexed.
inline constexpr std::uint32_t kAviSuperIndexEntries = 1021;
/// Payload of the super index chunk (header, 1021 entries, 12 spare bytes).
inline constexpr std::uint32_t kAviSuperIndexPayload = 16372;
/// Payload of the OpenDML header chunk: "odml", "dmlh", 248, 248 bytes.
inline constexpr std::uint32_t kAviOdmlPayload = 260;
inline constexpr std::uint32_t kAviDmlhSize = 248;
/// Any header chunk other than the private ones larger than this marks a damaged file.
inline constexpr std::uint32_t kAviMaxHeaderChunk = 1000000;
/// Flag of a key frame in "idx1" and in the writer's index entries.
inline constexpr std::uint32_t kAviKeyFrameFlag = 0x10;
/// Bit of an "ix00" entry size that marks a frame that is not a key frame.
inline constexpr std::uint32_t kAviDeltaFrameBit = 0x80000000u;
/// Main header flags: has index, interleaved, trust chunk type.
inline constexpr std::uint32_t kAviMainHeaderFlags = 0x910;

/// Frame period num/den: the rational approximation of 1 / fps with a
/// denominator of at most 1,001,000 (30 fps gives 1/30).
struct AviFramePeriod {
    std::int32_t num = 1;
    std::int32_t den = 30;
};

/// Frame period of a frame rate; a rate that is not positive and finite counts as 30.
AviFramePeriod AviFramePeriodOf(double framesPerSecond);

}  // namespace brennot::video
