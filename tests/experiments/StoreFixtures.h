#pragma once
// Small fixtures of the experiment store tests: a stand-in for the
// program's sources, a typical experiment, recorded track files and a look
// into the log.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/design/HZN_CircleShape.h"
#include "engine/design/HZN_FreehandShape.h"
#include "engine/design/HZN_RectangleShape.h"
#include "engine/recorder/DataFile.h"
#include "experiments/HZN_ExperimentList.h"
#include "engine/log/ZorvLog.h"

namespace brennot::test {

class FakeSources : public ExperimentSources {
public:
    explicit FakeSources(int count = 4) : count_(count), skip(static_cast<std::size_t>(count), false) {}
    int SourceCount() const override { return count_; }
    double FrameRate(int) const override { return fps; }
    brennot::TrackingType TrackingType(int) const override { return trackingType; }
    void SetSkipEventEvaluation(int source, bool on) override { skip.at(static_cast<std::size_t>(source)) = on; }
    bool HasSourceViews(int source) const override { return source < views; }
    bool WithArena(int source, const std::function<void(HZN_Arena*, int, int)>& f) override
    {
        f(arenas.at(static_cast<std::size_t>(source)).get(), 640, 480);
        return true;
    }
    bool GetCalibration(int source, SessionCalibration& out) const override
    {
        out = calibrations.at(static_cast<std::size_t>(source));
        return true;
    }
    void SetCalibration(int source, const SessionCalibration& c) override
    {
        calibrations.at(static_cast<std::size_t>(source)) = c;
    }
    double CalibUnitsPerPixel(int) const override { return unitsPerPixel; }
    std::vector<std::vector<std::int32_t>> ZoneSequences(int) const override { return sequences; }

    int count_;
    std::vector<std::unique_ptr<HZN_Arena>> arenas = std::vector<std::unique_ptr<HZN_Arena>>(8);
    std::vector<SessionCalibration> calibrations = std::vector<SessionCalibration>(8);
    double unitsPerPixel = 1.0;
    std::vector<std::vector<std::int32_t>> sequences;  ///< every source's
    double fps = 30.0;
    brennot::TrackingType trackingType = brennot::TrackingType::kBody;
    int views = 1;
    std::vector<bool> skip;
};

inline std::unique_ptr<HZN_BasicDescr> Descr(std::int32_t kind, const std::string& name, const std::string& text,
                                             double number = 0)
{
    auto d = HZN_BasicDescr::Create(kind);
    d->SetName(name);
    if (kind == kDescrInt) static_cast<HZN_IntDescr&>(*d).SetValue(static_cast<std::int32_t>(number));
    if (kind == kDescrFloat) static_cast<HZN_FloatDescr&>(*d).SetValue(static_cast<float>(number));
    if (kind == kDescrText) static_cast<HZN_StringDescr&>(*d).SetValue(text);
    if (kind == kDescrComment) static_cast<HZN_CommentDescr&>(*d).SetValue(text);
    return d;
}

/// An experiment with one descriptor of every kind (one name filling its
/// 40-byte field) and three session-variable templates.
inline std::unique_ptr<HZN_Experiment> TypicalExperiment(const std::string& name, DatabaseVersion v)
{
    auto e = std::make_unique<HZN_Experiment>();
    e->name = name;
    e->version = v;
    e->number = 7;
    e->creationTime = {2026, 12, 31, 4, 15, 46, 39};
    e->descriptors.Add(Descr(kDescrInt, "Animals", "", 12));
    e->descriptors.Add(Descr(kDescrFloat, "Dose mg/kg", "", 2.5));
    e->descriptors.Add(Descr(kDescrText, std::string(40, 'N'), "C57BL/6"));
    e->descriptors.Add(Descr(kDescrComment, "Experiment Comment 1", "open field, dim light"));
    e->templates.Add(Descr(kDescrInt, "Animal", ""));
    e->templates.Add(Descr(kDescrText, "Group", ""));
    e->templates.Add(Descr(kDescrComment, "Comment 1", ""));
    return e;
}

/// A session of `e` with values for its three templates.
inline std::unique_ptr<HZN_Trial> TypicalSession(int number, int source, int animal, const std::string& group)
{
    auto s = std::make_unique<HZN_Trial>();
    s->identifier = 100 + number;
    s->sessionNumber = number;
    s->sourceIndex = static_cast<std::uint16_t>(source);
    s->recordingTime = {2026, 12, 30, 3, 9, 30, static_cast<std::uint16_t>(number)};
    s->SetDefaultFileNames(false);
    s->variables.Add(Descr(kDescrInt, "Animal", "", animal));
    s->variables.Add(Descr(kDescrText, "Group", group));
    s->variables.Add(Descr(kDescrComment, "Comment 1", "ok"));
    return s;
}

/// A body-tracking track file of `frames` frames at 30 fps; with `crashed`
/// the recording never reached its close, so the count stays 0.
inline void WriteTrackFile(const std::filesystem::path& path, int frames, bool crashed = false)
{
    DataFile f;
    f.OpenTrack(path, RecordedObjects::Body(false));
    for (int i = 0; i < frames; ++i) {
        const float xy[2] = {100.0f + i, 50.0f};
        f.WriteRow(i, i / 30.0, xy);
    }
    if (crashed) {
        // Flush what was written without the count: copy the bytes aside
        // before the close patches the count, then put them back.
        f.Close();
        std::FILE* g = std::fopen(path.c_str(), "r+b");
        const unsigned char zero[4] = {0, 0, 0, 0};
        std::fseek(g, 4, SEEK_SET);
        std::fwrite(zero, 1, 4, g);
        std::fclose(g);
        return;
    }
    f.Close();
}

inline std::unique_ptr<HZN_FreehandShape> Triangle(int channel)
{
    auto p = std::make_unique<HZN_FreehandShape>(channel, 0.0f, 3, 0, 2);
    p->AddPoint(10, 10);
    p->AddPoint(60, 15);
    p->AddPoint(30, 70);
    p->NormalizePoints();
    return p;
}

// An arena with a circle, a static zone (rectangle and triangle) and a
// dynamic zone following LED 1 with one circle at (120, 80).
inline std::unique_ptr<HZN_Arena> FixtureArena()
{
    auto arena = std::make_unique<HZN_Arena>(0, "Arena");
    arena->number = 9;
    arena->AddShape(std::make_unique<HZN_CircleShape>(0, 320, 240, 200, 200, 0, 3, 0, 3));
    auto zone = std::make_unique<HZN_BasicZOI>(0);
    zone->number = 1;
    zone->AddShape(std::make_unique<HZN_RectangleShape>(0, 100, 100, 40, 20, 0.5f, 3, 0, 2));
    zone->AddShape(Triangle(0));
    arena->AddZone(std::move(zone));
    auto dynamic = std::make_unique<HZN_DynamicZOI>(0);
    dynamic->number = 2;
    dynamic->ledIndex = 1;
    dynamic->AddShape(std::make_unique<HZN_CircleShape>(0, 120, 80, 15, 15, 0.25f, 3, 0, 2));
    arena->AddZone(std::move(dynamic));
    return arena;
}

/// True when a log record newer than `since` carries the code.
inline bool LoggedSince(int since, const std::string& code)
{
    auto* log = zorvui::ZorvLog::Instance();
    for (int i = since + 1; i <= log->Newest(); ++i)
        if (log->GetRecordCode(i) == code) return true;
    return false;
}

}  // namespace brennot::test
