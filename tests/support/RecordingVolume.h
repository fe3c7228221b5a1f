#pragma once
// Every recording folder reads as a roomy ext4 volume (1 TiB free, no 4 GB
// file limit) while the object lives, so that recorder tests never depend on
// the machine's disk. The real query comes back when it goes away, also when
// a test stops early on a failed assertion. Header-only.

#include <filesystem>
#include <optional>

#include "platform/Volume.h"

namespace brennot::test {

class RoomyRecordingVolume {
public:
    RoomyRecordingVolume()
    {
        platform::setVolumeQueryHookForTesting([](const std::filesystem::path&) {
            return std::optional<platform::VolumeInfo>(platform::VolumeInfo{1ull << 40, false, "ext4"});
        });
    }
    ~RoomyRecordingVolume() { platform::setVolumeQueryHookForTesting({}); }
    RoomyRecordingVolume(const RoomyRecordingVolume&) = delete;
    RoomyRecordingVolume& operator=(const RoomyRecordingVolume&) = delete;
};

}  // namespace brennot::test
