/*
 * Turns a rig model into tagged calibration bytes and turns such bytes, or the older text lines,
 * back into a rig model. ParseCalibrationFile checks the header line and picks BinaryParser or
 * ParseText; both start from a copy of the base rig with its calibration cleared and end in
 * Conclude, which compares the cameras read with those in use. Encoding and binary parsing must
 * agree on field order, and since view counts are not stored, the type and chain records are
 * written before the camera records that depend on them. LoadCalibrationFile ties the two
 * directions together: it hands the result to the caller's rig unless it was refused, and writes a
 * text file back as binary.
 */
#include "threed/CalibrationFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

#include "platform/BinaryIO.h"
#include "platform/FileOps.h"

namespace brennot::threed {

namespace {

// These numbers are the on-disk record tags, so changing one makes existing files unreadable. A
// new tag needs a case in both IsKnownTag and BinaryParser::Record.
enum Tag : std::int32_t {
    kSettings = 1070,
    kOlderSettings = 1044,
    kType = 1067,
    kMultiRef = 1068,
    kOrder = 1069,
    kCamera = 1056,
    kPoses = 1057,
    kErrors = 1058,
    kPair = 1059,
    kSides = 1064,
};

// Views uses this to judge whether a guessed record length ends where another record begins. A tag
// left out here would make a right guess look wrong whenever that record comes next.
bool IsKnownTag(std::int32_t t)
{
    switch (t) {
    case kSettings:
    case kOlderSettings:
    case kType:
    case kMultiRef:
    case kOrder:
    case kCamera:
    case kPoses:
    case kErrors:
    case kPair:
    case kSides: return true;
    default: return false;
    }
}

// Bounds a file's options must keep: the property window's ranges, widened
// so that a hand-made file still loads, and tight enough that no count sizes
// more than a few thousand values.
constexpr int kMaxSquares = 100;
// Also bounds the view counts: the text form takes one view more than the snapshots, so at most
// 101.
constexpr int kMaxSnapshots = 100;
// The binary parser refuses a delay above this, while the text parser clamps it.
constexpr int kMaxDelay = 3600;
// Shared by the pairwise and the multi-reference trial limits.
constexpr int kMaxTrials = 1000;

// Writes three records. The field order must stay that of BinaryParser::Settings and of the type
// and multi-reference cases in Record.
void WriteSettings(const RigOptions& o, platform::ByteWriter& w)
{
    w.I32(kSettings);
    // The file counts squares and the options hold one less each way: 8 columns are written as 9,
    // and Settings takes the 1 off again.
    w.I32(o.gridColumns + 1);
    w.I32(o.gridRows + 1);
    w.F32(o.squareSize);
    w.I32(o.snapshotsRequired);
    w.I32(o.referenceSnapshotDelay);
    w.I32(o.cameraSnapshotDelay);
    w.U8(o.pairwiseCalibration ? 1 : 0);
    w.U8(o.pairwiseSwitchByTrials ? 1 : 0);
    w.I32(o.pairwiseMaxTrials);
    w.U8(o.gridVertical ? 1 : 0);
    // The type has to come before the camera records, because Views tries more than one view count
    // only once it knows the rig is multi-reference.
    w.I32(kType);
    w.I32(o.type == CalibrationType::kMultiReference ? 1 : 0);
    w.I32(kMultiRef);
    w.U8(o.multiRefSwitchByTrials ? 1 : 0);
    w.I32(o.multiRefMaxTrials);
}

// The two arrays are inverses of each other, and Record refuses a file where they are not: camera
// 2 at position 0 means order[2] is 0 and cameraAtOrder[0] is 2.
void WriteOrder(const RigChain& chain, platform::ByteWriter& w)
{
    w.I32(kOrder);
    w.I32(kRigCameras);
    for (std::int32_t v : chain.order) w.I32(v);
    for (std::int32_t v : chain.cameraAtOrder) w.I32(v);
}

// Writes a camera's three records with the poses ahead of the errors, so that the reader can take
// the number of errors from the poses it already has.
void WriteCamera(int camera, const RigCameraResult& c, platform::ByteWriter& w)
{
    w.I32(kCamera);
    w.I32(camera);
    for (double v : c.cameraMatrix) w.F64(v);
    for (double v : c.distortion) w.F64(v);
    w.I32(kPoses);
    w.I32(camera);
    for (const auto& row : c.viewPoses)
        for (double v : row) w.F64(v);
    w.I32(kErrors);
    w.I32(camera);
    for (double v : c.viewErrors) w.F64(v);
    // This one value after the view errors is the 8-byte tail that the reader allows for when it
    // works out the record's length.
    w.F64(c.calibrationError);
}

// Writes the matrix whether or not the pair is marked computed; EncodeCalibrationFile makes that
// check itself.
void WritePair(int pair, const RigPair& p, platform::ByteWriter& w)
{
    w.I32(kPair);
    w.I32(pair);
    for (double v : p.fundamental) w.F64(v);
}

bool Contains(std::string_view line, std::string_view what) { return line.find(what) != std::string_view::npos; }

/// The file's lines as a reader of at most `width` characters a line sees
/// them (a longer line is several lines), without their line ends.
std::vector<std::string> SplitLines(std::span<const std::uint8_t> bytes, std::size_t width)
{
    std::vector<std::string> lines;
    std::string current;
    for (std::uint8_t b : bytes) {
        if (b == '\n') {
            // Drops the carriage return of a Windows line end, so both kinds of line end give the
            // same lines.
            if (!current.empty() && current.back() == '\r') current.pop_back();
            lines.push_back(std::move(current));
            current.clear();
            continue;
        }
        current.push_back(static_cast<char>(b));
        // The cut comes as soon as the width is reached, before the next byte is seen. With a
        // width of 4, "abcd" and its line end give "abcd" followed by an empty line.
        if (current.size() == width) {
            lines.push_back(std::move(current));
            current.clear();
        }
    }
    // Keeps a last line that has no line end; a file that ends with one gets no extra empty line.
    if (!current.empty()) lines.push_back(std::move(current));
    return lines;
}

/// The numbers of a text line, read as the C locale reads them.
std::vector<double> Numbers(const std::string& line)
{
    std::vector<double> out;
    const char* p = line.c_str();
    while (*p) {
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        // Where no number starts, one character is skipped and the scan goes on, so any separators
        // will do: "[1.5; -2]" gives 1.5 and -2. Without the step the loop would never end.
        if (end == p) {
            ++p;
            continue;
        }
        out.push_back(v);
        p = end;
    }
    return out;
}

// Gives 0 when the line starts with no number. Callers that subtract 1 then get -1, which their
// range check rejects.
int LeadingInt(const std::string& line) { return static_cast<int>(std::strtol(line.c_str(), nullptr, 10)); }

// The outcome needs no setting, as a fresh CalibrationLoad is already kRefused; its rig is a
// default one and not what was read so far.
CalibrationLoad Refuse(std::string message)
{
    CalibrationLoad load;
    load.message = std::move(message);
    return load;
}

/// The camera-count check of a file that was read.
void Conclude(CalibrationLoad& load, int camerasRead, const RigCamerasInUse& cameras)
{
    // Only the numbers are compared, not which cameras they are. With too few, the results read
    // stay in the rig but both calibrated flags are off, and the outcome still differs from a
    // refusal.
    if (camerasRead < cameras.Count()) {
        load.rig.calibrated = false;
        load.rig.pairwiseCalibrated = false;
        load.outcome = LoadOutcome::kTooFewCameras;
    } else {
        load.rig.calibrated = true;
        load.outcome = LoadOutcome::kLoaded;
    }
}

// Reads one file, once: Run moves the result out at the end. It keeps a reference to the cameras
// in use, which must outlive it. Errors travel in two ways: a bad value sets error_ and makes
// Record return false, while a short read shows only in the reader's Ok().
class BinaryParser {
public:
    BinaryParser(std::span<const std::uint8_t> bytes, const RigModel& base, const RigCamerasInUse& cameras)
        : r_(bytes), cameras_(cameras)
    {
        load_.rig = base;
        load_.rig.ClearCalibration();
        // A file without a sides record therefore leaves no camera on side B, whatever the base
        // rig had.
        load_.rig.sideB.fill(false);
    }

    CalibrationLoad Run()
    {
        r_.Skip(kCalibrationHeaderSize);
        while (r_.Remaining() > 0) {
            // A tag takes 4 bytes, so 1 to 3 left over cannot start a record.
            if (r_.Remaining() < 4) return Refuse("The calibration file is damaged: it ends inside a record.");
            const std::int32_t tag = r_.I32();
            if (!Record(tag)) return Refuse(std::move(error_));
            // Checked after each record, which is why the handlers may return true when they run
            // out of bytes.
            if (!r_.Ok())
                return Refuse("The calibration file is damaged: record " + std::to_string(tag) + " is cut short.");
        }
        // A camera's view errors go with its poses, one a view: a file whose
        // two records disagree is damaged (it would not read back as written).
        for (std::size_t k = 0; k < load_.rig.cameras.size(); ++k) {
            RigCameraResult& c = load_.rig.cameras[k];
            if (!c.HasPoses()) continue;
            // ... and as many as the calibration's type and chain give it.
            const int views = static_cast<int>(c.viewPoses.size());
            const int s = load_.rig.options.snapshotsRequired;
            const bool multi = load_.rig.options.type == CalibrationType::kMultiReference;
            // Checked only after all records are in, because a chain record that follows the
            // cameras can change ViewCount. A multi-reference camera may also have one or two
            // views more than the snapshots: with 10 snapshots, 11 or 12 pass.
            if (views != load_.rig.ViewCount(static_cast<int>(k)) && !(multi && (views == s + 1 || views == s + 2)))
                return Refuse("The calibration file is damaged: camera " + std::to_string(k + 1) +
                              " has another number of views than its calibration gives.");
            if (c.viewErrors.size() == c.viewPoses.size()) continue;
            if (!c.viewErrors.empty())
                return Refuse("The calibration file is damaged: camera " + std::to_string(k + 1) +
                              " has other view errors than views.");
            // Poses with no errors record are accepted; zeros keep both lists the same length.
            c.viewErrors.assign(c.viewPoses.size(), 0.0);
        }
        Conclude(load_, camerasRead_, cameras_);
        return std::move(load_);
    }

private:
    // Returns false so that a handler can fail with a single return statement. Run turns error_
    // into the refusal.
    bool Fail(std::string message)
    {
        error_ = "The calibration file is damaged: " + std::move(message);
        return false;
    }

    // Reads all fields into locals and stores them only after every check. The older record lacks
    // the two trial fields, so those keep the values the options already have.
    bool Settings(bool older)
    {
        RigOptions& o = load_.rig.options;
        const int across = r_.I32();
        const int down = r_.I32();
        const float size = r_.F32();
        const int snapshots = r_.I32();
        const int referenceDelay = r_.I32();
        const int cameraDelay = r_.I32();
        const bool pairwise = r_.U8() != 0;
        bool switchByTrials = o.pairwiseSwitchByTrials;
        int maxTrials = o.pairwiseMaxTrials;
        if (!older) {
            switchByTrials = r_.U8() != 0;
            maxTrials = r_.I32();
        }
        const bool vertical = r_.U8() != 0;
        if (!r_.Ok()) return true;  // reported as cut short
        if (across < 2 || across > kMaxSquares || down < 2 || down > kMaxSquares)
            return Fail("a grid of " + std::to_string(across) + " x " + std::to_string(down) + " squares.");
        // The isfinite test is needed for NaN, which would pass both comparisons because each of
        // them is false for it.
        if (!std::isfinite(size) || size <= 0.0f || size > 10000.0f) return Fail("a square size out of range.");
        if (snapshots < 1 || snapshots > kMaxSnapshots) return Fail(std::to_string(snapshots) + " snapshots required.");
        if (referenceDelay < 0 || referenceDelay > kMaxDelay || cameraDelay < 0 || cameraDelay > kMaxDelay)
            return Fail("a snapshot delay out of range.");
        if (maxTrials < 1 || maxTrials > kMaxTrials) return Fail("a number of pairwise trials out of range.");
        o.gridColumns = across - 1;
        o.gridRows = down - 1;
        o.squareSize = size;
        o.snapshotsRequired = snapshots;
        o.referenceSnapshotDelay = referenceDelay;
        o.cameraSnapshotDelay = cameraDelay;
        o.pairwiseCalibration = pairwise;
        o.pairwiseSwitchByTrials = switchByTrials;
        o.pairwiseMaxTrials = maxTrials;
        o.gridVertical = vertical;
        return true;
    }

    // Gives -1 after setting error_ for an index out of range. On a short read no error is set,
    // and the loop in Run reports the record as cut short.
    int Camera(std::int32_t tag)
    {
        const int camera = r_.I32();
        if (r_.Ok() && (camera < 0 || camera >= kRigCameras)) {
            Fail("record " + std::to_string(tag) + " names camera " + std::to_string(camera) + ".");
            return -1;
        }
        return camera;
    }

    /// The rows of a camera's view record whose rows are `rowBytes` long and
    /// end with `tailBytes`: the chain's count when a known tag or the end
    /// follows it, else the other count of a multi-reference camera.
    int Views(int camera, std::size_t rowBytes, std::size_t tailBytes)
    {
        const RigModel& rig = load_.rig;
        const int expected = rig.ViewCount(camera);
        // The order matters, as the first count that fits is taken: the chain's own count goes
        // ahead of the two others.
        std::vector<int> candidates{expected};
        if (rig.options.type == CalibrationType::kMultiReference) {
            const int s = rig.options.snapshotsRequired;
            for (int v : {s + 1, s + 2})
                if (v != expected) candidates.push_back(v);
        }
        for (int views : candidates) {
            // For poses, 11 views at 48 bytes make 528; for errors, 11 at 8 plus the tail of 8
            // make 96.
            const std::size_t bytes = rowBytes * static_cast<std::size_t>(views) + tailBytes;
            if (bytes > r_.Remaining()) continue;
            if (bytes == r_.Remaining()) return views;
            // Looks ahead on a copy, so the real reader stays at the start of the rows.
            platform::ByteReader peek(r_);
            peek.Skip(bytes);
            if (IsKnownTag(peek.I32())) return views;
        }
        return expected;  // read as the chain says; a short file is reported
    }

    // Reads one record's payload, the tag being already consumed. False means that error_ is set;
    // true covers success and also a short read.
    bool Record(std::int32_t tag)
    {
        RigModel& rig = load_.rig;
        switch (tag) {
        case kSettings: return Settings(false);
        case kOlderSettings: return Settings(true);
        case kType: {
            const int type = r_.I32();
            // Any other number is passed over and the type stays as it was.
            if (type == 0 || type == 1) rig.options.type = static_cast<CalibrationType>(type);
            return true;
        }
        case kMultiRef: {
            const bool byTrials = r_.U8() != 0;
            const int maxTrials = r_.I32();
            if (!r_.Ok()) return true;
            if (maxTrials < 1 || maxTrials > kMaxTrials) return Fail("a number of reference trials out of range.");
            rig.options.multiRefSwitchByTrials = byTrials;
            rig.options.multiRefMaxTrials = maxTrials;
            return true;
        }
        case kOrder: {
            const int count = r_.I32();
            if (!r_.Ok()) return true;
            // This bound must come before the loops below, which index fixed arrays with the
            // count.
            if (count < 0 || count > kRigCameras) return Fail("a chain of " + std::to_string(count) + " cameras.");
            RigChain chain;
            for (int i = 0; i < count; ++i) chain.order[static_cast<std::size_t>(i)] = r_.I32();
            for (int i = 0; i < count; ++i) chain.cameraAtOrder[static_cast<std::size_t>(i)] = r_.I32();
            if (!r_.Ok()) return true;
            for (int i = 0; i < kRigCameras; ++i) {
                const int at = chain.order[static_cast<std::size_t>(i)];
                const int camera = chain.cameraAtOrder[static_cast<std::size_t>(i)];
                // Both values serve as indexes in the next two checks, so the range test has to
                // come first. Those checks then also rule out two cameras at one position, since
                // cameraAtOrder can name only one of them.
                if (at < -1 || at >= kRigCameras || camera < -1 || camera >= kRigCameras)
                    return Fail("a chain entry out of range.");
                if (at >= 0 && chain.cameraAtOrder[static_cast<std::size_t>(at)] != i)
                    return Fail("the chain's positions and cameras disagree.");
                if (camera >= 0 && chain.order[static_cast<std::size_t>(camera)] != i)
                    return Fail("the chain's positions and cameras disagree.");
            }
            // Takes over just the two arrays, so anything else the rig's chain holds is not
            // overwritten by the local one.
            rig.chain.order = chain.order;
            rig.chain.cameraAtOrder = chain.cameraAtOrder;
            return true;
        }
        case kCamera: {
            const int camera = Camera(tag);
            // True on a short read leaves the report to Run; false passes on the range error set
            // by Camera.
            if (camera < 0) return !r_.Ok() || error_.empty();
            RigCameraResult& c = rig.cameras[static_cast<std::size_t>(camera)];
            std::array<double, 9> k{};
            std::array<double, 4> d{};
            for (double& v : k) v = r_.F64();
            for (double& v : d) v = r_.F64();
            // A record that is cut short leaves the camera's values untouched.
            if (r_.Ok()) {
                c.cameraMatrix = k;
                c.distortion = d;
            }
            return true;
        }
        case kPoses: {
            const int camera = Camera(tag);
            if (camera < 0) return !r_.Ok() || error_.empty();
            // A row is six float64 values, 48 bytes, with nothing after the last.
            const int views = Views(camera, 48, 0);
            // Tested before the assign, so the rows are allocated only when the file has the bytes
            // for them.
            if (!r_.Fits(static_cast<std::uint64_t>(views), 48)) return Fail("camera poses are cut short.");
            RigCameraResult& c = rig.cameras[static_cast<std::size_t>(camera)];
            c.viewPoses.assign(static_cast<std::size_t>(views), {});
            for (auto& row : c.viewPoses)
                for (double& v : row) v = r_.F64();
            // Poses are what makes a camera count as read. One beyond the source slots is stored
            // but not counted.
            if (camera < cameras_.sourceSlots) ++camerasRead_;
            return true;
        }
        case kErrors: {
            const int camera = Camera(tag);
            if (camera < 0) return !r_.Ok() || error_.empty();
            RigCameraResult& c = rig.cameras[static_cast<std::size_t>(camera)];
            // With the poses already read their count is used; otherwise the length has to be
            // worked out from what follows the record.
            const int views = c.HasPoses() ? static_cast<int>(c.viewPoses.size()) : Views(camera, 8, 8);
            // The extra one is the calibration error behind the view errors.
            if (!r_.Fits(static_cast<std::uint64_t>(views) + 1, 8)) return Fail("camera errors are cut short.");
            c.viewErrors.assign(static_cast<std::size_t>(views), 0.0);
            for (double& v : c.viewErrors) v = r_.F64();
            c.calibrationError = r_.F64();
            return true;
        }
        case kPair: {
            const int pair = r_.I32();
            if (!r_.Ok()) return true;
            if (pair < 0 || pair >= kRigPairs) return Fail("a pair record names pair " + std::to_string(pair) + ".");
            // The first pair record resets all matrices, once. Doing it for each record would wipe
            // the pairs read before it.
            if (!pairSeen_) {
                rig.ResetFundamentalMatrices();
                rig.pairwiseCalibrated = true;
                pairSeen_ = true;
            }
            RigPair& p = rig.pairs[static_cast<std::size_t>(pair)];
            for (double& v : p.fundamental) v = r_.F64();
            p.computed = true;
            return true;
        }
        case kSides: {
            const int count = r_.I32();
            if (!r_.Ok() || count <= 0) return true;
            if (!r_.Fits(static_cast<std::uint64_t>(count), 1)) return Fail("the camera sides are cut short.");
            const int taken = std::min({count, cameras_.sourceSlots, kRigCameras});
            // Reads all the bytes even when fewer are kept, so the next tag is found in its place:
            // with a count of 12 and 8 source slots, 8 are stored and 12 consumed.
            for (int i = 0; i < count; ++i) {
                const bool b = r_.U8() != 0;
                if (i < taken) rig.sideB[static_cast<std::size_t>(i)] = b;
            }
            return true;
        }
        default: return true;  // an unknown tag alone is skipped
        }
    }

    platform::ByteReader r_;
    const RigCamerasInUse& cameras_;
    CalibrationLoad load_;
    // Empty as long as no check has failed; the camera cases in Record rely on that.
    std::string error_;
    int camerasRead_ = 0;
    bool pairSeen_ = false;
};

CalibrationLoad ParseText(const std::vector<std::string>& lines, const RigModel& base, const RigCamerasInUse& cameras)
{
    CalibrationLoad load;
    load.text = true;
    load.rig = base;
    load.rig.ClearCalibration();
    load.rig.sideB.fill(false);
    RigModel& rig = load.rig;
    // Past the end this gives an empty line, so a file that stops early yields no numbers and
    // fails the size checks instead of being read out of bounds.
    const auto line = [&](std::size_t i) -> const std::string& {
        static const std::string kEmpty;
        return i < lines.size() ? lines[i] : kEmpty;
    };
    int across = 0, down = 0;
    char separator = 0;
    // "9x7" gives 8 columns and 6 rows. If the line does not have this form, or a number is not
    // positive, the whole settings block is skipped and the base options stay.
    if (std::sscanf(line(1).c_str(), "%d%c%d", &across, &separator, &down) == 3 && across > 0 && down > 0) {
        if (across < 2 || across > kMaxSquares || down < 2 || down > kMaxSquares)
            return Refuse("The calibration file is damaged: a grid of " + std::to_string(across) + " x " +
                          std::to_string(down) + " squares.");
        float size = 0.0f;
        // A line that does not parse leaves its zero: that refuses the file for the size or the
        // snapshots, but is a valid value for the delays and the two switches.
        int snapshots = 0, referenceDelay = 0, cameraDelay = 0, pairwise = 0, vertical = 0;
        std::sscanf(line(2).c_str(), "%f", &size);
        std::sscanf(line(3).c_str(), "%d", &snapshots);
        std::sscanf(line(4).c_str(), "%d", &referenceDelay);
        std::sscanf(line(5).c_str(), "%d", &cameraDelay);
        std::sscanf(line(6).c_str(), "%d", &pairwise);
        std::sscanf(line(7).c_str(), "%d", &vertical);
        if (snapshots < 1 || snapshots > kMaxSnapshots)
            return Refuse("The calibration file is damaged: " + std::to_string(snapshots) + " snapshots required.");
        if (!std::isfinite(size) || size <= 0.0f || size > 10000.0f)
            return Refuse("The calibration file is damaged: a square size out of range.");
        rig.options.gridColumns = across - 1;
        rig.options.gridRows = down - 1;
        rig.options.squareSize = size;
        rig.options.snapshotsRequired = snapshots;
        rig.options.referenceSnapshotDelay = std::clamp(referenceDelay, 0, kMaxDelay);
        rig.options.cameraSnapshotDelay = std::clamp(cameraDelay, 0, kMaxDelay);
        rig.options.pairwiseCalibration = pairwise != 0;
        rig.options.gridVertical = vertical != 0;
    }
    // Done before the main loop so that the reset cannot wipe a matrix already read.
    if (std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return Contains(l, "HZN_1059"); })) {
        rig.ResetFundamentalMatrices();
        rig.pairwiseCalibrated = true;
    }
    // With 10 snapshots each camera needs 11 views, which is 66 pose numbers and 11 errors.
    const std::size_t views = static_cast<std::size_t>(rig.options.snapshotsRequired) + 1;
    const int slots = std::min(cameras.sourceSlots, kRigCameras);
    int camerasRead = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (Contains(l, "Camera")) {
            // Cameras are numbered from 1 in the text and from 0 in the rig. A matching line with
            // no leading number gives -1 and is passed over.
            const int camera = LeadingInt(l) - 1;
            if (camera < 0 || camera >= slots) continue;
            const std::vector<double> k = Numbers(line(i + 1));
            const std::vector<double> d = Numbers(line(i + 2));
            const std::vector<double> poses = Numbers(line(i + 3));
            const std::vector<double> errors = Numbers(line(i + 4));
            const std::vector<double> total = Numbers(line(i + 5));
            // Too few numbers refuse the file; surplus ones on a line are ignored.
            if (k.size() < 9 || d.size() < 4 || poses.size() < views * 6 || errors.size() < views || total.empty())
                return Refuse("The calibration file is damaged: the results of camera " + CameraLetter(camera) +
                              " are incomplete.");
            RigCameraResult& c = rig.cameras[static_cast<std::size_t>(camera)];
            std::copy_n(k.begin(), 9, c.cameraMatrix.begin());
            std::copy_n(d.begin(), 4, c.distortion.begin());
            c.viewPoses.assign(views, {});
            for (std::size_t v = 0; v < views; ++v)
                std::copy_n(poses.begin() + static_cast<long>(v * 6), 6, c.viewPoses[v].begin());
            c.viewErrors.assign(errors.begin(), errors.begin() + static_cast<long>(views));
            c.calibrationError = total.front();
            ++camerasRead;
            // Steps over the block's five data lines; the loop's own increment then lands on the
            // line after them.
            i += 5;
        } else if (Contains(l, "HZN_1059")) {
            const int pair = LeadingInt(l) - 1;
            if (pair < 0 || pair >= kRigPairs) continue;
            const std::vector<double> f = Numbers(line(i + 1));
            if (f.size() < 9)
                return Refuse("The calibration file is damaged: pair " + std::to_string(pair + 1) + " has no matrix.");
            RigPair& p = rig.pairs[static_cast<std::size_t>(pair)];
            std::copy_n(f.begin(), 9, p.fundamental.begin());
            p.computed = true;
            i += 1;
        } else if (Contains(l, "HZN_1064")) {
            const int count = LeadingInt(line(i + 1));
            if (count > 0) {
                const std::vector<double> sides = Numbers(line(i + 2));
                // Takes the smallest of the stated count, the slots and the numbers actually
                // present, so neither list is read or written past its end.
                const std::size_t taken = std::min(
                    {static_cast<std::size_t>(count), static_cast<std::size_t>(slots), sides.size()});
                for (std::size_t s = 0; s < taken; ++s) rig.sideB[s] = sides[s] != 0.0;
            }
            i += 2;
        }
    }
    Conclude(load, camerasRead, cameras);
    return load;
}

}  // namespace

int RigCamerasInUse::Count() const
{
    int n = 0;
    // A camera marked in use beyond the source slots is not counted.
    for (int i = 0; i < std::min(sourceSlots, kRigCameras); ++i) n += inUse[static_cast<std::size_t>(i)] ? 1 : 0;
    return n;
}

// A camera in use that has no poses gets no records at all. The caller decides through `cameras`
// which results are kept in the file.
std::vector<std::uint8_t> EncodeCalibrationFile(const RigModel& rig, const RigCamerasInUse& cameras)
{
    platform::ByteWriter w;
    // Written without the string's closing NUL: the text is exactly the 26 characters that Run
    // skips.
    w.Bytes(kCalibrationHeader, kCalibrationHeaderSize);
    WriteSettings(rig.options, w);
    if (rig.options.type == CalibrationType::kMultiReference) WriteOrder(rig.chain, w);
    const int slots = std::min(cameras.sourceSlots, kRigCameras);
    for (int c = 0; c < slots; ++c) {
        const RigCameraResult& result = rig.cameras[static_cast<std::size_t>(c)];
        if (cameras.inUse[static_cast<std::size_t>(c)] && result.HasPoses()) WriteCamera(c, result, w);
    }
    if (rig.pairwiseCalibrated)
        for (int k = 0; k < kRigPairs; ++k)
            if (rig.pairs[static_cast<std::size_t>(k)].computed)
                WritePair(k, rig.pairs[static_cast<std::size_t>(k)], w);
    w.I32(kSides);
    w.I32(cameras.sourceSlots);
    // The count written is the full number of source slots, so slots past the rig's cameras need a
    // byte too. They get 0, and the index test keeps sideB from being read past its end.
    for (int i = 0; i < cameras.sourceSlots; ++i)
        w.U8(i < kRigCameras && rig.sideB[static_cast<std::size_t>(i)] ? 1 : 0);
    return w.Take();
}

// Gives the bare record without a file header, and no bytes for a pair out of range.
std::vector<std::uint8_t> EncodePairRecord(const RigModel& rig, int pair)
{
    platform::ByteWriter w;
    if (pair >= 0 && pair < kRigPairs) WritePair(pair, rig.pairs[static_cast<std::size_t>(pair)], w);
    return w.Take();
}

CalibrationLoad ParseCalibrationFile(std::span<const std::uint8_t> bytes, const RigModel& base,
                                     const RigCamerasInUse& cameras)
{
    // The first 64 KiB are enough to tell the forms apart; a text file is split again in full
    // before it is parsed.
    const std::vector<std::string> lines = SplitLines(bytes.first(std::min<std::size_t>(bytes.size(), 64 * 1024)),
                                                      1024);
    const std::string first = lines.empty() ? std::string() : lines.front().substr(0, 500);
    if (!Contains(first, kCalibrationHeader)) return Refuse("Not a Vantor 3D calibration file");
    // The text form's first camera block begins at its ninth line.
    const std::size_t peeked = std::min<std::size_t>(lines.size(), 9);
    // A text file holds no NUL byte; the binary form's records always do.
    const auto head = bytes.first(std::min<std::size_t>(bytes.size(), 4096));
    const bool binary = std::find(head.begin(), head.end(), std::uint8_t{0}) != head.end();
    // With fewer than nine lines the last one is tested instead. Whatever does not match goes to
    // the binary parser, which then reports what is wrong with it.
    if (!binary && peeked > 1 && Contains(lines[peeked - 1], "Camera calib param"))
        return ParseText(SplitLines(bytes, 1024), base, cameras);
    return BinaryParser(bytes, base, cameras).Run();
}

// The caller's rig serves as the base while parsing and is assigned only near the end, so each
// refusal before that leaves it unchanged.
CalibrationLoad LoadCalibrationFile(const std::filesystem::path& path, RigModel& rig, const RigCamerasInUse& cameras)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return Refuse("The calibration file " + path.string() + " cannot be opened.");
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return Refuse("The calibration file " + path.string() + " cannot be read.");
    CalibrationLoad load = ParseCalibrationFile(bytes, rig, cameras);
    if (load.outcome == LoadOutcome::kRefused) return load;
    if (load.text) {
        // Every camera read is written again, also those not in use now.
        RigCamerasInUse all = cameras;
        all.inUse.fill(true);
        std::string error;
        RigModel written = load.rig;
        // Conclude clears this flag when cameras are missing, and the encoder writes pairs only
        // when it is set. Setting it on a copy keeps the matrices in the rewritten file without
        // changing the rig handed back.
        written.pairwiseCalibrated = load.rig.HasAnyFundamentalMatrix();
        // A failed rewrite does not undo the load: the outcome stays and only the message tells of
        // it, so a message does not by itself mean a refusal.
        if (!WriteCalibrationFile(path, EncodeCalibrationFile(written, all), &error))
            load.message = "The calibration was read but could not be rewritten in the current form: " + error;
    }
    // Also reached with too few cameras; the caller then gets the new options and partial results,
    // marked as not calibrated.
    rig = load.rig;
    return load;
}

bool WriteCalibrationFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::string* error)
{
    return platform::replaceFileContents(path, bytes, error);
}

}  // namespace brennot::threed
