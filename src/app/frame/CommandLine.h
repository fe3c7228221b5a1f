#pragma once
// The program's command line: its own options, Qt's options passed on to
// Qt, --help and --version, and the refusal of an option it does not know.

#include <string>
#include <vector>

#include "app/frame/AppContext.h"

namespace brennot::frame {

struct CommandLine {
    enum class Action {
        kRun,      ///< start the program with `options`
        kHelp,     ///< print UsageText() and exit 0
        kVersion,  ///< print VersionLine() and exit 0
        kRefuse,   ///< print `error` and UsageText() and exit 2
    };
    Action action = Action::kRun;
    AppOptions options;
    /// The platform Qt is told to use by "-platform NAME" and the X11
    /// display by "-display NAME" (empty: none).
    std::string qtPlatform;
    std::string qtDisplay;
    /// Refuse: what was wrong, for example "unrecognized option '--foo'".
    std::string error;
    /// Arguments that are no option: the program opens nothing from its
    /// command line, so they are only said and passed over.
    std::vector<std::string> ignored;

    /// Parses the arguments: --simulated-camera, --no-simulated-camera (the
    /// later one wins), --simulated-camera-size WxH, --no-genicam-cameras,
    /// --gige-cameras, --config DIR (an option's value also after '='),
    /// --help, --version, and Qt's own options (-platform
    /// NAME, -style NAME, -reverse, ...), which stay for Qt. The first of
    /// --help and --version wins over everything after it, an unknown
    /// option over everything.
    static CommandLine Parse(int argc, char** argv);
};

/// The options, one a line, for --help and for a refused command line.
std::string UsageText(const std::string& programName);
/// "Brennot 0.1.0".
std::string VersionLine();

}  // namespace brennot::frame
