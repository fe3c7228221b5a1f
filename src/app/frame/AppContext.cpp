#include "app/frame/AppContext.h"

#include <cstring>

#include "zorvui/AppPaths.h"

namespace brennot::frame {

AppOptions AppOptions::FromArguments(int argc, char** argv, std::string* unknown)
{
    AppOptions o;
    if (argc > 0 && argv[0]) {
        const std::string base = std::filesystem::path(argv[0]).stem().string();
        if (!base.empty()) o.programName = base;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--simulated-camera") {
            o.simulatedCamera = true;
        } else if (a == "--no-simulated-camera") {
            o.simulatedCamera = false;
        } else if (a == "--config" && i + 1 < argc) {
            o.configFolder = argv[++i];
        } else if (unknown) {
            if (!unknown->empty()) *unknown += ' ';
            *unknown += a;
        }
    }
    return o;
}

namespace {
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
      channels(engine),
      handOff(channels),
      sourceAccess(recording::MakeEngineSourceAccess(channels)),
      control(*sourceAccess)
{
    engine.SetMainWindow(&messages);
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
    engine.SetMainWindow(nullptr);
}

}  // namespace brennot::frame
