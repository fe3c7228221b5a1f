#pragma once
// The camera rig's records in a recording's record set, and the trigger
// box's record of a photometry recording.
//
// Layouts (offsets from the record's start, after the 4-byte id):
//   1070 calibration settings: 4 board width, 8 board height, 12 square size
//        (float), 16 calibration frames, 20 delay between calibration frames,
//        24 delay after the reference frame (ints); flags 28 measure snapshot
//        quality, 29 pairwise calibration, 30 vertical reference, 31 use all
//        trials for pairwise; 32 int pairwise trial count. The older 1044
//        ends after 29 pairwise calibration and 30 vertical reference; the
//        older 1042 after 29 vertical reference, 30 the 3D view value (taken
//        only while the rig is calibrated) and 31 the program-wide 3D flag.
//   1067 display flags: 4 show cameras, 5 show grid, 6 show floor.
//   1068 display values: 4 reference camera, 8 view distance.
//   1069 per source (n sources): the source's camera (-1 none), its state.
//   1056 per calibrated camera: 4 camera, 8 width, 12 height, 16 reprojection
//        error (double).
//   1057 per calibrated camera: the camera, then its 3 x 3 intrinsic matrix.
//   1058 per calibrated camera: the camera, its 3 x 4 extrinsic matrix, then
//        the time of the calibration (64-bit seconds since 1970).
//   1059 pairwise result: 4 trials used, 8 error (double).
//   1064 per source (n sources): the rig's value for it.
//   1105 the trigger box: 4 its name (36 bytes), 40 its serial number (64
//        bits, 0 when it reports none), 48 the number of photometry LEDs (3).
//
// Threading: user-interface thread.

#include <string>
#include <vector>

#include "settings/CameraRigSettings.h"

namespace brennot {
class StructSet;
class StructSetWriter;
}  // namespace brennot

namespace brennot::settings {

/// The rig's records in the recording's order: its calibration settings
/// (1070); its display flags, values and per-source cameras (1067, 1068,
/// 1069); its calibration when it is calibrated, the pairwise result and the
/// per-source values (1056-1059, 1064). `sources`: how many sources the
/// recording has.
void AddRigCalibrationSettings(const CameraRigRecord& rig, StructSetWriter& set);
void AddRigDisplayRecords(const CameraRigRecord& rig, int sources, StructSetWriter& set);
void AddRigCalibration(const CameraRigRecord& rig, int sources, StructSetWriter& set);
/// The trigger box's record of a photometry recording.
void AddTriggerBoxRecord(StructSetWriter& set);

/// A log line with its code.
struct CodedNote {
    std::string code;
    std::string text;
};

/// Applies the rig records of a set in the rig's order: calibration
/// settings (the first present of 1042, 1044, 1070), display flags and
/// values, per-source cameras, then the calibration: without camera records
/// nothing of it; with cameras of more sources than `sources`, C221; with no
/// matrices, C222; else the calibration, the pairwise result and the
/// per-source values. Returns the coded lines to log.
std::vector<CodedNote> ApplyRigRecords(const StructSet& set, int sources, CameraRigRecord& rig);

}  // namespace brennot::settings
