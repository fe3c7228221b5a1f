#pragma once
// The supported cameras found on the bus, one per source slot.

#include <array>
#include <string>

#include "engine/sources/CameraBackend.h"

namespace brennot {

/// The cameras selected at start-up: entry n belongs to source slot n.
/// Filled once by EnumerateCameras on the user-interface thread, read-only
/// afterwards.
class CameraList {
public:
    static constexpr int kMaxEntries = 8;
    struct Key {
        int serialNumber = 0;
        int busIndex = -1;
    };

    int GetCameraCount() const { return cameraCount_; }
    int GetSecondMember() const { return fireflyColorCount_; }
    int GetThirdMember() const { return fireflyMonoCount_; }
    int GetFourthMember() const { return grasshopperCount_; }
    /// GenICam cameras of models the program does not know by name.
    int GetGenICamCount() const { return genicamCount_; }
    int GetMaxFrameRate() const { return maxFrameRate_; }
    bool HasFireflyMv() const { return fireflyColorCount_ > 0 || fireflyMonoCount_ > 0; }
    bool HasPhotometryRig() const { return HasFireflyMv() && grasshopperCount_ > 0; }

    const std::string& ModelName(int n) const;
    Key CameraKey(int n) const;
    /// One of the three known models, or a GenICam camera.
    bool IsSupportedModel(int n) const;
    bool IsGenICam(int n) const;
    bool IsFireflyMvColor(int n) const;
    bool IsFireflyMvMono(int n) const;
    bool IsGrasshopper3(int n) const;
    bool IsVirtualGrasshopper3(int n) const;

private:
    friend int EnumerateCameras(CameraBackend& bus, int sourceCount, CameraList& list);
    int cameraCount_ = 0;
    int fireflyColorCount_ = 0;
    int fireflyMonoCount_ = 0;
    int grasshopperCount_ = 0;
    int genicamCount_ = 0;
    int maxFrameRate_ = 60;
    std::array<std::string, kMaxEntries> names_{};
    std::array<Key, kMaxEntries> keys_{};
    std::array<bool, kMaxEntries> genicam_{};
};

/// Fills `list` with the supported cameras of the bus: sorted by serial
/// number, Firefly MV cameras first, then Grasshopper3 cameras, then GenICam
/// cameras of other models, at most the
/// camera limit min(sourceCount, cameras on the bus); with exactly two
/// Grasshopper3 cameras and room left, a virtual camera entry follows.
/// Returns the camera limit (0 when the bus cannot be asked).
int EnumerateCameras(CameraBackend& bus, int sourceCount, CameraList& list);

}  // namespace brennot
