#pragma once
// The camera models the program supports.

#include <string_view>

namespace brennot {

inline constexpr std::string_view kFireflyMvColor = "Firefly MV FMVU-03MTC";
inline constexpr std::string_view kFireflyMvMono = "Firefly MV FMVU-03MTM";
inline constexpr std::string_view kGrasshopper3 = "Grasshopper3 GS3-U3-23S6M";
inline constexpr std::string_view kVirtualGrasshopper3 = "Virtual Grasshopper3 GS3-U3-23S6M";

/// Frame-record buffer sizes per model (bytes).
inline constexpr int kFireflyMvBufferBytes = 360960;
inline constexpr int kGrasshopper3BufferBytes = 576000;
/// Serial number of the virtual camera.
inline constexpr int kVirtualCameraSerial = 111;

/// Largest image a GenICam camera is run at (its frame record holds one).
inline constexpr int kGenICamMaxWidth = 4096;
inline constexpr int kGenICamMaxHeight = 3072;

inline bool IsFireflyMvModel(std::string_view m) { return m == kFireflyMvColor || m == kFireflyMvMono; }
inline bool IsSupportedCameraModel(std::string_view m) { return IsFireflyMvModel(m) || m == kGrasshopper3; }

}  // namespace brennot
