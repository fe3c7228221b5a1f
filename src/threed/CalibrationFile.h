#pragma once
// The 3D calibration file (".qcf"): the rig's options and results in tagged
// little-endian records after a 26-byte header, and the older text form,
// which is read and converted to the binary form.
//
// Records (an int32 tag, then the payload field by field):
//   1070 int32 squares across, int32 squares down, float32 square size (mm),
//        int32 snapshots required, int32 reference and int32 camera snapshot
//        delays (s), byte pairwise calibration, byte pairwise switch by
//        trials, int32 pairwise max trials, byte grid is vertical
//   1044 (older 1070, read only) the same up to the camera snapshot delay,
//        byte pairwise calibration, byte grid is vertical
//   1067 int32 calibration type (0 single-, 1 multi-reference)
//   1068 byte multi-reference switch by trials, int32 its max trials
//   1069 int32 count (8), count int32 chain positions per camera (-1 none),
//        count int32 cameras per chain position (-1 none)
//   1056 int32 camera, 9 float64 camera matrix, 4 float64 distortion
//   1057 int32 camera, views x 6 float64 view poses
//   1058 int32 camera, views float64 view errors, float64 calibration error
//   1059 int32 pair (0-27), 9 float64 fundamental matrix
//   1064 int32 count (source slots), count bytes: side B per camera
// "views" is not stored: RigModel::ViewCount with the chain as read so far.
// This program writes 1069 before the camera records so that a reader knows
// the chain first; for files that have it after them, a camera record's
// view count is the one after which a known tag (or the end) follows.
//
// Every index and count read is checked; a file that fails a check is
// refused as a whole with a message naming what is wrong, and the rig it
// was loaded for is left as it was.
//
// Threading: pure functions over bytes, and file writes that replace the
// target only once the new file is complete.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "threed/RigModel.h"

namespace brennot::threed {

inline constexpr char kCalibrationHeader[] = "Vantor calibration file 3D";
inline constexpr int kCalibrationHeaderSize = 26;

/// Who is in use while a file is written or loaded.
struct RigCamerasInUse {
    std::array<bool, kRigCameras> inUse{};
    int sourceSlots = kRigCameras;  ///< source slots of the program (the source count)
    int Count() const;
};

/// The full record set of a calibrated rig, in this order: header, 1070,
/// 1067, 1068, 1069 (multi-reference), 1056-1058 for every camera in use
/// with view poses, 1059 for every computed pair (when pairwise
/// calibrated), 1064.
std::vector<std::uint8_t> EncodeCalibrationFile(const RigModel& rig, const RigCamerasInUse& cameras);
/// One pair record (1059), as the calibration writes it when a pair's
/// matrix is computed.
std::vector<std::uint8_t> EncodePairRecord(const RigModel& rig, int pair);

enum class LoadOutcome {
    kRefused = 0,       ///< cannot be opened, not a calibration file, or damaged
    kLoaded = 1,        ///< the calibration is in force
    kTooFewCameras = 2  ///< read, but fewer camera results than cameras in use
};

struct CalibrationLoad {
    LoadOutcome outcome = LoadOutcome::kRefused;
    RigModel rig;         ///< what was read (valid unless refused)
    bool text = false;    ///< the file was in the older text form
    std::string message;  ///< why it was refused
};

/// Reads a file's bytes (either form) over `base` (the options a file does
/// not carry keep base's values; the calibration of base is dropped).
CalibrationLoad ParseCalibrationFile(std::span<const std::uint8_t> bytes, const RigModel& base,
                                     const RigCamerasInUse& cameras);

/// Loads `path` for `rig`: parsed into a copy, and only when it is not
/// refused put into `rig`. A text file is rewritten in the binary form at
/// the same path (the new file replaces the old one only once complete).
CalibrationLoad LoadCalibrationFile(const std::filesystem::path& path, RigModel& rig, const RigCamerasInUse& cameras);

/// Writes `bytes` to `path` through a temporary file that replaces it once
/// complete; false with `error` set when it cannot.
bool WriteCalibrationFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                          std::string* error = nullptr);

}  // namespace brennot::threed
