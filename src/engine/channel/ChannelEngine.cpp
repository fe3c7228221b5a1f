#include "engine/channel/ChannelEngine.h"
#include "engine/tracking/TrackOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "engine/channel/display/FrameOverlay.h"
#include "engine/channel/events/GlobalEventOps.h"
#include "engine/channel/SettingsMemoryFile.h"
#include "engine/frames/FileFrameReader.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/ParallelImageOps.h"
#include "platform/PerfCounter.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace brennot {

void SizeFrame(HZN_Frame& frame, int width, int height)
{
    frame.width = width;
    frame.height = height;
    frame.ComputeFrameSizes();
}

ChannelEngine::ChannelEngine(EngineContext& context)
    : context_(context), trackOverlay_(std::make_unique<TrackOverlay>())
{
    shutDown_ = true;
    if (channelIndex_ == context_.firstEnabledCameraSourceIndex.load()) context_.programClock = 0;
    context_.programClockFlag = false;
    context_.programClockFlagPair = 0;
}

ChannelEngine::~ChannelEngine() { Shutdown(); }

bool ChannelEngine::Init(int channelIndex, int width, int height)
{
    if (!InitLocked(channelIndex, width, height)) return false;
    // Registered outside the engine lock (see EngineContext).
    context_.RegisterEngine(channelIndex_, this);
    registered_ = true;
    return true;
}

bool ChannelEngine::InitLocked(int channelIndex, int width, int height)
{
    std::lock_guard<ChannelEngine> guard(*this);

    // The lock is a member and always exists, so there is no failure to
    // report for it here.
    shutDown_ = false;
    files_.ResetForInit();
    files_.ReleaseDecodeBuffer();

    context_.playbackSpeed = 0;

    source_.SetCameraModel(kCameraNone);
    source_.SetProcessingMode(ProcessingMode::kNotConfigured);

    ResetToDefaults(channelIndex, width, height);

    // Program threads: started by the first engine, reused by the others. A
    // thread that cannot be started leaves this engine unusable.
    if (!context_.EnsureResultReadyThread() || !context_.EnsureRenderThread()) {
        shutDown_ = true;
        initialised_ = true;  // so that Shutdown releases the buffers
        return false;
    }

    if (channelIndex_ == 0) {
        context_.perfFrequency = platform::perfFrequency();
        const int threads = std::max(1, context_.imageKernelThreadCount.load());
#ifdef _OPENMP
        omp_set_num_threads(threads);
#endif
        ParallelImageOps::SetThreadCount(threads);
        context_.recording.stopLatch = true;
        context_.recording.startLatch = false;
    }

    recording_.CreateRecorder();

    source_.SetFrameRate(30);

    outputs_.ResultRing().SetChannelIndex(channelIndex_);

    initialised_ = true;
    return true;
}

void ChannelEngine::ResetToDefaults(int channelIndex, int width, int height)
{
    std::lock_guard<ChannelEngine> guard(*this);

    stopTimeNoticePosted_ = false;
    recordingFlag_ = false;
    events_.Evaluation().SetSkipEventEvaluation(false);
    display_.ParamsAccess()->ResetNthFrameTag();
    display_.ParamsAccess()->ResetLabelColors();
    display_.ResetFrameState();
    RestartNoiseWindow();
    imageNoise_ = 0.0f;
    recordingAllowed_.Reset();

    toneTables_.Build();
    (void)SquareRootTable::Instance();

    source_.SetCoordsSendMode(1);

    std::srand(static_cast<unsigned>(std::time(nullptr)));
    events_.ResetEventStates();

    files_.ResetModes();

    CreateFrameModel(channelIndex, width, height);
    source_.SetSourceRole(kRolePlain);
}

void ChannelEngine::CreateFrameModel(int channelIndex, int width, int height)
{
    std::lock_guard<ChannelEngine> guard(*this);

    width = std::max(width, 2);
    height = std::max(height, 2);
    SizeFrame(frame_, width, height);
    SizeFrame(halfFrame_, width / 2, height / 2);
    width_ = width;
    height_ = height;
    overlayXScale_ = 1023.0 / static_cast<double>(width_ - 1);

    source_.SetFirstFramePending();
    recordingFlag_ = false;
    events_.Evaluation().SetSkipEventEvaluation(false);
    source_.SetTrackingType(TrackingType::kNone);

    channelIndex_ = channelIndex;
    rat_ = std::make_unique<HZN_OneRat>();
    arena_.Release();
    rat_->arena = nullptr;
    tracking_.CreateTrackingModel();

    source_.SetSpeedAveragingInterval(0.0);

    display_.ParamsAccess()->ResetNthFrameTag();

    source_.SetSourceRole(kRoleBehavior);

    SetupFrameBuffers(true);
}

void ChannelEngine::Shutdown()
{
    // The table builder gives up at once (it never waits for the engine
    // lock).
    tracking_.MarkerTables().StopColorTableBuilder();
    // Leave the registry first, and close the program's design before
    // taking this engine's lock: the registry comes before an engine lock,
    // never the other way round.
    if (registered_) {
        context_.UnregisterEngine(channelIndex_, this);
        registered_ = false;
    }
    bool closesDesign = false;
    {
        std::lock_guard<ChannelEngine> guard(*this);
        closesDesign = initialised_ && channelIndex_ == 0;
    }
    if (closesDesign) {
        // Channel 0 closes the program's design: every output off, the
        // global combinations gone. Both go through the registry to the
        // other engines (this one has left it).
        ResetAllOutputs(context_);
        RemoveAllGlobalComboEvents(context_);
    }
    std::lock_guard<ChannelEngine> guard(*this);
    if (!initialised_) return;
    initialised_ = false;
    shutDown_ = true;
    outputs_.UpdateFramePacketItems();
    events_.ReleaseLists();
    rat_.reset();
    arena_.Release();
    display_.SizeFreezeCopy(0);
    files_.ReleaseDecodeBuffer();
    recording_.DestroyRecorder();
    {
        TriggerBoxInterface& box = context_.TriggerBox();
        std::lock_guard<platform::RecursiveLock> boxGuard(box.Lock());
        if (box.IsOpen()) box.StopAllDigitalOutputs();
    }
    workingFrame_.Free();
    rawStore4_.Free();
    recorderFrame_.Free();
    photometryFrame_.Free();
    noiseGathered_.clear();
    noiseGathered_.shrink_to_fit();
    noiseSamples_ = 0;
    files_.CloseVideoFile();
    files_.SetVideoFileName(std::string());
    // The lock is the first member and goes last, with the engine itself.
}

}  // namespace brennot
