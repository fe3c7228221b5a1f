// A simulated recording system as a process of its own: connects to the
// program's recording-system socket, sends what its arguments say in order
// and prints the event words it got, one "word time-stamp" line each (hex
// word, decimal 40 kHz stamp). Run under the name "ZorvControl.exe", the
// program takes it for the recording system's own control program.
//
//   ZorvControl.exe [--socket PATH] STEP...
//   steps: time-zero N | name NAME | name-notice NAME | time-zero-notice N |
//          start | pause | stop | sleep MS | words N (wait for N words, 60 s at most)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "recording/remote/RecordingServerChannel.h"
#include "recording/remote/RecordingSystemSimulator.h"

int main(int argc, char** argv)
{
    using brennot::recording::RecordingServerChannel;
    using brennot::recording::RecordingSystemSimulator;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string socket = RecordingServerChannel::DefaultSocketPath("brennot").string();
    std::size_t i = 0;
    if (args.size() >= 2 && args[0] == "--socket") {
        socket = args[1];
        i = 2;
    }
    RecordingSystemSimulator sim;
    std::string error;
    if (!sim.Connect(socket, &error)) {
        std::fprintf(stderr, "ZorvControl: %s\n", error.c_str());
        return 1;
    }
    auto value = [&](const char* step) -> std::string {
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "ZorvControl: %s needs a value\n", step);
            std::exit(2);
        }
        return args[++i];
    };
    bool ok = true;
    for (; i < args.size() && ok; ++i) {
        const std::string& s = args[i];
        if (s == "time-zero")
            ok = sim.SendTimeZero(std::strtoull(value("time-zero").c_str(), nullptr, 10));
        else if (s == "time-zero-notice")
            ok = sim.SendTimeZeroNotice(std::strtoull(value("time-zero-notice").c_str(), nullptr, 10));
        else if (s == "name")
            ok = sim.SendFileName(value("name"));
        else if (s == "name-notice")
            ok = sim.SendFileNameNotice(value("name-notice"));
        else if (s == "start")
            ok = sim.Start();
        else if (s == "pause")
            ok = sim.Pause();
        else if (s == "stop")
            ok = sim.Stop();
        else if (s == "sleep")
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(value("sleep").c_str())));
        else if (s == "words")
            ok = sim.WaitForWords(std::strtoull(value("words").c_str(), nullptr, 10), std::chrono::seconds(60));
        else {
            std::fprintf(stderr, "ZorvControl: unknown step '%s'\n", s.c_str());
            return 2;
        }
    }
    for (const auto& w : sim.Words()) std::printf("%04x %llu\n", w.word, static_cast<unsigned long long>(w.timestamp));
    sim.Disconnect();
    if (!ok) std::fprintf(stderr, "ZorvControl: the link was lost\n");
    return ok ? 0 : 1;
}
