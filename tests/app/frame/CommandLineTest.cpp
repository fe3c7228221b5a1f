// The program's command line: what runs, what only prints, what is refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame/CommandLine.h"

namespace brennot::frame {
namespace {

// Takes the arguments by value so it can put the program path in front and own the strings that
// argv points into while the parser runs.
CommandLine Parse(std::vector<std::string> args)
{
    // The insert must come before the pointers are taken, since it moves the strings.
    args.insert(args.begin(), "/opt/brennot/bin/brennot");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return CommandLine::Parse(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, HelpAndVersionPrintAndUnknownOptionsAreRefused)
{
    using A = CommandLine::Action;
    struct Case {
        std::vector<std::string> args;
        A action;
        const char* error;
    };
    // The rows also fix which option wins. Of help and version the first given decides, so
    // "--version --help" prints the version. An unknown option is refused even after "--help". An
    // option that needs a value is refused both without one and with an empty one, as "--config"
    // and "--config=" show. The picture size must match a listed size in full, so a trailing "x"
    // is refused.
    const Case cases[] = {
        {{}, A::kRun, ""},
        {{"--help"}, A::kHelp, ""},
        {{"-h", "--simulated-camera"}, A::kHelp, ""},
        {{"--version", "--help"}, A::kVersion, ""},
        {{"--frobnicate"}, A::kRefuse, "unrecognized option '--frobnicate'"},
        {{"--help", "--frobnicate"}, A::kRefuse, "unrecognized option '--frobnicate'"},
        {{"-x"}, A::kRefuse, "unrecognized option '-x'"},
        {{"--simulated-camera=yes"}, A::kRefuse, "unrecognized option '--simulated-camera=yes'"},
        {{"--config"}, A::kRefuse, "option '--config' requires a folder"},
        {{"--config="}, A::kRefuse, "option '--config' requires a folder"},
        {{"-style"}, A::kRefuse, "option '-style' requires a value"},
        {{"--simulated-camera-size", "1280x1024"}, A::kRun, ""},
        {{"--simulated-camera-size=800x600"},
         A::kRefuse,
         "option '--simulated-camera-size' takes 640x480, 752x480, 1280x1024 or 1920x1080, not '800x600'"},
        {{"--simulated-camera-size=1280x1024x"},
         A::kRefuse,
         "option '--simulated-camera-size' takes 640x480, 752x480, 1280x1024 or 1920x1080, not '1280x1024x'"},
        {{"--simulated-camera-size"},
         A::kRefuse,
         "option '--simulated-camera-size' takes 640x480, 752x480, 1280x1024 or 1920x1080, not ''"},
        {{"--simulated-camera-size=1920x1080", "--photometry"},
         A::kRefuse,
         "the photometry installation runs its simulated camera at 640x480"},
        {{"--simulated-camera-sizes=640x480"}, A::kRefuse, "unrecognized option '--simulated-camera-sizes=640x480'"},
        // Qt's own options stay for Qt.
        {{"-platform", "offscreen", "-style=fusion", "-reverse"}, A::kRun, ""},
    };
    for (const Case& c : cases) {
        const CommandLine line = Parse(c.args);
        SCOPED_TRACE(c.args.empty() ? std::string("no arguments") : c.args.front());
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.error, c.error);
    }
    // Qt's options stay for Qt, but the platform and display are also noted here, from both the
    // two-word and the "=" form.
    EXPECT_EQ(Parse({"-platform", "offscreen"}).qtPlatform, "offscreen");
    EXPECT_EQ(Parse({"-platform=minimal"}).qtPlatform, "minimal");
    EXPECT_EQ(Parse({"-display", ":3"}).qtDisplay, ":3");
}

TEST(CommandLine, OptionsAreTakenAndFileNamesOnlyPassedOver)
{
    // One line mixes the cases: a file name is passed over without stopping the parse, and "--"
    // ends the options, so the "--help" behind it lands in ignored and the action stays kRun.
    const CommandLine line = Parse({"--config=/tmp/a", "session.AVI", "--simulated-camera", "--", "--help"});
    EXPECT_EQ(line.action, CommandLine::Action::kRun);
    EXPECT_EQ(line.options.configFolder, "/tmp/a");
    EXPECT_TRUE(line.options.simulatedCamera);
    // The folder part of argv[0] is cut off: "/opt/brennot/bin/brennot" gives "brennot".
    EXPECT_EQ(line.options.programName, "brennot");
    EXPECT_EQ(line.ignored, (std::vector<std::string>{"session.AVI", "--help"}));
    EXPECT_EQ(Parse({"--config", "/tmp/b"}).options.configFolder, "/tmp/b");
    EXPECT_TRUE(line.options.simulatedTriggerBox);
    EXPECT_FALSE(Parse({"--no-trigger-box"}).options.simulatedTriggerBox);
    EXPECT_FALSE(line.options.photometryMode);
    EXPECT_TRUE(Parse({"--photometry"}).options.photometryMode);
    // The simulated camera's picture; 640 x 480 unless given.
    EXPECT_EQ(line.options.simulatedWidth, 640);
    EXPECT_EQ(line.options.simulatedHeight, 480);
    // The size string is split into width and height, in the two-word form here and the "=" form
    // below.
    const AppOptions sized = Parse({"--simulated-camera-size", "1920x1080"}).options;
    EXPECT_EQ(sized.simulatedWidth, 1920);
    EXPECT_EQ(sized.simulatedHeight, 1080);
    EXPECT_EQ(Parse({"--simulated-camera-size=752x480"}).options.simulatedWidth, 752);
    // Every option the program takes is in its help.
    const std::string usage = UsageText("brennot");
    // A new option must be added to this list by hand; the loop finds only what is named here.
    for (const char* option :
         {"--simulated-camera", "--no-simulated-camera", "--simulated-camera-size WxH", "--no-genicam-cameras",
          "--gige-cameras", "--no-trigger-box", "--photometry", "--config DIR", "--help", "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    // rfind with position 0 matches only at the start, so this is a prefix test. The version line
    // is tested the same way, leaving the rest of it free to change.
    EXPECT_EQ(usage.rfind("Usage: brennot [OPTION]...\n", 0), 0u);
    EXPECT_EQ(VersionLine().rfind("Brennot ", 0), 0u);
}

}  // namespace
}  // namespace brennot::frame
