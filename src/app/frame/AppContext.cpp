#include "app/frame/AppContext.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "zorvui/AppPaths.h"

namespace brennot::frame {

namespace {
std::unique_ptr<AravisCameraBackend> MakeGenICamBus(const AppOptions& o)
{
    if (!o.genicamCameras || o.simulatedCamera) return nullptr;
    AravisDiscoverySettings s;
    s.usb3Vision = true;
    s.gigEVision = o.gigEVisionCameras;
    s.fakeCamera = false;
    return std::make_unique<AravisCameraBackend>(s);
}

std::filesystem::path ChooseConfigFolder(const AppOptions& o)
{
    if (!o.configFolder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(o.configFolder, ec);
        return o.configFolder;
    }
    return zorvui::GetConfigFolder(o.programName);
}
}  // namespace

DisplayRecords::DisplayRecords()
{
    InstallVisualizRecords(&visualiz);
    SquareRootTable::Install(&squareRoots);
}

DisplayRecords::~DisplayRecords()
{
    // Only this set's own installation is undone (a later context may have
    // installed its own).
    if (&CurrentVisualizRecords() == &visualiz) InstallVisualizRecords(nullptr);
    if (&SquareRootTable::Instance() == &squareRoots) SquareRootTable::Install(nullptr);
}

AppContext::AppContext(AppOptions opts)
    : options(std::move(opts)),
      log(*zorvui::ZorvLog::Instance()),
      configFolder(ChooseConfigFolder(options)),
      display(std::make_unique<DisplayRecords>()),
      genicamCameras(MakeGenICamBus(options)),
      channels(engine),
      handOff(channels),
      sourceAccess(recording::MakeEngineSourceAccess(channels)),
      control(*sourceAccess)
{
    engine.SetMainWindow(&messages);
    triggerBox.SetLog(&log);
    if (options.simulatedTriggerBox) {
        simulatedBoard = std::make_shared<recording::SimulatedFpgaBoard>();
        recording::AddSimulatedBoxPages(*simulatedBoard);
        boardLibrary.AddBoard(recording::kSimulatedBoardSerial, simulatedBoard);
    }
    // The board library is there with or without a board on it; the box
    // opens when one is (the start-up check opens it again).
    triggerBox.LoadLibrary(&boardLibrary);
    if (triggerBox.OpenBox()) {
        std::lock_guard<platform::RecursiveLock> guard(triggerBox.Lock());
        triggerBox.ReadFirmwareId();
    }
    engine.SetTriggerBox(&triggerBox);
    engine.SetEventWordSender(&eventWords);
    realTime.Start();
    if (!options.recordingLinkSocket.empty()) {
        // The recording system's commands reach the engines of the cameras
        // as their input signals would: each engine acts on them at its next
        // frame while armed, and the first camera in use reports them
        // otherwise.
        recordingLink.SetCommandHandler([this](recording::RemoteCommand c) {
            for (int i = 0; i < kMaxSources; ++i) {
                engine.WithEngine(i, [&](ChannelEngine* e) {
                    if (e == nullptr || e->Source().GetSourceKind() != kInputCamera) return;
                    e->Recording().RequestRemoteRecording(c == recording::RemoteCommand::kStart,
                                                          c == recording::RemoteCommand::kStop,
                                                          c == recording::RemoteCommand::kPause);
                    // The basic mode's frame takes the requests from its
                    // recorder: they are handed to it (and the main window
                    // told) now, or a pause would never reach it.
                    std::lock_guard<ChannelEngine> guard(*e);
                    if (e->Source().GetProcessingMode() == ProcessingMode::kBasic)
                        e->Recording().ForwardRemoteRequests();
                });
            }
        });
        if (recordingLink.Open(options.recordingLinkSocket, &recordingLinkError)) eventWords.SetClient(&recordingLink);
    }
    // The result-ready thread asks for the event statistics only when the
    // current source has a frame's results it has not yet reported.
    engine.SetResultReadyHandler([this] {
        const int current = engine.CurrentSource();
        if (current < 0 || current >= kMaxSources) return;
        bool pending = false;
        engine.WithEngine(current,
                          [&](ChannelEngine* e) { pending = e != nullptr && e->Outputs().TakeResultPending(); });
        if (pending) messages.Post(engine_message::kResultsReady, 0, 0);
    });
    // A played file is tracked and recorded at its own frame rate, in every
    // processing mode.
    engine.fileRateSetsEngineRate = true;
}

CameraBackend& AppContext::CameraBus()
{
    if (genicamCameras) return *genicamCameras;
    return simulatedCameras;
}

void AppContext::PaceSimulatedCameras(int count)
{
    if (!simulatedBoard || boardClock.Running()) return;
    const int cameras = std::min(simulatedCameras.CameraCount().value_or(0), std::min(count, 4));
    for (int s = 0; s < cameras; ++s) {
        SimulatedCamera* camera = &simulatedCameras.Camera(s);
        simulatedBoard->ConnectPulseChannel(recording::HZN_TrigBox::RecordChannel(s),
                                            [camera](int pulses) { camera->ReleaseFrames(pulses); });
    }
    // The board's time is the real time: each tick moves it on by what has
    // passed since the last.
    auto last = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    boardClock.Start(std::chrono::milliseconds(2), [board = simulatedBoard, last] {
        const auto now = std::chrono::steady_clock::now();
        const auto passed = std::chrono::duration_cast<std::chrono::microseconds>(now - *last).count();
        *last = now;
        if (passed > 0) board->AdvanceTime(static_cast<std::uint64_t>(passed));
    });
}

void AppContext::ShutDownSources()
{
    if (sourcesDown_) return;
    sourcesDown_ = true;
    boardClock.StopAndWait();
    // The real-time output stops reading the engines' result rings.
    realTime.Stop();
    realTime.Close();
    // The render thread lets go of the compositor before anything is deleted.
    engine.SetRenderWindow(nullptr);
    handOff.Shutdown();
    channels.DestroyAll();
    engine.StopThreads();
    // No engine sends any more: the recording system's client closes.
    eventWords.SetClient(nullptr);
    recordingLink.Close();
    recordingLink.Stop();
}

AppContext::~AppContext()
{
    ShutDownSources();
    engine.SetTriggerBox(nullptr);
    engine.SetEventWordSender(nullptr);
    engine.SetMainWindow(nullptr);
}

}  // namespace brennot::frame
