/*
 * Turns the program's arguments into one CommandLine value and builds the texts for --help,
 * --version and a refusal. Parse sets its defaults first, then walks the arguments once from left
 * to right, so a later switch overwrites an earlier one; the check that combines two options waits
 * until the walk is over. Nothing is printed here and argv is left as it was: the caller acts on
 * `action`. Qt's options are checked against two lists of names but stay in the arguments for Qt
 * to take.
 */
#include "app/frame/CommandLine.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "app/frame/AboutText.h"
#include "app/frame/StartupChecks.h"
#include "engine/sources/SimulatedCameraBackend.h"
#include "recording/remote/RecordingServerChannel.h"

namespace brennot::frame {

namespace {

// Qt's own command-line options (QGuiApplication and QApplication); Qt takes
// them out of the arguments when the application object is built.
constexpr std::array<std::string_view, 12> kQtOptionsWithValue = {
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "style",           "stylesheet",         "display",       "geometry"};
// These stand alone: "-reverse" passes, while "-reverse=1" is refused as unrecognized.
constexpr std::array<std::string_view, 5> kQtFlags = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Compares whole names, so "plat" does not pass for "platform".
template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name)
{
    for (std::string_view n : names)
        if (n == name) return true;
    return false;
}

/// "--name" or "--name=VALUE".
bool OptionWithValue(const std::string& a, std::string_view name)
{
    // The size test comes before a[name.size()] is read. The '=' test keeps longer words apart: in
    // "--configure" the character after "--config" is 'u', so it does not match.
    return a == name || (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=');
}

/// The value of "--name VALUE" (the next argument, taken: empty when there
/// is none) or of "--name=VALUE".
std::string ValueOf(const std::string& a, std::string_view name, int argc, char** argv, int& i)
{
    // Relies on OptionWithValue having accepted `a`: if it is longer than the name, an '='
    // follows. "--config=/x" gives "/x" and "--config=" gives an empty string.
    if (a.size() > name.size()) return a.substr(name.size() + 1);
    if (i + 1 >= argc || !argv[i + 1]) return {};
    // Moving the caller's `i` on keeps the loop in Parse from reading the value again as an
    // argument of its own.
    return argv[++i];
}

/// "640x480, 752x480, ... or 1920x1080".
std::string OfferedSizes()
{
    std::string all;
    const auto& sizes = SimulatedCamera::kOfferedSizes;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // The last size gets " or ": with three sizes, i = 1 adds ", " and i = 2 adds " or ".
        if (i > 0) all += i + 1 == sizes.size() ? " or " : ", ";
        all += std::to_string(sizes[i].first) + "x" + std::to_string(sizes[i].second);
    }
    return all;
}

}  // namespace

CommandLine CommandLine::Parse(int argc, char** argv)
{
    CommandLine c;
    AppOptions& o = c.options;
    // The program looks for real cameras; USB3 Vision only unless asked.
    o.genicamCameras = true;
    // And for the trigger box; the simulated one stands in for the board.
    o.simulatedTriggerBox = true;
    // Must run before the recording socket is chosen, because that path is derived from
    // programName. "/usr/bin/foo" gives "foo"; without a usable argv[0] the default name stays.
    if (argc > 0 && argv[0]) {
        const std::string base = std::filesystem::path(argv[0]).stem().string();
        if (!base.empty()) o.programName = base;
    }
    // And for the recording system, on the user's own socket.
    o.recordingLinkSocket = recording::RecordingServerChannel::DefaultSocketPath(o.programName);
    // Overwrites whatever action was set, so a bad option after --help still refuses. The result
    // keeps the options read so far.
    auto refuse = [&c](std::string error) {
        c.action = Action::kRefuse;
        c.error = std::move(error);
        return c;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i] ? argv[i] : "";
        if (a == "--help" || a == "-h") {
            // Only kRun is replaced, so the first of --help and --version stays. The loop goes on,
            // because a later argument may still be refused.
            if (c.action == Action::kRun) c.action = Action::kHelp;
        } else if (a == "--version") {
            if (c.action == Action::kRun) c.action = Action::kVersion;
        } else if (a == "--simulated-camera") {
            o.simulatedCamera = true;
        } else if (a == "--no-simulated-camera") {
            o.simulatedCamera = false;
        } else if (a == "--no-genicam-cameras") {
            o.genicamCameras = false;
        } else if (a == "--no-trigger-box") {
            o.simulatedTriggerBox = false;
        } else if (a == "--remote-control") {
            o.remoteRecordingControl = true;
        } else if (a == "--gige-cameras") {
            o.gigEVisionCameras = true;
        } else if (a == "--photometry") {
            o.photometryMode = true;
        } else if (OptionWithValue(a, "--config")) {
            const std::string folder = ValueOf(a, "--config", argc, argv, i);
            if (folder.empty()) return refuse("option '--config' requires a folder");
            o.configFolder = folder;
        } else if (OptionWithValue(a, "--simulated-camera-size")) {
            const std::string size = ValueOf(a, "--simulated-camera-size", argc, argv, i);
            int width = 0, height = 0;
            char end = 0;
            // The %c catches anything after the height: "640x480" converts two fields and passes,
            // "640x480p" converts three and "640" only one, so both of these are refused.
            if (std::sscanf(size.c_str(), "%dx%d%c", &width, &height, &end) != 2 ||
                !SimulatedCamera::IsOfferedSize(width, height))
                return refuse("option '--simulated-camera-size' takes " + OfferedSizes() + ", not '" + size + "'");
            o.simulatedWidth = width;
            o.simulatedHeight = height;
        } else if (a == "--") {
            // Everything after "--" is passed over, even words that look like options. The shared
            // `i` ends the outer loop too.
            for (++i; i < argc; ++i) c.ignored.emplace_back(argv[i] ? argv[i] : "");
        } else if (a.size() > 1 && a[0] == '-' && a[1] != '-') {
            // Qt's options: "-name value", "-name=value" or a flag.
            const std::string_view word = std::string_view(a).substr(1);
            const std::size_t eq = word.find('=');
            // Without an '=' `eq` is npos, and substr then takes the whole word as the name.
            const std::string_view name = word.substr(0, eq);
            if (Contains(kQtOptionsWithValue, name)) {
                std::string value;
                if (eq != std::string_view::npos) {
                    value = std::string(word.substr(eq + 1));
                } else {
                    // Only a missing next argument is refused here; "-style=" with nothing after
                    // the '=' is let through.
                    if (i + 1 >= argc || !argv[i + 1])
                        return refuse("option '-" + std::string(name) + "' requires a value");
                    value = argv[++i];
                }
                // These two are kept for the caller. The other values are read only so that they
                // are not taken for stray arguments.
                if (name == "platform") c.qtPlatform = value;
                if (name == "display") c.qtDisplay = value;
            } else if (eq != std::string_view::npos || !Contains(kQtFlags, name)) {
                return refuse("unrecognized option '" + a + "'");
            }
        } else if (a.size() > 1 && a[0] == '-') {
            return refuse("unrecognized option '" + a + "'");
        } else {
            // A lone "-" and an empty argument also end up here.
            c.ignored.push_back(a);
        }
    }
    // The photometry rig's cameras are all run at 640 x 480.
    if (o.photometryMode && (o.simulatedWidth != 640 || o.simulatedHeight != 480))
        return refuse("the photometry installation runs its simulated camera at 640x480");
    // The size check above stands after the loop because --photometry and --simulated-camera-size
    // may come in either order.
    return c;
}

std::string UsageText(const std::string& programName)
{
    // The sizes come from OfferedSizes, as in the refusal in Parse, so both texts name the same
    // ones.
    return "Usage: " + programName +
           " [OPTION]...\n"
           "Tracks animals in the video of cameras and recorded files, and records it.\n"
           "\n"
           "  --simulated-camera      a simulated camera in source 1 (no hardware needed)\n"
           "  --no-simulated-camera   no simulated camera (the later of the two wins)\n"
           "  --simulated-camera-size WxH\n"
           "                          the simulated camera's picture, and so the frame's\n"
           "                          (640x480 unless given):\n"
           "                          " +
           OfferedSizes() +
           "\n"
           "  --no-genicam-cameras    leave GenICam cameras alone\n"
           "  --gige-cameras          look for GenICam cameras on GigE Vision too (its\n"
           "                          discovery broadcasts on every network interface)\n"
           "  --no-trigger-box        no (simulated) trigger and photometry box\n"
           "  --photometry            the photometry installation: source 1 the behaviour\n"
           "                          camera, sources 2-4 the photometry devices\n"
           "  --remote-control        record under the recording system's control\n"
           "  --config DIR            keep the configuration in DIR\n"
           "  --help                  show this text and exit\n"
           "  --version               show the version and exit\n"
           "\n"
           "Qt's own options (-platform NAME, -style NAME, -reverse, ...) go to Qt.\n";
}

std::string VersionLine() { return std::string(kProgramTitle) + " " + VersionText(ProgramVersionRecord()); }

}  // namespace brennot::frame
