#include "app/frame/AppContext.h"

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
        triggerBox.LoadLibrary(&boardLibrary);
    }
    engine.SetTriggerBox(&triggerBox);
    // A played file is tracked and recorded at its own frame rate, in every
    // processing mode.
    engine.fileRateSetsEngineRate = true;
}

CameraBackend& AppContext::CameraBus()
{
    if (genicamCameras) return *genicamCameras;
    return simulatedCameras;
}

void AppContext::ShutDownSources()
{
    if (sourcesDown_) return;
    sourcesDown_ = true;
    // The render thread lets go of the compositor before anything is deleted.
    engine.SetRenderWindow(nullptr);
    handOff.Shutdown();
    channels.DestroyAll();
    engine.StopThreads();
}

AppContext::~AppContext()
{
    ShutDownSources();
    engine.SetTriggerBox(nullptr);
    engine.SetMainWindow(nullptr);
}

}  // namespace brennot::frame
