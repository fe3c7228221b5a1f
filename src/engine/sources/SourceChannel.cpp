/*
 * Ties one video source together: a ChannelEngine that Init creates and a CameraDevice that exists
 * once a live or virtual camera has been opened. Opening connects the device, tells the engine its
 * model, role, sizes and rate, and only then starts the frame thread and, for a real camera, the
 * capture. Rate changes for cameras meet in SetChannelFrameRate, which keeps device, engine,
 * trigger box and the wait time-out of source 0 in step. Engine state is mostly changed under the
 * engine's own lock, while slow camera calls stay outside it because the image callback takes that
 * lock.
 */
#include "engine/sources/SourceChannel.h"

#include <algorithm>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/sources/CameraDevice.h"
#include "engine/sources/CameraModels.h"
#include "engine/sources/FrameHandOff.h"
#include "engine/sources/SourceChannels.h"

namespace brennot {

namespace {
// Caps the rate the engine is told, not the camera's own: a camera running at 120 stays at 120
// while the engine's source is given 60.
constexpr int kRecorderMaxFrameRate = 60;
}

SourceChannel::SourceChannel() = default;

// The camera goes first because its image callback locks the engine; the engine must outlive the
// last image.
SourceChannel::~SourceChannel()
{
    if (camera_) camera_->Release();
    camera_.reset();
    if (engine_) engine_->Shutdown();
    engine_.reset();
}

bool SourceChannel::Init(SourceChannels& owner, int frameWidth, int frameHeight, int index, int displayReduction)
{
    owner_ = &owner;
    index_ = index;
    frameWidth_ = frameWidth;
    frameHeight_ = frameHeight;
    // At least 1, since the view size is divided by it here and in UpdateViewSize. The division
    // drops remainders: a width of 641 reduced by 2 gives a view of 320.
    displayReduction_ = std::max(1, displayReduction);
    startDeferred_ = true;
    viewWidth_ = frameWidth_ / displayReduction_;
    viewHeight_ = frameHeight_ / displayReduction_;
    engine_ = std::make_unique<ChannelEngine>(owner.Context());
    if (!engine_->Init(index, frameWidth, frameHeight)) {
        // Dropping the engine makes the other methods see an uninitialised source, as they test
        // engine_ before using it.
        engine_.reset();
        return false;
    }
    return true;
}

void SourceChannel::SetSourceKind(int kind)
{
    inputKind_ = kind;
    if (engine_) engine_->Source().SetSourceKind(kind);
}

void SourceChannel::SetSourceRole(int role)
{
    if (!engine_) return;
    std::lock_guard<ChannelEngine> guard(*engine_);
    engine_->Source().SetSourceRole(role);
}

// Without an engine the role is plain, so the behaviour and photometry tests below both answer
// false.
int SourceChannel::GetSourceRole() const { return engine_ ? engine_->Source().GetSourceRole() : kRolePlain; }
bool SourceChannel::IsBehaviorSource() const { return GetSourceRole() == kRoleBehavior; }
bool SourceChannel::IsPhotometrySource() const { return GetSourceRole() == kRolePhotometry; }

// Takes the size from the engine, not from frameWidth_ and frameHeight_. It doesn't test engine_,
// so callers must have done so.
void SourceChannel::UpdateViewSize()
{
    viewWidth_ = engine_->GetFrameWidth() / displayReduction_;
    viewHeight_ = engine_->GetFrameHeight() / displayReduction_;
}

void SourceChannel::ApplyCameraSettings(const CameraList& list)
{
    if (!cameraSettings_) return;
    // The settings' rate goes through the source, which also tells the
    // engine and the capture time-out; set straight on the camera it would
    // look unchanged there.
    const int rate = camera_->GetFrameRate();
    camera_->ApplySettings(*cameraSettings_, list);
    // Puts the old rate back so that the next call sees a difference. With the camera at 30 and a
    // record of 60, SetChannelFrameRate compares 60 with 30 and programs the change; had the
    // device already said 60, the engine and time-out would be passed over.
    camera_->SetFrameRate(rate);
    ApplyFrameRate(cameraSettings_->frameRate);
}

// Needs both camera_ and engine_. It reads the device's present rate and sizes, so it has to
// follow whatever step changes them.
void SourceChannel::PrepareEngineForCamera()
{
    std::lock_guard<ChannelEngine> guard(*engine_);
    UpdateViewSize();
    engine_->Source().SetFrameRate(std::min(camera_->GetFrameRate(), kRecorderMaxFrameRate));
    engine_->Source().SetCameraFrameSize(camera_->GetImageWidth(), camera_->GetImageHeight());
    engine_->Source().SetCameraRawSize(camera_->GetRawWidth(), camera_->GetRawHeight());
    engine_->Source().SetFirstFramePending();
    engine_->ClearNoiseMeasure();
    engine_->Source().SetElapsedTime(0.0);
    engine_->Source().SetViewReset();
}

bool SourceChannel::OpenCamera(CameraBackend& bus, const CameraList& list, FrameHandOff& handOff)
{
    if (!engine_) return false;
    if (camera_) {
        // Re-open: the engine adapts itself to the camera on the next frame.
        if (!camera_->HasConnection()) return false;
        PrepareEngineForCamera();
        PaceTriggerBox(camera_->GetFrameRate());
        if (!camera_->IsCapturing()) camera_->StartCapture(handOff.ImageCallbackFor(index_));
        return true;
    }
    camera_ = std::make_unique<CameraDevice>();
    camera_->SetIndex(index_);
    camera_->SetFrameSize(frameWidth_, frameHeight_);
    camera_->SetCameraCount(list.GetCameraCount());
    {
        std::lock_guard<ChannelEngine> guard(*engine_);
        engine_->Source().SetProcessingMode(ProcessingMode::kStandard);
        // Behaviour is the starting role; it becomes photometry below only once the connected
        // model proves to be a Grasshopper3.
        engine_->Source().SetSourceRole(kRoleBehavior);
    }
    camera_->SetProcessingMode(ProcessingMode::kStandard);
    if (!camera_->Connect(bus, list, handOff.Record(index_))) return false;
    name_ = camera_->GetModelName();

    // The first matching test wins, and a connected camera that matches none keeps kCameraNone.
    int kind = kCameraNone;
    if (camera_->IsFireflyMvColor())
        kind = kCameraFireflyMvColor;
    else if (camera_->IsFireflyMvMono())
        kind = kCameraFireflyMvMono;
    else if (camera_->IsGrasshopper3())
        kind = kCameraGrasshopper3;
    else if (camera_->IsGenICam())
        kind = kCameraGenICam;
    {
        std::lock_guard<ChannelEngine> guard(*engine_);
        engine_->Source().SetCameraModel(kind);
        if (kind == kCameraGrasshopper3) {
            engine_->Source().SetSourceRole(kRolePhotometry);
            engine_->Recording().SetHighBitRate();
        }
    }
    camera_->ConfigureTrigger();
    // Sources 0 to 2 start from the default rate; a higher index keeps the rate its device already
    // has.
    if (index_ <= 2) camera_->SetFrameRate(CameraDevice::kDefaultFrameRate);
    camera_->ApplyDefaults(list);
    camera_->ConfigureImageMode();
    if (camera_->IsGenICam()) {
        // A colour GenICam camera takes the conversion of its format: packed
        // 4:2:2, a colour pattern of the frame size (or twice it), or one
        // of another size resized to the frame.
        const int rawW = camera_->GetRawWidth(), rawH = camera_->GetRawHeight();
        const int w = camera_->GetImageWidth(), h = camera_->GetImageHeight();
        // Both dimensions must fit. For a 640 x 480 image, raw sizes of 640 x 480 and 1280 x 960
        // count as frame-sized, while 1280 x 1024 does not and selects
        // kCameraColourPatternFullSize.
        const bool frameSized = (rawW == w && rawH == h) || (rawW == 2 * w && rawH == 2 * h);
        // Replaces the general GenICam kind set earlier. Packed colour is tested first, so it wins
        // over a reported pattern; a grey camera keeps this value.
        int code = kCameraGenICam;
        if (camera_->IsPackedColour())
            code = kCameraPackedColour;
        else if (camera_->GetRawPattern() != BayerPattern::kNone)
            code = frameSized ? kCameraColourPattern : kCameraColourPatternFullSize;
        std::lock_guard<ChannelEngine> guard(*engine_);
        engine_->Source().SetCameraModel(code);
        engine_->Source().SetCameraRawPattern(static_cast<int>(camera_->GetRawPattern()));
    }
    // The engine guards above have ended by now, as they must: this path takes the lock itself and
    // then calls the camera without it.
    ApplyCameraSettings(list);

    PrepareEngineForCamera();
    // The camera starts at the rate it was given: so do the box's pulses.
    PaceTriggerBox(camera_->GetFrameRate());
    // The frame thread is started before capture, so it is there when the first image arrives; if
    // it can't start, no capture begins.
    if (!handOff.StartCameraFrameThread(index_)) return false;
    camera_->StartCapture(handOff.ImageCallbackFor(index_));
    return true;
}

bool SourceChannel::OpenVirtualCamera(const CameraList& list, FrameHandOff& handOff)
{
    if (!engine_) return false;
    if (camera_) {
        // Only a device that is already virtual can be opened again here; a real camera in this
        // source makes the call fail.
        if (!camera_->IsVirtualGrasshopper3()) return false;
        PrepareEngineForCamera();
        return true;
    }
    camera_ = std::make_unique<CameraDevice>();
    camera_->SetIndex(index_);
    camera_->SetProcessingMode(ProcessingMode::kStandard);
    {
        std::lock_guard<ChannelEngine> guard(*engine_);
        engine_->Source().SetProcessingMode(ProcessingMode::kStandard);
        engine_->Source().SetSourceRole(kRoleBehavior);
    }
    if (!camera_->ConnectVirtual(list, handOff.Record(index_))) {
        engine_->Source().SetCameraModel(kCameraNone);
        return false;
    }
    name_ = std::string(kVirtualGrasshopper3);
    {
        std::lock_guard<ChannelEngine> guard(*engine_);
        engine_->Source().SetCameraModel(kCameraVirtualGrasshopper3);
        engine_->Source().SetSourceRole(kRolePhotometry);
        engine_->Recording().SetHighBitRate();
    }
    camera_->SetFrameRate(CameraDevice::kDefaultFrameRate);
    // Must precede the settings, because SetChannelFrameRate holds a changed rate to this limit: a
    // record asking for 90 ends at 60.
    camera_->SetMaxFrameRate(60);
    ApplyCameraSettings(list);
    PrepareEngineForCamera();
    // Its frames come from camera 1; it captures nothing itself.
    return handOff.StartCameraFrameThread(index_);
}

bool SourceChannel::OpenFileSource()
{
    if (!engine_) return false;
    std::lock_guard<ChannelEngine> guard(*engine_);
    engine_->Source().SetProcessingMode(ProcessingMode::kStandard);
    if (engine_->Files().GetVideoFileName().empty()) return false;
    // The reader factory refuses a path that names no readable file.
    return engine_->Files().OpenVideoFile();
}

// The engine lock is taken in separate blocks because SetChannelFrameRate, called between them,
// takes it itself and programs the camera after letting it go.
void SourceChannel::Reset(FrameHandOff* handOff)
{
    if (!engine_) return;
    {
        std::lock_guard<ChannelEngine> guard(*engine_);
        engine_->Source().SetCoordsSendMode(1);
        engine_->Source().SetRecordDvtFile(false);
        engine_->Source().SetRecordAviFile(true);
        engine_->Recording().SetRecordTrackingCoords(false);
        engine_->Recording().SetCoordsFileType(0);
        engine_->Source().SetSpeedAveragingInterval(0.0);
        engine_->Photometry().ResetPhotometryFilters();
    }
    if (camera_) {
        camera_->ApplyDefaults(CameraList{});
        // The virtual camera has no connection of its own but a rate.
        if (camera_->HasConnection() || camera_->IsVirtualGrasshopper3()) SetChannelFrameRate(30, true);
    }
    switch (GetInputKind()) {
    case kInputNone:
        if (handOff) handOff->Barrier().Leave(index_);
        break;
    case kInputFile: {
        std::lock_guard<ChannelEngine> guard(*engine_);
        engine_->Files().SetFilePosition(0);
        engine_->Files().SetLastFileFrame(-1);
        break;
    }
    case kInputCamera: {
        engine_->Files().CloseVideoFile();
        break;
    }
    default: break;
    }
    {
        std::lock_guard<ChannelEngine> guard(*engine_);
        // Read after the camera's rate was reset above, so the recording follows the new rate and
        // not the earlier one.
        engine_->Recording().SetRecordingRate(engine_->Source().GetFrameRate());
        engine_->Recording().DropPreparedRecording();
        engine_->Recording().ResetCompressionDefaults();
        // Comes after the compression defaults so that a photometry source ends with its high bit
        // rate.
        if (engine_->Source().GetSourceRole() == kRolePhotometry) engine_->Recording().SetHighBitRate();
        engine_->Display().SetShowTimecode(false);
        engine_->Display().SetTimecodeLocation(0);
        engine_->Display().SetTimecodeFormat(0);
        engine_->Display().SetTimecodeColor(0, 255, 0);
        engine_->Display().SetShowFileName(false);
        engine_->Display().SetFileNameLocation(0);
        engine_->Display().SetFileNameColor(0, 255, 0);
        engine_->Display().ResetDisplayDefaults();
        engine_->Tracking().ResetTrackingDefaults();
    }
    // TODO(events): the selected event index := -1.
}

bool SourceChannel::Resize(int frameWidth, int frameHeight, int viewWidth, int viewHeight, bool scaleDesign)
{
    // A refused size leaves the stored sizes as they were. Without an engine the sizes are just
    // stored.
    if (engine_ && !engine_->ChangeFrameSize(frameWidth, frameHeight, scaleDesign)) return false;
    frameWidth_ = frameWidth;
    frameHeight_ = frameHeight;
    viewWidth_ = viewWidth;
    viewHeight_ = viewHeight;
    return true;
}

void SourceChannel::ApplyArenaToTracker()
{
    if (!engine_) return;
    engine_->Tracking().ApplyArenaToTracker();
}

void SourceChannel::SetWindows(platform::MessagePoster* mainWindow, ViewCompositor* viewWindow)
{
    mainWindow_ = mainWindow;
    viewWindow_ = viewWindow;
    if (engine_) engine_->Source().SetViewWindow(viewWindow);
}

void SourceChannel::ClearWindows()
{
    mainWindow_ = nullptr;
    viewWindow_ = nullptr;
    if (engine_) engine_->Source().SetViewWindow(nullptr);
}

void SourceChannel::ApplyFrameRate(int fps)
{
    if (!engine_) return;
    if (GetInputKind() == kInputFile) {
        engine_->Source().SetFrameRate(fps);
        return;
    }
    if (!camera_) return;
    SetChannelFrameRate(fps, false);
    // The first call sets the rate without the shutter limit. If the camera took it, say 60, this
    // second call finds the rate unchanged, so it programs no new rate and applies the limit.
    if (fps > 30 && camera_->IsFireflyMv()) SetChannelFrameRate(fps, true);
}

void SourceChannel::ApplyFrameRateSetting(int fps)
{
    if (!engine_) return;
    // A highest rate of 0 or less sets no bound here. Otherwise 120 on a camera limited to 60
    // becomes 60 for the engine, the camera and the recording alike.
    if (GetInputKind() == kInputCamera && camera_ && camera_->GetMaxFrameRate() > 0)
        fps = std::min(fps, camera_->GetMaxFrameRate());
    {
        std::lock_guard<ChannelEngine> guard(*engine_);
        engine_->Source().SetFrameRate(fps);
    }
    ApplyFrameRate(fps);
    // The recording rate is held to the capture rate the camera was given.
    std::lock_guard<ChannelEngine> guard(*engine_);
    engine_->Recording().SetRecordingRate(fps);
}

bool SourceChannel::PacesTriggerBox() const
{
    const int first = owner_ ? owner_->FirstCameraSourceIndex() : -1;
    // A negative index falls back to source 0. If the first camera source is 2, only source 2
    // paces the box.
    return index_ == std::max(first, 0);
}

void SourceChannel::PaceTriggerBox(int fps)
{
    if (!owner_ || fps <= 0 || !PacesTriggerBox()) return;
    // Taken without the engine lock (which, when held, comes first).
    TriggerBoxInterface& box = owner_->Context().TriggerBox();
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    if (box.IsOpen() && box.PacesCamerasAtOneRate()) box.SetFrameRate(fps);
}

void SourceChannel::SetChannelFrameRate(int fps, bool applyShutterLimit)
{
    if (!camera_ || !engine_) return;
    bool changed = false;
    {
        std::lock_guard<ChannelEngine> guard(*engine_);
        // Leaves everything as it is, including the box's pulses and the shutter limit.
        if (engine_->Recording().IsRecorderWriting()) return;  // the rate cannot change while recording
        fps = std::max(fps, 1);
        // Compared before the upper cap: asking 90 of a camera already at its highest rate of 60
        // counts as a change, and 60 is programmed again. A request of 0 has become 1 by now.
        changed = fps != camera_->GetFrameRate();
        if (changed) {
            fps = std::min(fps, camera_->GetMaxFrameRate());
            camera_->SetFrameRate(fps);
            engine_->Source().SetFirstFramePending();
            engine_->Source().SetFrameRate(std::min(fps, kRecorderMaxFrameRate));
            engine_->Source().SetElapsedTime(0.0);
            // Source 0 paces the box: its events' lines are stopped and
            // programmed again; the others' are reset with their levels lowered.
            engine_->Events().ResetEvents(index_ == 0);
        }
    }
    // In every case, also when the rate stays; the camera is not called
    // under the engine lock, which its image callback takes.
    if (changed) camera_->WriteFrameRate();
    // A camera that runs free took the rate above; one the box triggers
    // takes a frame a pulse, at the rate the box is given here.
    PaceTriggerBox(camera_->GetFrameRate());
    camera_->ApplyShutterLimit(applyShutterLimit);
    // By now fps is the capped rate, so the time-out matches what the camera was given and not
    // what was asked.
    if (changed && index_ == 0 && owner_) owner_->SetCameraWaitTimeoutForRate(fps);
}

void SourceChannel::StartCameraCapture(FrameHandOff& handOff)
{
    if (camera_ && !camera_->IsCapturing()) camera_->StartCapture(handOff.ImageCallbackFor(index_));
}

void SourceChannel::StopCameraCapture()
{
    if (camera_) camera_->StopCapture();
}

void SourceChannel::SetRecordingStrobe(bool on)
{
    // A virtual camera has no connection of its own, so it never gets a strobe; neither does a
    // photometry source.
    if (!camera_ || !camera_->HasConnection() || !IsBehaviorSource()) return;
    camera_->SwitchStrobeAroundCapture(kRecordingStrobePin, on);
}

bool SourceChannel::HasConnectedCamera() const { return camera_ && camera_->HasConnection(); }
bool SourceChannel::IsVirtualCamera() const { return camera_ && camera_->IsVirtualGrasshopper3(); }
bool SourceChannel::IsFireflyMvColor() const { return camera_ && camera_->IsFireflyMvColor(); }
bool SourceChannel::IsFireflyMvMono() const { return camera_ && camera_->IsFireflyMvMono(); }
int SourceChannel::GetCameraSerialNumber() const { return camera_ ? camera_->GetSerialNumber() : 0; }

int SourceChannel::GetSyncPulseInterval() const { return engine_ ? engine_->Display().GetSyncPulseInterval() : 0; }

void SourceChannel::SetSyncPulseEveryNthFrame(int n)
{
    if (!engine_) return;
    engine_->Display().SetSyncPulseEveryNthFrame(n);
}

}  // namespace brennot
