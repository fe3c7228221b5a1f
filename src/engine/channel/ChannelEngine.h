#pragma once
// The per-source processing engine.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/channel/display/DrawClock.h"
#include "engine/channel/Engine3DServices.h"
#include "engine/channel/scene/EngineArena.h"
#include "engine/channel/scene/EngineBackground.h"
#include "engine/channel/scene/EngineCalibration.h"
#include "engine/channel/EngineConstants.h"
#include "engine/channel/display/EngineDisplay.h"
#include "engine/channel/events/EngineEvents.h"
#include "engine/channel/files/EngineFiles.h"
#include "engine/channel/outputs/EngineOutputs.h"
#include "engine/channel/photometry/EnginePhotometry.h"
#include "engine/channel/recording/EngineRecording.h"
#include "engine/channel/source/EngineSource.h"
#include "engine/channel/tracking/EngineTracking.h"
#include "engine/channel/recording/RecordingAllowedState.h"
#include "engine/channel/display/ToneTables.h"
#include "engine/frames/AlignedBuffer.h"
#include "engine/tracking/HZN_Frame.h"
#include "platform/RecursiveLock.h"
#include "platform/ScopedAccess.h"

namespace brennot {

class TrackOverlay;

class EngineContext;
class HZN_OneRat;
class ViewCompositor;
struct CameraTimeStamp;
struct ImagePlane;
struct WorkingPlane;

/// Sets a geometry's size and recomputes its derived sizes.
void SizeFrame(HZN_Frame& frame, int width, int height);

/// Counters of one engine's frame flow, readable from any thread.
struct EngineFrameStats {
    std::uint64_t cameraFramesProcessed = 0;
    std::uint64_t cameraFramesDropped = 0;  // not configured or unknown mode
    std::uint64_t fileFramesProcessed = 0;
    std::uint64_t framesDrawn = 0;
    std::uint64_t slowRefreshes = 0;
    std::uint64_t framesPresented = 0;
    std::uint64_t trackingSteps = 0;           // per-frame steps run (live and file)
    std::uint64_t repeatedCameraCounters = 0;  // live frames whose counter equalled the previous one
    std::uint32_t lastCameraCounter = 0;
    int lastFileFrame = -1;
};

/// The processing engine of one video source. It owns the source's frame
/// buffers, geometry and tone tables, and
/// runs every frame of the source through its path by processing mode
/// (src/engine/sources/FRAME_PATH.md: the threads that bring the frames).
///
/// Concerns. The engine's state and operations are grouped by concern into
/// objects of their own (EngineConcern.h), each with its header and source
/// file. A concern's fields are its own; no concern is a friend of the
/// engine or of another concern: it reaches another through that one's
/// public operations, the engine's frame state (geometry, frame buffers, the
/// animal, the frame clocks) through the engine's public steps, and what the
/// engines share through the EngineContext it is given. The engine owns them
/// and hands them out by reference:
///   Arena()         EngineArena         the arena and its zones: shapes,
///                                       working copy, masks, zone layer
///   Background()    EngineBackground    the background image: learning,
///                                       files and records, kept copies
///   Calibration()   EngineCalibration   direct-view calibration, the camera
///                                       rig's capture requests
///   Display()       EngineDisplay       text labels and their images, track
///                                       and object marks, object colours,
///                                       layers into the window, freeze and
///                                       magnifier, checkerboard feedback
///   Events()        EngineEvents        tracking events, combinations,
///                                       analysis events, zone sequences
///                                       and their lists; it owns their
///                                       per-frame evaluation and the lines
///                                       it drives (Evaluation()), their
///                                       parameters (Params()), the
///                                       combination list's operations
///                                       (Combinations(): add, look up,
///                                       delete, reset), their zone
///                                       references (Zones(): the
///                                       editors' predicates, an arena
///                                       zone's deletion and renumbering)
///                                       and their values in the data
///                                       record (Record(): the events',
///                                       sequences' and global
///                                       combinations' states, the inputs)
///   Files()         EngineFiles         video-file playback and the open
///                                       file's recording data
///   Outputs()       EngineOutputs       coordinate words, frame packet,
///                                       arming, frame results
///   Photometry()    EnginePhotometry    fibre chains and their filter
///                                       windows, recorded photometry data
///   Recording()     EngineRecording     the recorder and the hand-off to it,
///                                       recording control and settings
///   Source()        EngineSource        what the source slot and the
///                                       controller set: modes, role, camera,
///                                       tracking type, rates, view flags
///   Tracking()      EngineTracking      the trackers and their step, object
///                                       areas, colour pick; it owns the body,
///                                       LED and marker settings and the
///                                       markers' colour tables
/// A concern's files are EngineXxx.h and EngineXxx.cpp in the folder of its
/// part of the engine: display/ (the display, its overlay, labels, tone
/// tables, compositor and render thread), events/ (the events, their lists,
/// parameters and the program-wide event operations), tracking/ (the
/// trackers, colour tracking, object use, marker tables), scene/ (arena,
/// background, calibration), recording/ (the recorder's side), outputs/ (the
/// frame results, the coordinate and event words, the trigger box), files/
/// (file playback, its recording data and replay), source/ (the source slot
/// and the camera frame conversions) and photometry/. A concern header
/// includes only what its operations take.
///
/// The lock rule. The engine lock (the first member) guards all engine
/// state, the concerns' included.
/// - Every public operation of the engine and of its concerns takes the
///   engine lock itself, also the steps the frame path calls; the frame entries
///   (OnCameraFrame, OnFileFrame, ProcessFileFrame) take it too, and the
///   frame threads hold it around them. Private helpers assert that the
///   lock is held (BRENNOT_ASSERT_HELD, checked in builds with assertions,
///   the test builds among them).
/// - State handed out goes as a scoped access that holds the lock while it
///   lives (`auto arena = engine.Arena().Access();`, the engine's own frame
///   buffers, overlay, animal, geometry and tone tables:
///   `auto working = engine.WorkingBuffer();`) or as a copy taken under the
///   lock (the frame size, the frame clocks).
/// The lock is recursive, so an operation that calls another operation is
/// sound. The engine is BasicLockable itself (`std::lock_guard<ChannelEngine>`).
/// Lock order: engine, then recorder; engine, then trigger box. FrameStats(),
/// GetLastCameraCounter(), GetChannelIndex() and GetRecordingAllowedState()
/// are atomic and readable without the lock.
///
/// Files of the engine itself: ChannelEngine.cpp (life cycle),
/// ChannelEngineBuffers.cpp (geometry and buffers), ChannelEngineFrameSize.cpp,
/// ChannelEngineFrames.cpp (entry points and frame paths),
/// ChannelEngineConversion.cpp (frame conversion), ChannelEngineNoise.cpp,
/// ChannelEngineSupport.cpp, Engine3DServices.cpp (the 3D code's view).
/// Each section below names its file.
class ChannelEngine {
public:
    explicit ChannelEngine(EngineContext& context);
    /// Runs Shutdown. The caller has stopped every thread that enters the engine.
    ~ChannelEngine();
    ChannelEngine(const ChannelEngine&) = delete;
    ChannelEngine& operator=(const ChannelEngine&) = delete;

    // The engine lock.
    void lock() { lock_.lock(); }
    void unlock() { lock_.unlock(); }
    bool try_lock() { return lock_.try_lock(); }
    platform::RecursiveLock& Lock() { return lock_; }

    // ---- Concerns ------------------------------------------------------------
    EngineArena& Arena() { return arena_; }
    const EngineArena& Arena() const { return arena_; }
    EngineBackground& Background() { return background_; }
    const EngineBackground& Background() const { return background_; }
    EngineCalibration& Calibration() { return calibration_; }
    const EngineCalibration& Calibration() const { return calibration_; }
    EngineDisplay& Display() { return display_; }
    const EngineDisplay& Display() const { return display_; }
    EngineFiles& Files() { return files_; }
    const EngineFiles& Files() const { return files_; }
    EnginePhotometry& Photometry() { return photometry_; }
    const EnginePhotometry& Photometry() const { return photometry_; }
    EngineEvents& Events() { return events_; }
    const EngineEvents& Events() const { return events_; }
    EngineOutputs& Outputs() { return outputs_; }
    const EngineOutputs& Outputs() const { return outputs_; }
    EngineRecording& Recording() { return recording_; }
    const EngineRecording& Recording() const { return recording_; }
    EngineSource& Source() { return source_; }
    const EngineSource& Source() const { return source_; }
    EngineTracking& Tracking() { return tracking_; }
    const EngineTracking& Tracking() const { return tracking_; }

    // ---- Life cycle (ChannelEngine.cpp) -------------------------------------
    /// Initialises the engine for a channel and frame size; false when it
    /// cannot be made usable (a program thread could not be started). Called
    /// once, without holding the engine lock (it registers the engine with
    /// the context).
    bool Init(int channelIndex, int width, int height);
    /// Restores every setting to its default and rebuilds the frame model.
    void ResetToDefaults(int channelIndex, int width, int height);
    /// Releases everything; safe to call more than once. Called without
    /// holding the engine lock: it leaves the registry first, and channel 0
    /// resets the program's outputs through it (the registry comes before an
    /// engine lock).
    void Shutdown();
    bool IsShutDown() const { return Locked(shutDown_); }

    // ---- Geometry and buffers (ChannelEngineBuffers.cpp) --------------------
    /// Reallocates all frame buffers for the current geometry (the file's
    /// size when a file is open).
    void SetupFrameBuffers(bool resetOverlay);
    void ClearNoiseMeasure();

    /// The frame geometry and that of the half-size frame, held with the
    /// lock (a tracker given the pointer reads it on the frame path).
    platform::ScopedAccess<const HZN_Frame> GetFrameGeometry() const { return Access(frame_); }
    platform::ScopedAccess<const HZN_Frame> GetHalfFrameGeometry() const { return Access(halfFrame_); }
    int GetFrameWidth() const { return Locked(width_); }
    int GetFrameHeight() const { return Locked(height_); }
    int GetFrameBufferSize() const { return Locked(frame_.workingFrameBytes); }
    platform::ScopedAccess<const ToneTables> GetToneTables() const { return Access(toneTables_); }
    /// The image noise measure: the mean standard deviation of the sampled
    /// colour bytes over the last 32 drawn frames (0 until the first window).
    /// Worked out when asked, from the last full window's samples, which are
    /// kept until then.
    float GetImageNoise();
    /// The overlay's x scale, 1023 / (width - 1).
    double GetOverlayXScale() const { return Locked(overlayXScale_); }

    // ---- Frame entry (ChannelEngineFrames.cpp) ------------------------------
    /// A live frame: the image (one byte per pixel, the camera's size), its
    /// embedded frame counter, time stamp and GPIO pin state. Dispatches by
    /// processing mode. Each entry takes the engine lock itself (the frame
    /// threads hold it around the call as well, to read the engine's state
    /// with it). The first 16 image bytes may be overwritten (camera models
    /// that embed information there).
    void OnCameraFrame(std::uint8_t* image, std::uint32_t frameCounter, const CameraTimeStamp& timeStamp,
                       std::uint32_t gpioPinState);
    /// The same for an image of `imageBytes` bytes: an image smaller than
    /// the camera's configured size is dropped.
    void OnCameraFrame(std::uint8_t* image, std::size_t imageBytes, std::uint32_t frameCounter,
                       const CameraTimeStamp& timeStamp, std::uint32_t gpioPinState);
    /// A tick of file playback.
    void OnFileFrame();
    /// File frame i through the file path, as a playback tick runs it
    /// (`shown`: drawn; skipped frames are processed without drawing).
    void ProcessFileFrame(int frameIndex, bool shown);
    /// Whether the frame being processed is drawn.
    bool IsDisplayRefreshFrame() const { return Locked(drawFrame_); }
    /// The recording-allowed verdict (atomic: readable without the lock).
    int GetRecordingAllowedState() const { return recordingAllowed_.Allowed() ? 1 : 0; }
    double GetCurrentFrameTime() const { return Locked(currentFrameTime_); }
    /// The number a file frame's " FN=" label shows: counted from the
    /// recording's first frame while recording, the file's own otherwise.
    std::uint32_t GetLabelFrameNumber() const { return Locked(labelFileFrameNumber_); }
    EngineFrameStats FrameStats() const;

    // ---- Frame clocks: steps for the concerns --------------------------------
    /// The draw decisions start again with the next frame (the first frame
    /// after an open or restart), and so do the photometry graph's ticks.
    void RequestFrameClockReset();
    void SetCurrentFrameTime(double seconds);
    /// The recording's clock counts frames and time from this frame counter
    /// (a file's frame index) and frame time.
    void StartRecordingClockAt(std::uint32_t frameCounter, double frameTime);
    void ResetRecordedFrameIndex();
    /// The image noise measure starts a new window of frames.
    void RestartNoiseWindow();
    /// Whether the frame being processed is a pulse frame (its strobe bit).
    bool IsPulseFrame() const { return Locked(frameStrobeBit_); }
    /// The frame counter of the last live frame (readable without the lock).
    std::uint32_t GetLastCameraCounter() const { return statLastCounter_.load(); }
    /// Wakes the render thread when this source's view is current.
    void WakeRenderIfCurrent();
    /// The frame being processed when it is kept grey (a file's frame or a
    /// camera's image), else empty.
    GreyFrame CurrentGreyFrame() const;

    // ---- Frame buffers: scoped accesses for the concerns ----------------------
    /// The working frame (4 bytes per pixel) and the recording frame (UYVY,
    /// 2 bytes per pixel), sized by SetupFrameBuffers; each access holds the
    /// engine lock while it lives (`auto working = engine.WorkingBuffer();`).
    platform::ScopedAccess<AlignedBuffer> WorkingBuffer() { return Access(workingFrame_); }
    platform::ScopedAccess<const AlignedBuffer> WorkingBuffer() const { return Access(workingFrame_); }
    platform::ScopedAccess<AlignedBuffer> RecorderBuffer() { return Access(recorderFrame_); }
    platform::ScopedAccess<const AlignedBuffer> RecorderBuffer() const { return Access(recorderFrame_); }

    /// The overlay the trackers, the arena masks, the background and the
    /// display share: track images, masks and layers (held with the lock).
    platform::ScopedAccess<TrackOverlay> GetTrackOverlay() { return Access(*trackOverlay_); }

    // ---- Frame size (ChannelEngineFrameSize.cpp) ----------------------------
    /// A new frame size: frame buffers, overlay and trackers are rebuilt at
    /// it, a ready background is rescaled to it, and the arena and the
    /// calibration are scaled with it when `scaleDesign` is set on a camera
    /// source (otherwise the arena keeps its shapes and gets a new mask). A
    /// camera source remembers the size for the next scaling. False (and
    /// nothing changed) for a size below 2 x 2 or above 16384 x 16384
    /// (ChannelEngineFrameSize.cpp).
    bool ChangeFrameSize(int width, int height, bool scaleDesign);

    // ---- The channel, its results and the animal ----------------------------
    /// The source slot's index, set by Init and kept (readable without the lock).
    int GetChannelIndex() const { return channelIndex_.load(std::memory_order_relaxed); }
    int GetRecordedFrameIndex() const { return static_cast<int>(Locked(recordedFrameIndex_)); }
    /// The tracked animal, held with the lock (null before Init and after
    /// Shutdown): `auto animal = engine.GetAnimal(); if (animal) ...`.
    platform::ScopedAccess<HZN_OneRat> GetAnimal()
    {
        return platform::ScopedAccess<HZN_OneRat>(lock_, [this] { return rat_.get(); });
    }
    platform::ScopedAccess<const HZN_OneRat> GetAnimal() const
    {
        return platform::ScopedAccess<const HZN_OneRat>(lock_, [this] { return rat_.get(); });
    }

    static constexpr int GetDefaultTrackPoints() { return 60; }

    // Support operations (ChannelEngineSupport.cpp).
    /// Linear resize of a 3-channel image with replicated borders.
    static bool ResizeImage(const std::uint8_t* src, int srcStep, int srcWidth, int srcHeight, std::uint8_t* dst,
                            int dstStep, int dstWidth, int dstHeight);

private:
    /// A copy of a member taken under the engine lock.
    template <typename T>
    T Locked(const T& member) const
    {
        std::lock_guard<platform::RecursiveLock> guard(lock_);
        return member;
    }
    /// A member handed out with the engine lock held while the access lives.
    template <typename T>
    platform::ScopedAccess<T> Access(T& state) const
    {
        return platform::ScopedAccess<T>(lock_, [&state] { return &state; });
    }

    bool InitLocked(int channelIndex, int width, int height);
    /// Builds the two frame geometries and the models sized by them.
    void CreateFrameModel(int channelIndex, int width, int height);
    /// The frame buffers for the camera's size; run on the first live frame.
    void AdaptToCameraFrame(bool resetOverlay);
    void AllocateNoiseBuffers();

    // The frame path (ChannelEngineFrames.cpp): ProcessCameraFrame and
    // ProcessFileFrame, each one function in the order of
    // src/engine/sources/FRAME_PATH.md, and the steps they call.
    void ProcessCameraFrame(std::uint8_t* image, std::uint32_t frameCounter, std::uint32_t flags);
    void NoteCameraFrame(std::uint32_t frameCounter);
    void StartCameraFrameClock(std::uint32_t frameCounter, bool setsStartTime);
    void UpdateDrawDecision();
    void UpdateSlowDrawDecision();
    void PostPhotometryGraphTick();
    /// Recording from a file: the end-of-file recording flag of file frame i.
    void FileEndOfRecordingStep(int frameIndex);
    /// The recording trigger, the recorder's bookkeeping and the noise
    /// measure of file frame i.
    void FileFrameRecorderHandOff(int frameIndex, bool shown);
    /// The last frame shown again is tracked once more while the recorder
    /// writes, so that it can finish.
    bool LastFileFrameStillToTrack(int frameIndex) const;
    /// Whether file frame i is tracked; uses up the refresh request.
    bool FileFrameToTrack(int frameIndex);
    /// Whether the file frame about to be read can be left grey, as a grey
    /// file's reader hands it on: nothing of this frame's steps needs the
    /// working frame's colours (no view to show it, no recording, freeze,
    /// background or tones) and the tracker takes it grey.
    bool FileFrameMayStayGrey() const;
    /// The same for a mono camera's image of the frame's size: tracked as it
    /// is, the working frame would hold (v, v, v, 0) for its value v.
    bool CameraFrameMayStayGrey() const;
    /// The frame goes to the camera rig for each capture it asked for.
    void DeliverRigCaptures();
    void RunTrackingStep();
    void RunPhotometryStep();
    void PollTriggerBoxInputs();
    void CheckRecordingConditions();
    void StartRecordingAtThisFrame(std::uint32_t frameCounter);
    void HideEmbeddedInformation(std::uint8_t* image) const;
    /// While the display is frozen: the first frozen frame is kept (a camera
    /// image is converted first; null means the working frame already holds
    /// the frame) and true is returned; later frames show the kept frame and
    /// return false.
    bool ShowFrozenFrame(const std::uint8_t* cameraImage);
    void PresentIfDrawn();
    void SignalResultReadyIfLast();
    void UpdateRecordingAllowed(int limit);
    bool IsLastEnabledSource() const;
    void PostToMain(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) const;

    // Conversion (ChannelEngineConversion.cpp).
    void ConvertCameraFrame(const std::uint8_t* image);
    bool ConvertGrayCameraImage(const ImagePlane& raw, bool sameSize, bool doubleSize, const WorkingPlane& working);
    /// Bytes per pixel of the camera's raw images (2 for packed colour).
    int CameraRawBytesPerPixel() const;
    /// The colour pattern the conversion demosaics (kRawGray: none).
    int CameraRawPatternInUse() const;
    /// Bytes of the raw-camera store the conversion needs (0: none).
    std::size_t CameraStoreBytes() const;
    void ExpandGrayToWorking(const std::uint8_t* gray, int grayWidth, int grayHeight);

    // Steps by concern, filled by their own files.
    /// The path without tracking: labels, the recorder's requests and its
    /// frame data (ChannelEngineFrames.cpp).
    void ProcessNoTrackingFrame();
    void ProcessPhotometryFrame();
    void MeasureImageNoise();

    // ---- Members ------------------------------------------------------------
    // First member; destroyed last. Mutable: the const readers take it too.
    mutable platform::RecursiveLock lock_{platform::LockRank::kEngine, "engine"};
    EngineContext& context_;
    // The concerns, built after the lock they share and gone before it.
    EngineSource source_{*this, context_, lock_};  // first: the other concerns read it
    EngineArena arena_{*this, context_, lock_};
    EngineBackground background_{*this, context_, lock_};
    EngineCalibration calibration_{*this, context_, lock_};
    EngineDisplay display_{*this, context_, lock_};
    EngineFiles files_{*this, context_, lock_};
    EnginePhotometry photometry_{*this, context_, lock_};
    EngineEvents events_{*this, context_, lock_};
    EngineOutputs outputs_{*this, context_, lock_};
    EngineTracking tracking_{*this, context_, lock_};

    bool frameStrobeBit_ = false;  // marks pulse frames

    // Recording flags.
    bool stopTimeNoticePosted_ = false;
    bool recordingFlag_ = false;

    // Conversion.
    std::size_t cameraImageBytes_ = 0;  // of the image being converted; 0 when the caller did not say
    bool conversionRefusalLogged_ = false;

    // Frame flow.
    RecordingAllowedState recordingAllowed_;
    DrawClock drawClock_{0.05, 20};
    DrawClock slowClock_{0.2, 5};
    bool drawFrame_ = true;
    bool slowRefreshFrame_ = true;
    int photometryTickBase_ = -1;
    long long photometryLastTick_ = 0;

    // Frame buffers.
    AlignedBuffer workingFrame_;
    AlignedBuffer recorderFrame_;
    AlignedBuffer photometryFrame_;
    AlignedBuffer rawStore4_;

    std::atomic<int> channelIndex_{0};  // written by Init and ResetToDefaults under the lock
    std::unique_ptr<HZN_OneRat> rat_;

    /// The frame geometry and the buffers sized by it (ChannelEngineBuffers.cpp).
    void SizeFrameBuffers(int width, int height);
    std::unique_ptr<TrackOverlay> trackOverlay_;  // built with the engine, never null

    // Geometry.
    HZN_Frame frame_;
    HZN_Frame halfFrame_;
    int width_ = 0;
    int height_ = 0;
    double overlayXScale_ = 1.0;

    std::int64_t recordedFrameIndex_ = 0;

    // Noise measure.
    GreyFrame cameraGreyFrame_;                // the camera image being processed, kept grey
    std::vector<std::uint8_t> noiseGathered_;  // the samples of the window's frames
    // The samples of the last full window, until the measure is worked out.
    std::vector<std::uint8_t> noiseWindowDone_;
    bool noiseDonePending_ = false;
    // A grey frame's slot holds its sampled values, which its colours
    // (noiseSlotColours_) turn into samples when the measure is worked out.
    std::vector<bool> noiseSlotGrey_, noiseDoneGrey_;
    std::vector<GreyFrame::Colours> noiseSlotColours_, noiseDoneColours_;
    // A colour frame's slot holds its gathered samples, row by row, when the
    // reader gave them unconverted, and what converts them (null: samples).
    std::vector<FileFrameReader::GatheredToBgr> noiseSlotToBgr_, noiseDoneToBgr_;
    std::size_t noiseEntries_ = 0;
    std::size_t noiseSamples_ = 0;  // sampled pixels a frame
    int noiseWindowCount_ = 0;
    float imageNoise_ = 0.0f;

    int designWidth_ = 0;  ///< the size the arena was last scaled for (camera sources)
    int designHeight_ = 0;

    ToneTables toneTables_;

    // Clocks.
    int fileFrameCounter_ = 0;
    std::uint32_t labelFileFrameNumber_ = 0;
    double currentFrameTime_ = 0.0;

    bool shutDown_ = true;

    double recordingStartTime_ = 0.0;
    double cameraStampSeconds_ = 0.0;   // the current live frame's time stamp
    double recordingStartStamp_ = 0.0;  // and that of the basic path's start frame
    std::uint32_t recordingStartCounter_ = 0;

    // Life cycle.
    bool registered_ = false;
    bool initialised_ = false;

    // Counters.
    std::atomic<std::uint64_t> statCameraProcessed_{0};
    std::atomic<std::uint64_t> statCameraDropped_{0};
    std::atomic<std::uint64_t> statFileProcessed_{0};
    std::atomic<std::uint64_t> statDrawn_{0};
    std::atomic<std::uint64_t> statSlow_{0};
    std::atomic<std::uint64_t> statTrackingSteps_{0};
    std::atomic<std::uint64_t> statRepeatedCounters_{0};
    std::atomic<std::uint32_t> statLastCounter_{0};
    std::atomic<int> statLastFileFrame_{-1};

    // The recording concern, declared last so that its recorder goes first.
    EngineRecording recording_{*this, context_, lock_};
};

}  // namespace brennot
