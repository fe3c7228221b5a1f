// The camera rig's records of a recording's record set.

#include "settings/StructSetRigRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "engine/video/StructSet.h"

namespace brennot::settings {

namespace {

// Moves a camera rig's state between a CameraRigRecord and the numbered records of a StructSet.
// The Add functions write fixed records through StructSetRecordBuilder at byte offsets, and
// variable ones as pieces packed by Ints and Doubles. ApplyRigRecords reads the same offsets and
// pieces back through IntAt and DoubleAt, so a layout change has to be made on both sides. Writing
// uses the newest calibration settings id, while reading also takes two older ones. The reader
// fills the rig in place, but replaces its camera list only after all camera records pass their
// checks.
constexpr std::int32_t kCalibOldest = 1042;
constexpr std::int32_t kCalibOld = 1044;
constexpr std::int32_t kCalib = 1070;
constexpr std::int32_t kFlags = 1067;
constexpr std::int32_t kValues = 1068;
constexpr std::int32_t kSourceCameras = 1069;
constexpr std::int32_t kCamera = 1056;
constexpr std::int32_t kIntrinsic = 1057;
constexpr std::int32_t kExtrinsic = 1058;
constexpr std::int32_t kPairwise = 1059;
constexpr std::int32_t kSourceValues = 1064;
constexpr std::int32_t kTriggerBox = 1105;
// The name fills offsets 4 to 39, which is why the next field of the box record starts at 40.
constexpr std::size_t kBoxNameWidth = 36;
constexpr int kPhotoLedCount = 3;
constexpr const char* kBoxName = "Trigger and photometry box";

// Packs each value low byte first, whatever the machine's own order: 1070 (0x42E) becomes 2E 04 00
// 00. The cast to unsigned lets negative values shift as plain bits, so -1 becomes four FF bytes.
std::vector<std::uint8_t> Ints(std::span<const std::int32_t> values)
{
    std::vector<std::uint8_t> out;
    for (std::int32_t v : values)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
    return out;
}

std::vector<std::uint8_t> Doubles(std::span<const double> values)
{
    std::vector<std::uint8_t> out;
    for (double v : values) {
        std::uint64_t u;
        // Copying the bits avoids reading a double through an integer pointer, which the language
        // does not allow.
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    return out;
}

// Gives 0 when fewer than four bytes are left, so a short piece reads as zeros. In a 10-byte
// piece, offset 4 is read but offset 8 yields 0, because 12 > 10.
std::int32_t IntAt(std::span<const std::uint8_t> p, std::size_t at)
{
    if (at + 4 > p.size()) return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[at]) | static_cast<std::uint32_t>(p[at + 1]) << 8 |
                                     static_cast<std::uint32_t>(p[at + 2]) << 16 |
                                     static_cast<std::uint32_t>(p[at + 3]) << 24);
}

// Reverses Doubles for one value. A piece that is too short gives 0.0, and so does a stored NaN or
// infinity, which keeps non-finite numbers out of the matrices.
double DoubleAt(std::span<const std::uint8_t> p, std::size_t at)
{
    if (at + 8 > p.size()) return 0.0;
    std::uint64_t u = 0;
    // Starts at the highest byte, since the first byte stored is the least significant.
    for (int i = 7; i >= 0; --i) u = u << 8 | p[at + static_cast<std::size_t>(i)];
    double v;
    std::memcpy(&v, &u, 8);
    return std::isfinite(v) ? v : 0.0;
}

// A record that occurs twice is treated like a missing one, because nothing tells which of them
// counts. Callers must check for null.
const StructSetRecord* Single(const StructSet& set, std::int32_t id)
{
    return set.GetRecordCount(id) == 1 ? set.GetRecord(id, 0) : nullptr;
}

}  // namespace

void AddRigCalibrationSettings(const CameraRigRecord& rig, StructSetWriter& set)
{
    StructSetRecordBuilder calib(kCalib);
    calib.I32(4, rig.boardWidth).I32(8, rig.boardHeight).F32(12, rig.squareSize).I32(16, rig.calibFrameCount);
    calib.I32(20, rig.cameraSnapshotDelay).I32(24, rig.referenceSnapshotDelay);
    // The four flags fill bytes 28 to 31, so the trial count lands at 32.
    calib.U8(28, rig.measureSnapshotQuality).U8(29, rig.pairwiseCalibration).U8(30, rig.verticalReference);
    calib.U8(31, rig.useAllTrialsForPairwise).I32(32, rig.pairwiseTrialCount);
    set.Add(calib);
}

void AddRigDisplayRecords(const CameraRigRecord& rig, int sources, StructSetWriter& set)
{
    // Limits the length of the spans below. A negative `sources` gives 0, and record 1069 is then
    // still written, with empty pieces.
    const int n = std::clamp(sources, 0, CameraRigRecord::kSources);
    StructSetRecordBuilder flags(kFlags);
    flags.U8(4, rig.showCameras).U8(5, rig.showGrid).U8(6, rig.showFloor);
    set.Add(flags);
    StructSetRecordBuilder values(kValues);
    values.I32(4, rig.referenceCamera).I32(8, rig.viewDistance);
    set.Add(values);
    const std::span<const std::int32_t> cameras(rig.sourceCamera.data(), static_cast<std::size_t>(n));
    const std::span<const std::int32_t> states(rig.sourceState.data(), static_cast<std::size_t>(n));
    // The order of the pieces matters: the reader takes cameras from piece 0 and states from piece
    // 1. With three sources each piece is 12 bytes.
    set.AddVariable(kSourceCameras, n, {Ints(cameras), Ints(states)});
}

// Writes three independent parts: the cameras if calibrated, the pairwise result if there is one,
// and the source values in either case. ApplyRigRecords looks at the pairwise result only after it
// has accepted camera records.
void AddRigCalibration(const CameraRigRecord& rig, int sources, StructSetWriter& set)
{
    const int n = std::clamp(sources, 0, CameraRigRecord::kSources);
    if (rig.calibrated) {
        // Each camera adds one record of each of the three ids, so the reader can pair them by
        // index.
        for (const CameraRigCamera& c : rig.cameras) {
            StructSetRecordBuilder camera(kCamera);
            camera.I32(4, c.camera).I32(8, c.width).I32(12, c.height).F64(16, c.reprojectionError);
            set.Add(camera);
            // The camera number is repeated in both matrix records, where the reader compares it
            // with the camera record.
            const std::int32_t index[] = {c.camera};
            set.AddVariable(kIntrinsic, static_cast<std::int32_t>(c.intrinsic.size()),
                            {Ints(index), Doubles(c.intrinsic)});
            // The rig has one calibration time; every camera's extrinsic record carries a copy of
            // it as a third piece, which the matrix count does not include.
            std::vector<std::uint8_t> when(8);
            for (int i = 0; i < 8; ++i)
                when[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(
                    static_cast<std::uint64_t>(rig.calibrationTime) >> (8 * i));
            set.AddVariable(kExtrinsic, static_cast<std::int32_t>(c.extrinsic.size()),
                            {Ints(index), Doubles(c.extrinsic), when});
        }
    }
    if (rig.pairwiseCalibrated) {
        StructSetRecordBuilder pairwise(kPairwise);
        pairwise.I32(4, rig.pairwiseTrialsUsed).F64(8, rig.pairwiseError);
        set.Add(pairwise);
    }
    set.AddVariable(kSourceValues, n,
                    {Ints(std::span<const std::int32_t>(rig.sourceValue.data(), static_cast<std::size_t>(n)))});
}

void AddTriggerBoxRecord(StructSetWriter& set)
{
    StructSetRecordBuilder box(kTriggerBox);
    box.Text(4, kBoxName, kBoxNameWidth).I64(40, 0).I32(48, kPhotoLedCount);
    set.Add(box);
}

// Fields whose record is absent keep the value they had in `rig`. Settings, display values and
// source values are applied even when the calibration is then refused with a note.
std::vector<CodedNote> ApplyRigRecords(const StructSet& set, int sources, CameraRigRecord& rig)
{
    std::vector<CodedNote> out;
    // Calibration settings, the older forms first.
    const StructSetRecord* calib = Single(set, kCalibOldest);
    // When neither older form is there this falls back to 1070, and `calib` stays null if that is
    // missing too.
    const std::int32_t calibId = calib ? kCalibOldest : (Single(set, kCalibOld) ? kCalibOld : kCalib);
    if (!calib) calib = Single(set, calibId);
    if (calib) {
        rig.boardWidth = calib->I32(4);
        rig.boardHeight = calib->I32(8);
        rig.squareSize = calib->F32(12);
        rig.calibFrameCount = calib->I32(16);
        rig.cameraSnapshotDelay = calib->I32(20);
        rig.referenceSnapshotDelay = calib->I32(24);
        rig.measureSnapshotQuality = calib->U8(28) != 0;
        // From byte 29 on the forms differ: vertical reference is byte 29 in 1042 but byte 30 in
        // the later ones, where 29 is pairwise calibration.
        if (calibId == kCalibOldest) {
            rig.verticalReference = calib->U8(29) != 0;
            // `rig.calibrated` is still the state the rig came in with here, as the set's own
            // calibration is applied further down.
            rig.view3DValue = rig.calibrated && calib->U8(30) != 0;
            rig.programFlag3D = calib->U8(31) != 0;
        } else {
            rig.pairwiseCalibration = calib->U8(29) != 0;
            rig.verticalReference = calib->U8(30) != 0;
            // For 1044 the two pairwise trial fields keep their present values.
            if (calibId == kCalib) {
                rig.useAllTrialsForPairwise = calib->U8(31) != 0;
                rig.pairwiseTrialCount = calib->I32(32);
            }
        }
    }
    if (const StructSetRecord* r = Single(set, kFlags)) {
        rig.showCameras = r->U8(4) != 0;
        rig.showGrid = r->U8(5) != 0;
        rig.showFloor = r->U8(6) != 0;
    }
    if (const StructSetRecord* r = Single(set, kValues)) {
        rig.referenceCamera = r->I32(4);
        rig.viewDistance = r->I32(8);
    }
    if (const StructSetRecord* r = Single(set, kSourceCameras)) {
        // The count comes from the record, so it is limited before it indexes the rig's arrays.
        // Sources past n keep their entries.
        const int n = std::clamp(r->Count(), 0, CameraRigRecord::kSources);
        for (int i = 0; i < n; ++i) {
            rig.sourceCamera[static_cast<std::size_t>(i)] = IntAt(r->Piece(0), 4 * static_cast<std::size_t>(i));
            rig.sourceState[static_cast<std::size_t>(i)] = IntAt(r->Piece(1), 4 * static_cast<std::size_t>(i));
        }
    }

    // The rig's per-source values stand apart from its calibration.
    if (const StructSetRecord* r = Single(set, kSourceValues)) {
        const int n = std::clamp(r->Count(), 0, CameraRigRecord::kSources);
        for (int i = 0; i < n; ++i)
            rig.sourceValue[static_cast<std::size_t>(i)] = IntAt(r->Piece(0), 4 * static_cast<std::size_t>(i));
    }

    // The calibration: one camera record, its intrinsic and its extrinsic
    // matrices per calibrated camera, each camera one of the sources.
    const int cameraCount = set.GetRecordCount(kCamera);
    // No camera records is a normal case: no note, and the rig's present calibration stays.
    if (cameraCount == 0) return out;
    const int matrices = set.GetRecordCount(kIntrinsic);
    bool mismatch = cameraCount > sources;
    for (int i = 0; i < cameraCount && !mismatch; ++i) {
        const int camera = set.GetRecord(kCamera, i)->I32(4);
        // Cameras are numbered from 0, so with two sources camera 2 is already a mismatch.
        if (camera < 0 || camera >= sources) mismatch = true;
    }
    if (mismatch) {
        out.push_back({"C221",
                       "3D settings ignored due to mismatch between number of cameras used for this "
                       "calibration and number of available sources"});
        return out;
    }
    // Equal counts guarantee that index i exists under all three ids before the loop dereferences
    // the records.
    if (matrices != cameraCount || set.GetRecordCount(kExtrinsic) != cameraCount) {
        out.push_back({"C222", "No calibration data present"});
        return out;
    }
    // Collected aside, so that a bad record for a later camera leaves `rig.cameras` as it was.
    std::vector<CameraRigCamera> cameras;
    for (int i = 0; i < cameraCount; ++i) {
        const StructSetRecord& c = *set.GetRecord(kCamera, i);
        const StructSetRecord& in = *set.GetRecord(kIntrinsic, i);
        const StructSetRecord& ex = *set.GetRecord(kExtrinsic, i);
        CameraRigCamera cam;
        cam.camera = c.I32(4);
        cam.width = c.I32(8);
        cam.height = c.I32(12);
        cam.reprojectionError = c.F64(16);
        // Both matrices must have the expected number of values and name the same camera as the
        // camera record. One failure rejects the whole calibration, not just that camera.
        if (in.Count() != static_cast<int>(cam.intrinsic.size()) ||
            ex.Count() != static_cast<int>(cam.extrinsic.size()) || IntAt(in.Piece(0), 0) != cam.camera ||
            IntAt(ex.Piece(0), 0) != cam.camera) {
            out.push_back({"C222", "No calibration data present"});
            return out;
        }
        for (std::size_t k = 0; k < cam.intrinsic.size(); ++k) cam.intrinsic[k] = DoubleAt(in.Piece(1), 8 * k);
        for (std::size_t k = 0; k < cam.extrinsic.size(); ++k) cam.extrinsic[k] = DoubleAt(ex.Piece(1), 8 * k);
        const std::span<const std::uint8_t> when = ex.Piece(2);
        // A time piece of another length is passed over and the earlier time stays. Otherwise the
        // last camera's time is the one kept.
        if (when.size() == 8) {
            std::uint64_t t = 0;
            for (int k = 7; k >= 0; --k) t = t << 8 | when[static_cast<std::size_t>(k)];
            rig.calibrationTime = static_cast<std::int64_t>(t);
        }
        cameras.push_back(cam);
    }
    rig.cameras = std::move(cameras);
    rig.calibrated = true;
    if (const StructSetRecord* r = Single(set, kPairwise)) {
        rig.pairwiseCalibrated = true;
        rig.pairwiseTrialsUsed = r->I32(4);
        rig.pairwiseError = r->F64(8);
    }
    return out;
}

}  // namespace brennot::settings
