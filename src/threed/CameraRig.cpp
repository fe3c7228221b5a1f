/*
 * Runs the calibration of a multi-camera rig as a state machine driven by delivered frames. One
 * thread per event set sleeps until its cameras' events are set, then runs one step that detects
 * the checkerboard, stores its corners and either asks for another frame or moves on. The stages
 * run from a shared reference view, or a chain of linked camera pairs, through each camera's own
 * calibration to optional fundamental matrices for pairs. Steps change the model under a lock and
 * collect drawings, sounds and the result file in a Feedback, which is acted on after the lock is
 * released. A stopped or failed run puts the saved model back.
 */
#include "threed/CameraRig.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <utility>

namespace brennot::threed {

// Clears the stage and request flags, and also calibrating and newStep. The counters, the current
// camera and pair, and stopRequested are untouched, so callers that need those reset do it
// themselves.
void RigState::ClearStages()
{
    for (std::atomic<bool>* f :
         {&calibrating, &referenceStage, &referenceSnapshotRequested, &multiRefStage, &firstPairRequested,
          &pairSnapshotRequested, &chainReversible, &multiRefNextPairRequested, &cameraStage, &cameraSnapshotRequested,
          &pairwiseStage, &pairwiseSnapshotRequested, &pairwiseNextPairRequested, &newStep})
        f->store(false);
}

namespace {

/// The corners in the board's own order: corner 0 next to the board's
/// black outer corner square, corner 1 along its row, corner `columns`
/// along its column, turning the way a camera in front of the board sees
/// it (the other way for a camera behind it, `mirrored`). OpenCV may give
/// the grid in any of four orders; every camera then names each physical
/// corner alike.
std::vector<cv::Point2f> BoardOrder(const cv::Mat& grey, const std::vector<cv::Point2f>& found, int columns, int rows,
                                    bool mirrored)
{
    // Corners are stored row by row: with 9 columns, row 1 and column 2 give index 11.
    const auto at = [&](const std::vector<cv::Point2f>& p, int r, int c) {
        const int index = r * columns + c;
        return p[static_cast<std::size_t>(index)];
    };
    // Averages a 3 by 3 patch so that a single noisy pixel does not decide the colour of a square.
    const auto sample = [&](cv::Point2f q, double* v) {
        const int x = static_cast<int>(std::lround(q.x)), y = static_cast<int>(std::lround(q.y));
        // The patch reaches one pixel to each side, so its centre must lie at least one pixel
        // inside the image. A square that falls outside makes the sample fail instead of reading
        // beyond the frame.
        if (x < 1 || y < 1 || x >= grey.cols - 1 || y >= grey.rows - 1) return false;
        *v = cv::mean(grey(cv::Rect(x - 1, y - 1, 3, 3)))[0];
        return true;
    };
    std::vector<cv::Point2f> best = found;
    // Bit 0 of flip reverses the rows and bit 1 the columns, so 0 is the order as found, 1 and 2
    // are mirror images of it, and 3 is a half turn.
    for (int flip = 0; flip < 4; ++flip) {
        std::vector<cv::Point2f> p(found.size());
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                p[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c)] = at(
                    found, flip & 1 ? rows - 1 - r : r, flip & 2 ? columns - 1 - c : c);
        // The sign of this cross product tells which way the grid turns. With y counted downwards,
        // a row going right (1, 0) and a column going down (0, 1) give +1, the order wanted from a
        // camera that is not mirrored.
        const cv::Point2f c0 = at(p, 0, 0), alongRow = at(p, 0, 1) - c0, alongColumn = at(p, 1, 0) - c0;
        const float turn = alongRow.x * alongColumn.y - alongRow.y * alongColumn.x;
        // Reversing only the rows or only the columns changes the sign, while the half turn keeps
        // it. On a regular grid this leaves two candidates, which the colour test below tells
        // apart.
        if ((turn < 0.0f) == mirrored) continue;
        // Compares two squares just outside the grid of inner corners: the one diagonally beyond
        // corner 0 and its neighbour along the row. Neighbouring squares have opposite colours, so
        // comparing them needs no fixed brightness threshold.
        double corner = 0.0, beside = 0.0;
        if (!sample(c0 - 0.5f * alongRow - 0.5f * alongColumn, &corner) ||
            !sample(c0 + 0.5f * alongRow - 0.5f * alongColumn, &beside))
            continue;
        // A darker corner square settles the order. Otherwise the candidate is kept only as a
        // fallback with the right turn.
        if (corner < beside) return p;
        best = p;
    }
    // Reached when no candidate showed a dark corner square. The result is then the last candidate
    // whose squares could be sampled, or the order as found if there was none.
    return best;
}

}  // namespace

// Finds the board, puts its corners in the common order, refines them and judges them by how well
// they lie on straight grid lines. Callers must look at both flags: found means the whole grid was
// seen, good means it is also straight enough to measure with.
GridDetection DetectGrid(const cv::Mat& grey, int columns, int rows, bool mirrored)
{
    GridDetection d;
    try {
        std::vector<cv::Point2f> found;
        d.found = cv::findChessboardCorners(grey, cv::Size(columns, rows), found,
                                            cv::CALIB_CB_ADAPTIVE_THRESH | cv::CALIB_CB_NORMALIZE_IMAGE);
        const auto toCorners = [](const std::vector<cv::Point2f>& p) {
            std::vector<Corner> c(p.size());
            for (std::size_t i = 0; i < p.size(); ++i) c[i] = {p[i].x, p[i].y};
            return c;
        };
        // Only a complete grid can be reordered, because the index arithmetic needs columns times
        // rows corners. An incomplete result is passed on as it came, so that it can still be
        // drawn.
        if (d.found) found = BoardOrder(grey, found, columns, rows, mirrored);
        d.corners = toCorners(found);
        if (!d.found) return d;
        d.straightnessBefore = GridLineFitError(columns, rows, d.corners);
        // The refinement window follows the smallest distance between any two corners, so that a
        // small or distant board does not have its neighbouring corners drawn into the search. A
        // nearest distance of 12.4 pixels gives 9.92, rounded down to 9.
        double nearest = 1e30;
        for (std::size_t i = 0; i < found.size(); ++i)
            for (std::size_t j = i + 1; j < found.size(); ++j)
                nearest = std::min(nearest, static_cast<double>(cv::norm(found[i] - found[j])));
        // Two corners found at one place would make the window 0, which the
        // refinement refuses.
        const int w = std::max(1, static_cast<int>(std::floor(0.8 * nearest)));
        std::vector<cv::Point2f> refined = found;
        // The window size counts from the centre, so 9 means a patch of 19 by 19 pixels. The size
        // of -1 turns off the dead zone in the middle, and the search ends after 30 rounds or once
        // a corner moves less than 0.1 pixel.
        cv::cornerSubPix(grey, refined, cv::Size(w, w), cv::Size(-1, -1),
                         cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 30, 0.1));
        const std::vector<Corner> refinedCorners = toCorners(refined);
        d.straightnessAfter = GridLineFitError(columns, rows, refinedCorners);
        // Either set of corners may make the grid good, but the refined ones replace the first
        // ones only if they pass the limit themselves. A refinement that bends the grid is
        // therefore dropped without losing a good detection.
        d.good = d.straightnessBefore < kGridStraightnessLimit || d.straightnessAfter < kGridStraightnessLimit;
        if (d.straightnessAfter < kGridStraightnessLimit) d.corners = refinedCorners;
    } catch (const cv::Exception& e) {
        // Starts again from an empty result, so that an exception halfway through cannot leave
        // found set beside unfinished corners.
        d = GridDetection{};
        d.error = e.what();
    }
    return d;
}

// What a step leaves to be done once its lock is released.
struct CameraRig::Feedback {
    enum class Draw { kCorners, kVerdict, kLowAccuracy };
    struct Mark {
        int source;
        Draw draw;
        std::vector<CheckerCorner> corners;
        bool found;
    };
    std::vector<Mark> marks;
    std::vector<CalibrationSound> sounds;
    // Holds the encoded calibration only when a procedure has ended with success. It is encoded
    // under the lock and written to disk after it.
    std::optional<std::vector<std::uint8_t>> file;
    std::filesystem::path path;
    // Zero while the procedure goes on, 1 after success and 2 after failure.
    int done = 0;
};

// The corners gathered during one procedure, by camera and then by view. StartCalibration replaces
// the whole object, so nothing carries over from an earlier run.
struct CameraRig::Views {
    using View = std::vector<Corner>;
    // Views used for a camera's own calibration, put in front of its snapshots.
    std::array<std::vector<View>, kRigCameras> reference;
    // Views for the fundamental matrices. Entry n of one camera must show the same board position
    // as entry n of the other camera of the pair.
    std::array<std::vector<View>, kRigCameras> pair;
    std::array<std::vector<View>, kRigCameras> snapshots;
    // Size of the last frame taken from each camera, which the calibration of that camera needs
    // along with the corners.
    std::array<cv::Size, kRigCameras> frameSize;
};

namespace {

// Must equal the number of RigEventSet values, because the constructor turns the numbers 0 to 3
// back into that type to start one thread for each.
constexpr int kSetCount = 4;

std::size_t SetIndex(RigEventSet s) { return static_cast<std::size_t>(s); }

const char* SetName(RigEventSet s)
{
    switch (s) {
    case RigEventSet::kReference: return "rig reference";
    case RigEventSet::kFirstPair: return "rig first pair";
    case RigEventSet::kPair: return "rig pair";
    case RigEventSet::kPairwise: return "rig pairwise";
    }
    return "rig";
}

/// The corners as the engines draw them (y counted from the bottom).
std::vector<CheckerCorner> ForDrawing(const std::vector<Corner>& corners, int height)
{
    // Only y is turned over: in a frame 480 rows high, a corner at y 100 is drawn at 380.
    std::vector<CheckerCorner> out(corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i) out[i] = {corners[i].x, static_cast<float>(height) - corners[i].y};
    return out;
}

}  // namespace

CameraRig::CameraRig(Services services)
    : services_(std::move(services)),
      views_(std::make_unique<Views>()),
      frames_(std::make_unique<std::array<cv::Mat, kRigCameras>>())
{
    // The events must exist before the first thread starts, since each thread reads their pointers
    // at once. They reset themselves when a wait succeeds, so one delivery wakes a thread once.
    for (auto& set : events_)
        for (auto& e : set) e = std::make_unique<platform::Event>(platform::EventReset::kAuto, false);
    for (int s = 0; s < kSetCount; ++s) {
        const auto set = static_cast<RigEventSet>(s);
        // A thread that fails to start does not stop the others. Its name is collected in
        // threadError_, and StartCalibration refuses to run while that text is not empty.
        if (!threads_[static_cast<std::size_t>(s)].Start(SetName(set), [this, set] { RunThread(set); })) {
            if (!threadError_.empty()) threadError_ += ", ";
            threadError_ += SetName(set);
        }
    }
    if (!threadError_.empty()) threadError_ = "The calibration threads could not start: " + threadError_ + ".";
}

CameraRig::~CameraRig()
{
    // The flag is set before the events, so that a thread woken by them sees it and leaves instead
    // of taking a step. The joins come last, because the threads use members that are about to be
    // destroyed.
    stopping_.store(true);
    for (auto& set : events_)
        for (auto& e : set) e->Set();
    for (platform::Thread& t : threads_) t.Join();
}

// The loop of one thread. It waits for the events of all camera slots, not only those taking part,
// so Rearm has to set the events of the cameras that are not needed.
void CameraRig::RunThread(RigEventSet set)
{
    std::array<platform::Event*, kRigCameras> wait{};
    for (int i = 0; i < kRigCameras; ++i)
        wait[static_cast<std::size_t>(i)] = events_[SetIndex(set)][static_cast<std::size_t>(i)].get();
    while (!stopping_.load()) {
        // Idle, a thread sleeps until its frames come (or the rig goes).
        if (!platform::waitAll(wait, std::chrono::hours(1))) continue;
        // The wake-up may come from the destructor and not from frames, so the flag is looked at
        // again before any work is done.
        if (stopping_.load()) break;
        Feedback out;
        Step(set, out);
        // Step has released its lock by now, so the callbacks, the sounds and the file writing do
        // not hold up StartCalibration or StopCalibration.
        Carry(out);
    }
}

// Runs the step that fits the current stage. The flags are read again under the lock because the
// procedure may have been stopped or have moved on between the wake-up and this point, in which
// case the frames are ignored.
void CameraRig::Step(RigEventSet set, Feedback& out)
{
    if (set == RigEventSet::kPairwise) {
        // Pairwise steps have a lock of their own, while the three other sets share the first one.
        // Code that must keep out every step has to hold both.
        std::lock_guard<platform::RecursiveLock> guard(secondLock_);
        if (state_.calibrating.load() && state_.pairwiseStage.load()) PairwiseStep(out);
        return;
    }
    std::lock_guard<platform::RecursiveLock> guard(firstLock_);
    if (!state_.calibrating.load()) return;
    switch (set) {
    case RigEventSet::kReference:
        // The reference events serve two stages: first the common reference view, later the
        // snapshots of one camera at a time.
        if (state_.referenceStage.load())
            ReferenceStep(out);
        else if (state_.cameraStage.load())
            CameraStep(out);
        break;
    case RigEventSet::kFirstPair:
        if (state_.multiRefStage.load()) FirstPairStep(out);
        break;
    case RigEventSet::kPair:
        if (state_.multiRefStage.load()) PairStep(out);
        break;
    case RigEventSet::kPairwise: break;
    }
}

// Carries out what a step left behind, in a fixed order: drawings, sounds, file, then the final
// notice.
void CameraRig::Carry(Feedback& out)
{
    if (services_.withEngine)
        for (const Feedback::Mark& m : out.marks)
            services_.withEngine(m.source, [&m](Engine3DServices& e) {
                switch (m.draw) {
                case Feedback::Draw::kCorners: e.DrawCheckerboardCorners(m.corners); break;
                case Feedback::Draw::kVerdict: e.DrawCheckerboardVerdict(m.corners, m.found); break;
                case Feedback::Draw::kLowAccuracy: e.DrawLowAccuracyNotice(); break;
                }
            });
    if (services_.sounds)
        for (CalibrationSound s : out.sounds) services_.sounds->Play(s);
    if (out.file && !out.path.empty()) {
        std::string error;
        const bool written = WriteCalibrationFile(out.path, *out.file, &error);
        std::lock_guard<std::mutex> guard(fileErrorMutex_);
        // A successful write clears an older error, so LastFileError speaks of the latest write.
        fileError_ = written ? std::string() : error;
    }
    // Comes after the file has been written, so a listener that asks for LastFileError here gets
    // the result of this run. A failed write does not change the value passed on.
    if (out.done != 0 && services_.done) services_.done(out.done);
}

std::string CameraRig::LastFileError() const
{
    std::lock_guard<std::mutex> guard(fileErrorMutex_);
    return fileError_;
}

void CameraRig::SetRigDefaults()
{
    // Replaces the whole model, options included, whereas StartCalibration keeps the options and
    // clears only the results.
    model_ = RigModel{};
    state_.ClearStages();
    state_.stopRequested.store(false);
    state_.trialCount.store(0);
    state_.currentCamera.store(0);
    state_.pairIndex.store(0);
    state_.pairwiseSnapshotCount.store(0);
    state_.pairFirst.store(0);
    state_.pairSecond.store(0);
}

// Prepares a new run and asks for its first frames. It returns false, changing nothing, if a
// thread is missing or no camera is in use.
bool CameraRig::StartCalibration(const RigCamerasInUse& cameras, std::filesystem::path target)
{
    if (!threadError_.empty() || cameras.Count() == 0) return false;
    // With both locks held no step can be running. StopCalibration takes them in the same order,
    // which keeps the two from blocking each other.
    std::lock_guard<platform::RecursiveLock> first(firstLock_);
    std::lock_guard<platform::RecursiveLock> second(secondLock_);
    // The copy must be made before the results are cleared, because a stopped or failed run goes
    // back to it.
    saved_ = model_;
    target_ = std::move(target);
    sourceSlots_ = cameras.sourceSlots;
    // The set of cameras is fixed here for the whole run. Slots at or beyond sourceSlots count as
    // not in use, whatever their flag says.
    for (int i = 0; i < kRigCameras; ++i)
        camerasAtStart_[static_cast<std::size_t>(i)] = i < cameras.sourceSlots &&
                                                       cameras.inUse[static_cast<std::size_t>(i)];
    model_.ClearCalibration();
    model_.chain.Clear();
    *views_ = Views{};
    {
        std::lock_guard<std::mutex> guard(framesMutex_);
        for (cv::Mat& m : *frames_) m.release();
    }
    state_.ClearStages();
    state_.stopRequested.store(false);
    state_.trialCount.store(0);
    state_.currentCamera.store(-1);
    state_.pairwiseSnapshotCount.store(0);
    state_.pairIndex.store(0);
    state_.pairFirst.store(0);
    state_.pairSecond.store(0);
    // Chain positions, not camera numbers: the first linked pair gets positions 0 and 1.
    nextPositions_ = {0, 1};
    if (model_.options.type == CalibrationType::kMultiReference) {
        state_.multiRefStage.store(true);
        state_.firstPairRequested.store(true);
        state_.newStep.store(true);
    } else {
        state_.referenceStage.store(true);
        state_.referenceSnapshotRequested.store(true);
    }
    // Drops signals left from before the start, which could otherwise complete a wait without a
    // new frame.
    for (auto& set : events_)
        for (auto& e : set) e->Reset();
    // Set last, since the steps do nothing while it is false and would otherwise meet a
    // half-prepared state.
    state_.calibrating.store(true);
    return true;
}

void CameraRig::StopCalibration()
{
    std::lock_guard<platform::RecursiveLock> first(firstLock_);
    // The flag must be read before ClearStages clears it. After a procedure has ended by itself it
    // is already false, so stopping then keeps the finished calibration.
    std::lock_guard<platform::RecursiveLock> second(secondLock_);
    // A procedure stopped before its end leaves the rig as it was.
    if (state_.calibrating.load()) model_ = saved_;
    state_.ClearStages();
    std::lock_guard<std::mutex> guard(framesMutex_);
    for (cv::Mat& m : *frames_) m.release();
}

// Prepares a set's events for the next request: cameras the step needs are reset and must deliver,
// while the others are set so that the wait does not depend on them. With pair 0 and 2, only those
// two can hold the thread back. It must run before the frames arrive, or the reset would wipe out
// their signals.
void CameraRig::Rearm(RigEventSet set)
{
    std::array<bool, kRigCameras> step{};
    switch (set) {
    case RigEventSet::kReference:
        if (state_.cameraStage.load()) {
            const int c = state_.currentCamera.load();
            if (c >= 0 && c < kRigCameras) step[static_cast<std::size_t>(c)] = true;
        } else {
            step = camerasAtStart_;
        }
        break;
    case RigEventSet::kFirstPair: step = camerasAtStart_; break;
    case RigEventSet::kPair:
    case RigEventSet::kPairwise:
        for (int c : {state_.pairFirst.load(), state_.pairSecond.load()})
            if (c >= 0 && c < kRigCameras) step[static_cast<std::size_t>(c)] = true;
        break;
    }
    // If no camera takes part, all events are reset. Setting them all would wake the thread at
    // once with nothing to work on.
    const bool none = std::none_of(step.begin(), step.end(), [](bool b) { return b; });
    for (int i = 0; i < kRigCameras; ++i) {
        platform::Event& e = *events_[SetIndex(set)][static_cast<std::size_t>(i)];
        if (none || step[static_cast<std::size_t>(i)])
            e.Reset();
        else
            e.Set();
    }
}

// Takes one frame from a camera, keeps it as a grey image and signals the thread of the stage it
// was captured for. A newer frame replaces one not yet taken. Bad sources, empty images and pixel
// sizes other than 4 or 1 byte are ignored without a signal.
void CameraRig::DeliverRigFrame(int source, EngineCalibration::RigCapture kind, const std::uint8_t* pixels, int width,
                                int height, std::size_t rowBytes, int bytesPerPixel)
{
    using Kind = EngineCalibration::RigCapture;
    if (source < 0 || source >= kRigCameras || pixels == nullptr || width <= 0 || height <= 0) return;
    RigEventSet set = RigEventSet::kReference;
    switch (kind) {
    case Kind::kReferenceRestart:
    case Kind::kCameraPosition: set = RigEventSet::kReference; break;
    case Kind::kMainReference: set = RigEventSet::kFirstPair; break;
    case Kind::kReferencePair: set = RigEventSet::kPair; break;
    case Kind::kPairPosition: set = RigEventSet::kPairwise; break;
    case Kind::kFinish: return;
    }
    cv::Mat grey;
    if (bytesPerPixel == 4) {
        // This only wraps the caller's pixels. The cast is needed because the constructor takes no
        // const pointer, and the conversion reads from it and writes to its own memory.
        const cv::Mat bgra(height, width, CV_8UC4, const_cast<std::uint8_t*>(pixels), rowBytes);
        cv::cvtColor(bgra, grey, cv::COLOR_BGRA2GRAY);
    } else if (bytesPerPixel == 1) {
        // The clone is needed because the wrapped pixels belong to the caller and the frame is
        // used later on another thread.
        grey = cv::Mat(height, width, CV_8UC1, const_cast<std::uint8_t*>(pixels), rowBytes).clone();
    } else {
        return;
    }
    {
        std::lock_guard<std::mutex> guard(framesMutex_);
        (*frames_)[static_cast<std::size_t>(source)] = std::move(grey);
    }
    // The signal follows the store, so a thread woken by it finds the frame in place.
    events_[SetIndex(set)][static_cast<std::size_t>(source)]->Set();
}

// Moves the frames of the given cameras out of their slots, so that each is used once. It stops at
// the first empty slot, and frames taken before that are not put back: if the second camera of a
// pair has none, the first one must deliver again.
bool CameraRig::TakeFrames(std::initializer_list<int> cameras, std::array<cv::Mat, kRigCameras>& frames)
{
    std::lock_guard<std::mutex> guard(framesMutex_);
    for (int c : cameras) {
        cv::Mat& m = (*frames_)[static_cast<std::size_t>(c)];
        if (m.empty()) return false;
        frames[static_cast<std::size_t>(c)] = m;
        views_->frameSize[static_cast<std::size_t>(c)] = m.size();
        m = cv::Mat();
    }
    return true;
}

// Cameras marked in sideB see the board from behind, so their corners are ordered with the
// opposite turn. This makes corner numbers agree between the two sides.
GridDetection CameraRig::Detect(const cv::Mat& frame, int camera) const
{
    return DetectGrid(frame, model_.options.gridColumns, model_.options.gridRows,
                      model_.sideB[static_cast<std::size_t>(camera)]);
}

bool CameraRig::InUseAtStart(int camera) const
{
    // The range test comes first, so callers may pass -1 or a number past the end and simply get
    // false.
    return camera >= 0 && camera < kRigCameras && camerasAtStart_[static_cast<std::size_t>(camera)];
}

// Gives the lowest camera in use at or after the given number, or -1 if there is none. Negative
// starts count as 0.
int CameraRig::FirstInUseFrom(int camera) const
{
    for (int c = std::max(camera, 0); c < kRigCameras; ++c)
        if (InUseAtStart(c)) return c;
    return -1;
}

namespace {

std::vector<int> Cameras(const std::array<bool, kRigCameras>& inUse)
{
    std::vector<int> out;
    for (int c = 0; c < kRigCameras; ++c)
        if (inUse[static_cast<std::size_t>(c)]) out.push_back(c);
    return out;
}

}  // namespace

// Takes one view of the board that every camera in use must see well at the same time. If any
// camera fails, the view is dropped for all and asked for again, since a partial view could not
// serve as a common reference.
void CameraRig::ReferenceStep(Feedback& out)
{
    const std::vector<int> cams = Cameras(camerasAtStart_);
    std::array<cv::Mat, kRigCameras> frames;
    std::array<GridDetection, kRigCameras> d;
    bool all = true;
    {
        // Looks at all slots before taking any, so frames already delivered stay in place while
        // one is still missing. The lock ends with this block because TakeFrames takes the same
        // mutex, which cannot be locked twice by one thread.
        std::lock_guard<std::mutex> guard(framesMutex_);
        for (int c : cams) all = all && !(*frames_)[static_cast<std::size_t>(c)].empty();
    }
    if (all)
        for (int c : cams) all = all && TakeFrames({c}, frames);
    if (!all) {
        state_.referenceSnapshotRequested.store(true);
        return;
    }
    const bool prompts = model_.options.qualityPrompts;
    bool missed = false, inaccurate = false;
    // Goes through every camera even after a miss, so that each one gets its verdict drawn.
    for (int c : cams) {
        GridDetection& g = d[static_cast<std::size_t>(c)];
        g = Detect(frames[static_cast<std::size_t>(c)], c);
        const int h = frames[static_cast<std::size_t>(c)].rows;
        if (prompts) out.marks.push_back({c, Feedback::Draw::kVerdict, ForDrawing(g.corners, h), g.found});
        missed = missed || !g.found;
    }
    if (missed) {
        state_.referenceSnapshotRequested.store(true);
        return;
    }
    for (int c : cams) {
        if (d[static_cast<std::size_t>(c)].good) continue;
        inaccurate = true;
        if (prompts) out.marks.push_back({c, Feedback::Draw::kLowAccuracy, {}, true});
    }
    if (inaccurate) {
        out.sounds.push_back(CalibrationSound::kBadFrame);
        state_.referenceSnapshotRequested.store(true);
        return;
    }
    out.sounds.push_back(CalibrationSound::kGoodReferenceFrame);
    for (int c : cams) {
        // The view is stored twice: for each camera's own calibration, and as the first view of
        // every pair that the camera will belong to.
        views_->reference[static_cast<std::size_t>(c)].push_back(d[static_cast<std::size_t>(c)].corners);
        views_->pair[static_cast<std::size_t>(c)].push_back(d[static_cast<std::size_t>(c)].corners);
    }
    state_.referenceStage.store(false);
    state_.referenceSnapshotRequested.store(false);
    EnterCameraStage(out);
}

// Starts the snapshots of single cameras. Both the common reference and the finished chain of
// pairs lead here.
void CameraRig::EnterCameraStage(Feedback& out)
{
    // The camera is chosen before the stage flag and the request are set, so whoever sees the
    // request also finds the right camera.
    state_.currentCamera.store(FirstInUseFrom(0));
    state_.trialCount.store(0);
    state_.newStep.store(true);
    state_.cameraStage.store(true);
    state_.cameraSnapshotRequested.store(true);
    out.sounds.push_back(CalibrationSound::kStageEnd);
}

// Handles one snapshot of the current camera. Good ones are collected until snapshotsRequired is
// reached, then the camera is calibrated and the next one or the next stage begins.
void CameraRig::CameraStep(Feedback& out)
{
    const int c = state_.currentCamera.load();
    if (!InUseAtStart(c)) return;
    std::array<cv::Mat, kRigCameras> frames;
    if (!TakeFrames({c}, frames)) {
        state_.cameraSnapshotRequested.store(true);
        return;
    }
    const GridDetection g = Detect(frames[static_cast<std::size_t>(c)], c);
    if (model_.options.qualityPrompts) {
        out.marks.push_back(
            {c, Feedback::Draw::kVerdict, ForDrawing(g.corners, frames[static_cast<std::size_t>(c)].rows), g.found});
        if (g.found && !g.good) out.marks.push_back({c, Feedback::Draw::kLowAccuracy, {}, true});
    }
    if (!g.found || !g.good) {
        out.sounds.push_back(CalibrationSound::kBadFrame);
        state_.cameraSnapshotRequested.store(true);
        return;
    }
    out.sounds.push_back(CalibrationSound::kGoodFrame);
    auto& snapshots = views_->snapshots[static_cast<std::size_t>(c)];
    snapshots.push_back(g.corners);
    // In this stage the counter shows accepted snapshots, so a rejected frame does not raise it.
    state_.trialCount.store(static_cast<int>(snapshots.size()));
    if (static_cast<int>(snapshots.size()) < model_.options.snapshotsRequired) {
        state_.cameraSnapshotRequested.store(true);
        return;
    }
    if (!CalibrateCamera(c)) {
        // The views give no calibration: they are taken again.
        out.sounds.push_back(CalibrationSound::kBadFrame);
        // Only the snapshots are thrown away. The reference views stay and are used again in the
        // next attempt.
        snapshots.clear();
        state_.trialCount.store(0);
        state_.cameraSnapshotRequested.store(true);
        return;
    }
    NextCameraOrStage(out);
}

// Computes the camera matrix, the distortion and the board's pose in each view from the reference
// views and the snapshots. On false the camera's earlier results in the model stay as they were.
bool CameraRig::CalibrateCamera(int camera)
{
    const RigOptions& o = model_.options;
    const auto cam = static_cast<std::size_t>(camera);
    // The board's points lie in the plane z = 0 and follow the order of the detected corners, row
    // by row, so that index i means the same corner in both lists. With squares of 30, row 2 and
    // column 3 give (60, 90, 0).
    std::vector<cv::Point3f> board;
    for (int r = 0; r < o.gridRows; ++r)
        for (int col = 0; col < o.gridColumns; ++col)
            board.emplace_back(static_cast<float>(r) * o.squareSize, static_cast<float>(col) * o.squareSize, 0.0f);
    std::vector<std::vector<cv::Point3f>> objects;
    std::vector<std::vector<cv::Point2f>> images;
    const auto add = [&](const Views::View& v) {
        std::vector<cv::Point2f> p(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) p[i] = {v[i].x, v[i].y};
        images.push_back(std::move(p));
        objects.push_back(board);
    };
    // The order fixes the numbering of viewPoses and viewErrors: reference views first, then
    // snapshots.
    for (const Views::View& v : views_->reference[cam]) add(v);
    for (const Views::View& v : views_->snapshots[cam]) add(v);
    try {
        cv::Mat k = cv::Mat::eye(3, 3, CV_64F);
        cv::Mat dist = cv::Mat::zeros(1, 4, CV_64F);
        std::vector<cv::Mat> rvecs, tvecs;
        cv::Mat stdIntrinsics, stdExtrinsics, perView;
        const double rms = cv::calibrateCamera(objects, images, views_->frameSize[cam], k, dist, rvecs, tvecs,
                                               stdIntrinsics, stdExtrinsics, perView);
        // Checked before the model is touched, so a result that is not a finite number is never
        // stored.
        if (!std::isfinite(rms) || rvecs.size() != images.size()) return false;
        RigCameraResult& result = model_.cameras[cam];
        // Unrolls the matrix row by row: i = 5 is row 1, column 2.
        for (int i = 0; i < 9; ++i) result.cameraMatrix[static_cast<std::size_t>(i)] = k.at<double>(i / 3, i % 3);
        for (int i = 0; i < 4; ++i) result.distortion[static_cast<std::size_t>(i)] = dist.at<double>(0, i);
        result.viewPoses.assign(images.size(), {});
        result.viewErrors.assign(images.size(), 0.0);
        for (std::size_t v = 0; v < images.size(); ++v) {
            cv::Mat r, t;
            rvecs[v].convertTo(r, CV_64F);
            tvecs[v].convertTo(t, CV_64F);
            // Each pose holds six numbers, the rotation vector in 0 to 2 and the translation in 3
            // to 5.
            for (int i = 0; i < 3; ++i) {
                result.viewPoses[v][static_cast<std::size_t>(i)] = r.at<double>(i);
                result.viewPoses[v][static_cast<std::size_t>(i) + 3] = t.at<double>(i);
            }
            result.viewErrors[v] = perView.at<double>(static_cast<int>(v));
        }
        result.calibrationError = rms;
        return true;
    } catch (const cv::Exception&) {
        return false;
    }
}

// Moves to the next higher camera in use. After the last one, the pairwise stage follows if it is
// wanted and at least two cameras take part; otherwise the procedure ends with success.
void CameraRig::NextCameraOrStage(Feedback& out)
{
    const int next = FirstInUseFrom(state_.currentCamera.load() + 1);
    if (next >= 0) {
        state_.currentCamera.store(next);
        state_.trialCount.store(0);
        state_.newStep.store(true);
        state_.cameraSnapshotRequested.store(true);
        out.sounds.push_back(CalibrationSound::kStageEnd);
        return;
    }
    state_.cameraStage.store(false);
    state_.cameraSnapshotRequested.store(false);
    if (model_.options.pairwiseCalibration && Cameras(camerasAtStart_).size() >= 2)
        EnterPairwiseStage(out);
    else
        EndProcedure(true, out);
}

// Picks the first pair whose two cameras are both in use. If there is none, the procedure still
// ends with success, as the cameras themselves are calibrated.
void CameraRig::EnterPairwiseStage(Feedback& out)
{
    for (int k = 0; k < kRigPairs; ++k) {
        const auto [a, b] = PairCameras(k);
        if (!InUseAtStart(a) || !InUseAtStart(b)) continue;
        // The pair is stored before pairwiseStage is raised. Pairwise steps run under the other
        // lock and start work as soon as they see that flag, so they must find a complete pair.
        state_.pairIndex.store(k);
        state_.pairFirst.store(a);
        state_.pairSecond.store(b);
        state_.trialCount.store(0);
        state_.pairwiseSnapshotCount.store(0);
        state_.newStep.store(true);
        state_.pairwiseStage.store(true);
        state_.pairwiseSnapshotRequested.store(true);
        out.sounds.push_back(CalibrationSound::kStageEnd);
        return;
    }
    EndProcedure(true, out);
}

// Starts the chain: from one shot of all cameras it links the first two that see the board well.
// Fewer than two good cameras means a new shot.
void CameraRig::FirstPairStep(Feedback& out)
{
    const std::vector<int> cams = Cameras(camerasAtStart_);
    std::array<cv::Mat, kRigCameras> frames;
    bool all = true;
    for (int c : cams) all = all && TakeFrames({c}, frames);
    const auto reject = [&] {
        out.sounds.push_back(CalibrationSound::kBadFrame);
        state_.firstPairRequested.store(true);
    };
    if (!all) return reject();
    const bool prompts = model_.options.qualityPrompts;
    std::vector<int> good;
    std::array<GridDetection, kRigCameras> d;
    int found = 0;
    for (int c : cams) {
        GridDetection& g = d[static_cast<std::size_t>(c)];
        g = Detect(frames[static_cast<std::size_t>(c)], c);
        if (prompts)
            out.marks.push_back({c, Feedback::Draw::kVerdict,
                                 ForDrawing(g.corners, frames[static_cast<std::size_t>(c)].rows), g.found});
        found += g.found ? 1 : 0;
        if (g.found && g.good) good.push_back(c);
        if (g.found && !g.good && prompts) out.marks.push_back({c, Feedback::Draw::kLowAccuracy, {}, true});
    }
    if (found < 2 || good.size() < 2) return reject();
    // The good cameras are in ascending order, so with 1, 3 and 4 good the pair is 1 and 3. Camera
    // 4 is linked later by a shot of its own.
    const int a = good[0], b = good[1];
    state_.pairFirst.store(a);
    state_.pairSecond.store(b);
    for (int c : {a, b}) {
        if (model_.options.showPairCorners)
            out.marks.push_back(
                {c, Feedback::Draw::kCorners,
                 ForDrawing(d[static_cast<std::size_t>(c)].corners, frames[static_cast<std::size_t>(c)].rows), true});
        views_->reference[static_cast<std::size_t>(c)].push_back(d[static_cast<std::size_t>(c)].corners);
    }
    out.sounds.push_back(CalibrationSound::kGoodFrame);
    LinkPair();
    // Allows one later change of direction: if no partner is found for the second camera, the
    // chain may go on from the first.
    state_.chainReversible.store(true);
    SelectNextPair(out);
}

// Tries to link the chain's last camera, pairFirst, with the candidate pairSecond. Both must see
// the board well in the same shot.
void CameraRig::PairStep(Feedback& out)
{
    const int a = state_.pairFirst.load(), b = state_.pairSecond.load();
    // Counted before any test, so that every kind of rejection, a missing frame included, uses up
    // a trial.
    state_.trialCount.fetch_add(1);
    std::array<cv::Mat, kRigCameras> frames;
    const auto reject = [&] {
        out.sounds.push_back(CalibrationSound::kBadFrame);
        const RigOptions& o = model_.options;
        // The candidate is given up either after multiRefMaxTrials trials or on request. With a
        // limit of 3, the third rejection moves on. The exchange uses up the request, so it skips
        // one candidate and not the following one too.
        if (o.multiRefSwitchByTrials ? state_.trialCount.load() >= o.multiRefMaxTrials
                                     : state_.multiRefNextPairRequested.exchange(false)) {
            // The search goes on after the rejected camera, so lower numbers are not tried again
            // from this end of the chain.
            state_.pairSecond.store(b + 1);
            SelectNextPair(out);
        } else {
            state_.pairSnapshotRequested.store(true);
        }
    };
    if (!InUseAtStart(a) || !InUseAtStart(b) || !TakeFrames({a, b}, frames)) return reject();
    std::array<GridDetection, 2> d{Detect(frames[static_cast<std::size_t>(a)], a),
                                   Detect(frames[static_cast<std::size_t>(b)], b)};
    if (!d[0].found || !d[1].found) return reject();
    for (std::size_t i = 0; i < 2; ++i)
        if (!d[i].good) {
            if (model_.options.qualityPrompts)
                out.marks.push_back({i == 0 ? a : b, Feedback::Draw::kLowAccuracy, {}, true});
            return reject();
        }
    for (std::size_t i = 0; i < 2; ++i) {
        const int c = i == 0 ? a : b;
        if (model_.options.showPairCorners)
            out.marks.push_back({c, Feedback::Draw::kCorners,
                                 ForDrawing(d[i].corners, frames[static_cast<std::size_t>(c)].rows), true});
        views_->reference[static_cast<std::size_t>(c)].push_back(d[i].corners);
    }
    out.sounds.push_back(CalibrationSound::kGoodFrame);
    LinkPair();
    SelectNextPair(out);
}

// Enters the current pair in the chain. Cameras 1 and 3 first get positions 0 and 1; then 3
// becomes pairFirst and the next positions are 1 and 2. Linking 3 with 4 thus gives 3 position 1
// again and 4 position 2.
void CameraRig::LinkPair()
{
    RigChain& chain = model_.chain;
    const int first = state_.pairFirst.load(), second = state_.pairSecond.load();
    const auto [pa, pb] = nextPositions_;
    chain.order[static_cast<std::size_t>(first)] = pa;
    chain.order[static_cast<std::size_t>(second)] = pb;
    chain.cameraAtOrder[static_cast<std::size_t>(pa)] = first;
    chain.cameraAtOrder[static_cast<std::size_t>(pb)] = second;
    // Stores chain positions, not camera numbers; cameraAtOrder turns them back into cameras.
    chain.linked.push_back({pa, pb});
    nextPositions_ = {pb, pb + 1};
    // A camera in the middle of the chain ends with two links, one at an end with one. Zero means
    // not yet linked, which is what SelectNextPair looks for.
    ++chain.links[static_cast<std::size_t>(first)];
    ++chain.links[static_cast<std::size_t>(second)];
    state_.pairFirst.store(second);
    state_.pairSecond.store(0);
}

// Chooses the next camera to link, searching upwards from pairSecond. It has four ways out: all
// cameras linked, a candidate found, the chain turned round, or failure of the whole procedure.
void CameraRig::SelectNextPair(Feedback& out)
{
    RigChain& chain = model_.chain;
    state_.trialCount.store(0);
    const auto unlinked = [&](int c) { return InUseAtStart(c) && chain.links[static_cast<std::size_t>(c)] == 0; };
    bool anyUnlinked = false;
    for (int c = 0; c < kRigCameras; ++c) anyUnlinked = anyUnlinked || unlinked(c);
    if (!anyUnlinked) {
        state_.multiRefStage.store(false);
        state_.pairSnapshotRequested.store(false);
        state_.pairFirst.store(0);
        state_.pairSecond.store(0);
        state_.pairIndex.store(0);
        EnterCameraStage(out);
        return;
    }
    const int first = state_.pairFirst.load();
    for (int j = std::max(0, state_.pairSecond.load()); j < kRigCameras; ++j) {
        if (j == first || !unlinked(j)) continue;
        state_.pairSecond.store(j);
        state_.newStep.store(true);
        state_.pairSnapshotRequested.store(true);
        return;
    }
    // Turning round works only while the chain is a single pair, as just two positions are
    // swapped. The exchange permits it once, which also keeps the call below from repeating
    // without end.
    if (chain.linked.size() == 1 && state_.chainReversible.exchange(false)) {
        // The chain grows from the first pair's other camera instead.
        const int a = chain.cameraAtOrder[0], b = chain.cameraAtOrder[1];
        // With cameras 1 and 3 at positions 0 and 1, camera 3 moves to 0 and camera 1 to 1. Camera
        // 1 is then pairFirst and sits at position 1, just where nextPositions_ expects the next
        // link to begin.
        std::swap(chain.order[static_cast<std::size_t>(a)], chain.order[static_cast<std::size_t>(b)]);
        chain.cameraAtOrder[0] = b;
        chain.cameraAtOrder[1] = a;
        state_.pairFirst.store(first == a ? b : a);
        state_.pairSecond.store(0);
        SelectNextPair(out);
        return;
    }
    // Cameras remain that could not be linked from either end allowed, so the chain cannot be
    // completed.
    EndProcedure(false, out);
}

// Decides after a bad frame whether the pair is tried again or given up. Giving up sets
// pairFinished_, while the caller's complete stays false, so no matrix is computed.
void CameraRig::PairwiseTrialRule()
{
    const RigOptions& o = model_.options;
    if (o.pairwiseSwitchByTrials) {
        // With a limit of 5, bad frames at counts 0 to 3 ask again and the one at count 4 ends the
        // pair. Accepted frames raise the same counter, so they use up trials too.
        if (state_.trialCount.load() < o.pairwiseMaxTrials - 1) {
            state_.trialCount.fetch_add(1);
            state_.pairwiseSnapshotRequested.store(true);
            return;
        }
    } else if (!state_.pairwiseNextPairRequested.exchange(false)) {
        state_.trialCount.fetch_add(1);
        state_.pairwiseSnapshotRequested.store(true);
        return;
    }
    state_.trialCount.store(0);
    state_.pairwiseSnapshotCount.store(0);
    pairFinished_ = true;
}

// Handles one shot of the current pair. Accepted views go to both cameras together, and the pair
// ends when enough are collected or when PairwiseTrialRule gives it up.
void CameraRig::PairwiseStep(Feedback& out)
{
    const int a = state_.pairFirst.load(), b = state_.pairSecond.load();
    pairFinished_ = false;
    bool complete = false;
    std::array<cv::Mat, kRigCameras> frames;
    const auto bad = [&] {
        out.sounds.push_back(CalibrationSound::kBadFrame);
        PairwiseTrialRule();
    };
    if (!InUseAtStart(a) || !InUseAtStart(b)) return;
    if (!TakeFrames({a, b}, frames)) {
        bad();
    } else {
        std::array<GridDetection, 2> d{Detect(frames[static_cast<std::size_t>(a)], a),
                                       Detect(frames[static_cast<std::size_t>(b)], b)};
        if (!d[0].found || !d[1].found || !d[0].good || !d[1].good) {
            bad();
        } else {
            auto& pa = views_->pair[static_cast<std::size_t>(a)];
            auto& pb = views_->pair[static_cast<std::size_t>(b)];
            for (std::size_t i = 0; i < 2; ++i) {
                const int c = i == 0 ? a : b;
                if (model_.options.showPairCorners)
                    out.marks.push_back({c, Feedback::Draw::kCorners,
                                         ForDrawing(d[i].corners, frames[static_cast<std::size_t>(c)].rows), true});
            }
            pa.push_back(d[0].corners);
            pb.push_back(d[1].corners);
            out.sounds.push_back(CalibrationSound::kGoodFrame);
            // The counter still lacks the view just stored, hence the + 1: with 3 required, counts
            // 0 and 1 ask for more and count 2 completes the pair.
            if (state_.pairwiseSnapshotCount.load() + 1 != model_.options.snapshotsRequired) {
                state_.pairwiseSnapshotCount.fetch_add(1);
                state_.trialCount.fetch_add(1);
                // Equal lengths are required because views are matched by their position in the
                // two lists.
                state_.pairwiseSnapshotRequested.store(true);
            } else if (pa.size() == pb.size()) {
                complete = true;
                pairFinished_ = true;
            } else {
                bad();
            }
        }
    }
    if (pairFinished_) FinishPair(complete, out);
}

// Closes a pair, whether completed or given up, and moves to the next one whose cameras are both
// in use. After the last pair the procedure ends with success even if some pairs have no matrix.
void CameraRig::FinishPair(bool complete, Feedback& out)
{
    const int k = state_.pairIndex.load();
    const int a = state_.pairFirst.load(), b = state_.pairSecond.load();
    // Must come before the views are cut back below, since it reads them.
    if (complete) ComputeFundamental(k, a, b);
    const bool computed = complete && model_.pairs[static_cast<std::size_t>(k)].computed;
    for (int c : {a, b}) {
        auto& views = views_->pair[static_cast<std::size_t>(c)];
        // With a common reference, the first view was seen by all cameras and serves every pair.
        // In a multi-reference run there is no such view. The others must go, because a camera
        // shared by two pairs would bring views its new partner never had.
        const std::size_t keep = model_.options.type == CalibrationType::kMultiReference ? 0 : 1;
        if (views.size() > keep) views.resize(keep);
    }
    state_.trialCount.store(0);
    state_.pairwiseSnapshotCount.store(0);
    int next = k + 1;
    while (next < kRigPairs && !(InUseAtStart(PairCameras(next).first) && InUseAtStart(PairCameras(next).second)))
        ++next;
    if (next < kRigPairs) {
        state_.pairIndex.store(next);
        state_.pairFirst.store(PairCameras(next).first);
        state_.pairSecond.store(PairCameras(next).second);
        state_.newStep.store(true);
        state_.pairwiseSnapshotRequested.store(true);
        // Played only between pairs; after the last one EndProcedure adds its own sound.
        out.sounds.push_back(computed ? CalibrationSound::kStageEnd : CalibrationSound::kPairWithoutMatrix);
        return;
    }
    EndProcedure(true, out);
}

// Computes the fundamental matrix of a pair from all corners both cameras saw. It relies on the
// common corner order, as corner i of one view is matched with corner i of the other, and on both
// cameras being calibrated already.
void CameraRig::ComputeFundamental(int pair, int a, int b)
{
    const auto& va = views_->pair[static_cast<std::size_t>(a)];
    const auto& vb = views_->pair[static_cast<std::size_t>(b)];
    std::vector<cv::Point2f> pa, pb;
    for (std::size_t v = 0; v < va.size() && v < vb.size(); ++v) {
        if (va[v].size() != vb[v].size()) continue;
        for (std::size_t i = 0; i < va[v].size(); ++i) {
            pa.emplace_back(va[v][i].x, va[v][i].y);
            pb.emplace_back(vb[v][i].x, vb[v][i].y);
        }
    }
    try {
        const auto undistort = [&](const std::vector<cv::Point2f>& in, int camera) {
            const RigCameraResult& r = model_.cameras[static_cast<std::size_t>(camera)];
            const cv::Mat k(3, 3, CV_64F, const_cast<double*>(r.cameraMatrix.data()));
            const cv::Mat d(1, 4, CV_64F, const_cast<double*>(r.distortion.data()));
            std::vector<cv::Point2f> out;
            // Passing k again as the last argument turns the corrected points back into pixels.
            // Without it they would be normalised coordinates, and the limit of 3.0 in the matrix
            // search would no longer mean pixels.
            cv::undistortPoints(in, out, k, d, cv::noArray(), k);
            return out;
        };
        const std::vector<cv::Point2f> ua = undistort(pa, a), ub = undistort(pb, b);
        const cv::Mat f = cv::findFundamentalMat(ua, ub, cv::FM_RANSAC, 3.0, 0.99);
        // The search may return an empty matrix when it finds no solution, so the size is checked
        // before anything is stored.
        if (f.rows != 3 || f.cols != 3) return;
        RigPair& p = model_.pairs[static_cast<std::size_t>(pair)];
        for (int i = 0; i < 9; ++i) p.fundamental[static_cast<std::size_t>(i)] = f.at<double>(i / 3, i % 3);
        p.computed = true;
    } catch (const cv::Exception&) {
        // No matrix for the pair: it stays uncomputed.
    }
}

// Ends the run in both cases, drops waiting frames and raises stopRequested. The calibrating flag
// is cleared too, so a later StopCalibration does not undo a finished result.
void CameraRig::EndProcedure(bool success, Feedback& out)
{
    state_.ClearStages();
    {
        std::lock_guard<std::mutex> guard(framesMutex_);
        for (cv::Mat& m : *frames_) m.release();
    }
    if (success) {
        model_.calibrated = true;
        // Needs at least one matrix, so a run in which every pair was given up counts as
        // calibrated but not as pairwise calibrated.
        model_.pairwiseCalibrated = model_.options.pairwiseCalibration && model_.HasAnyFundamentalMatrix();
        RigCamerasInUse cameras;
        cameras.inUse = camerasAtStart_;
        cameras.sourceSlots = sourceSlots_;
        // Encoded while the step's lock is still held, so the file matches the model of this run.
        // Carry writes it afterwards.
        out.file = EncodeCalibrationFile(model_, cameras);
        out.path = target_;
        out.sounds.push_back(CalibrationSound::kProcedureEnd);
        out.done = 1;
    } else {
        // A failed calibration leaves the rig as it was before the start.
        model_ = saved_;
        out.sounds.push_back(CalibrationSound::kProcedureFailed);
        out.done = 2;
    }
    state_.stopRequested.store(true);
}

// The two sounds for good frames share a file name and differ in the number after it, 880 against
// 440. A value outside the enumeration gives an empty form.
CalibrationSoundForm FormOf(CalibrationSound sound)
{
    switch (sound) {
    case CalibrationSound::kGoodReferenceFrame: return {"GoodCalibFrame.wav", 880, 200, 3};
    case CalibrationSound::kGoodFrame: return {"GoodCalibFrame.wav", 440, 200, 3};
    case CalibrationSound::kBadFrame: return {"BadCalibFrame.wav", 220, 200, 3};
    case CalibrationSound::kStageEnd: return {"EndCalib.wav", 220, 600, 1};
    case CalibrationSound::kPairWithoutMatrix: return {"CalibFailed.wav", 220, 600, 1};
    case CalibrationSound::kProcedureEnd: return {"EndCalib.wav", 220, 400, 1};
    case CalibrationSound::kProcedureFailed: return {"CalibFail.wav", 220, 400, 1};
    }
    return {};
}

}  // namespace brennot::threed
