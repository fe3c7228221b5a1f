#pragma once
// A scene host for the windows' tests and benchmarks: real engines sharing
// one context (sources 0..n-1 track unless photometry says otherwise), and
// what the windows saved, logged and said. A save made while saves are held
// is counted apart. The window tests derive their own host and add what
// their window asks of it.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "properties/SceneHost.h"

namespace brennot::properties::test {

struct SceneHostFake : SceneHost {
    /// `registered`: the engines are registered in the context, as the
    /// program's are (the combinations reach every source through it).
    explicit SceneHostFake(int sources, bool registered = false) : registered_(registered)
    {
        for (int k = 0; k < sources; ++k) {
            engines.push_back(std::make_unique<ChannelEngine>(context));
            if (!engines.back()->Init(k, 640, 480)) throw std::runtime_error("a source's engine did not start");
            if (registered_) context.RegisterEngine(k, engines.back().get());
        }
    }
    ~SceneHostFake() override
    {
        if (!registered_) return;
        for (std::size_t k = 0; k < engines.size(); ++k)
            context.UnregisterEngine(static_cast<int>(k), engines[k].get());
    }
    SceneHostFake(const SceneHostFake&) = delete;
    SceneHostFake& operator=(const SceneHostFake&) = delete;

    ChannelEngine* Engine(int s) override
    {
        return s >= 0 && s < static_cast<int>(engines.size()) ? engines[static_cast<std::size_t>(s)].get() : nullptr;
    }
    bool SourceSupportsTracking(int s) const override
    {
        return s < static_cast<int>(engines.size()) && !(photometry && s > 0);
    }
    bool IsPhotometrySource(int s) const override { return photometry && s > 0 && s < 4; }
    bool PhotometryMode() const override { return photometry; }
    int TrackingMode() const override { return mode; }
    SceneEditInputs EditInputs(int) const override { return inputs; }
    void HoldSaves(bool on) override { holds += on ? 1 : -1; }
    void SaveRecord(int type, int s, int sub, int third) override
    {
        if (holds == 0)
            saves.push_back({type, s, sub, third});
        else
            ++heldSaves;
    }
    void SaveExperimentSettings() override { holds == 0 ? ++experimentSaves : ++heldSaves; }
    void SaveArenaRecords() override { ++arenaSaves; }
    void SaveZoneAdded(bool, bool) override { ++zoneSaves; }
    void StartSceneJob(int kind, int zone) override { jobs.push_back({kind, zone}); }
    void Log(const char* code, const std::string& text) override { logs.push_back(std::string(code) + " " + text); }
    void Warn(const std::string& text) override { warnings.push_back(text); }
    void Beep() override { ++beeps; }
    bool AskYesNo(const std::string& text) override
    {
        questions.push_back(text);
        return answer;
    }
    std::optional<Rgb> ChooseColor(Rgb) override { return std::nullopt; }
    views::ArenaEditController* ViewEditor(int) override { return nullptr; }
    bool DeleteArenaShape(int, int) override { return false; }
    bool DeleteZoneShape(int, int, int) override { return false; }
    bool DeleteAllArenaShapes(int) override { return false; }
    bool DeleteAllZoneShapes(int, int) override { return false; }
    bool CopyZone(int, int, int) override { return false; }
    PropWndScene* SceneWindow(int) override { return nullptr; }
    PropWndZoneSeq* SequenceWindow(int) override { return nullptr; }
    EngineContext* SharedContext() override { return &context; }

    struct Save {
        int type, source, sub;
        int third = -1;
        bool operator==(const Save&) const = default;
    };
    EngineContext context;
    std::vector<std::unique_ptr<ChannelEngine>> engines;
    bool photometry = false;
    int mode = 1;
    SceneEditInputs inputs;
    int holds = 0, heldSaves = 0, experimentSaves = 0, arenaSaves = 0, zoneSaves = 0, beeps = 0;
    std::vector<Save> saves;
    std::vector<std::pair<int, int>> jobs;  ///< the scene jobs started: kind and zone
    std::vector<std::string> logs, warnings, questions;
    bool answer = false;  ///< what every question is answered

private:
    bool registered_;
};

}  // namespace brennot::properties::test
