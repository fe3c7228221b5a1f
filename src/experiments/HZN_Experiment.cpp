/*
 * Fills in the behaviour behind the experiment records: version and time formatting, copying and
 * comparing sessions, default file names, and questions asked over an experiment's sessions.
 * Sessions and overlays are held by unique_ptr and cannot be copied, so copies go field by field
 * through CopyFrom and CopyTo. Equality runs top down: SameContents checks the experiment's own
 * fields, then calls SameRecord on each pair of sessions. In the photometry queries a source above
 * 0 is set and one below 0 is unset.
 */
#include "experiments/HZN_Experiment.h"

#include <cstdio>
#include <ctime>

namespace brennot {

std::string DatabaseVersion::ToString() const
{
    char buf[32];
    // The small integer fields promote to int, so %d fits them; the longest result,
    // "255.255.65535", stays well inside the buffer.
    std::snprintf(buf, sizeof buf, "%d.%d.%d", major, minor, patch);
    return buf;
}

SessionTime SessionTime::Now()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    // localtime_r fills the caller's own tm, so no shared static buffer is involved. tm_year
    // counts from 1900 and tm_mon from 0, hence the offsets below; tm_wday is stored as it is,
    // with 0 for Sunday.
    localtime_r(&t, &tm);
    SessionTime s;
    s.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
    s.month = static_cast<std::uint16_t>(tm.tm_mon + 1);
    s.day = static_cast<std::uint16_t>(tm.tm_mday);
    s.dayOfWeek = static_cast<std::uint16_t>(tm.tm_wday);
    s.hour = static_cast<std::uint16_t>(tm.tm_hour);
    s.minute = static_cast<std::uint16_t>(tm.tm_min);
    s.second = static_cast<std::uint16_t>(tm.tm_sec);
    return s;
}

const char* WavelengthName(int wavelength)
{
    switch (wavelength) {
    case k465nm: return "465";
    case k410nm: return "410";
    case k560nm: return "560";
    default: return "";
    }
}

void HZN_Trial::AddCommentVariable()
{
    auto c = std::make_unique<HZN_CommentDescr>();
    c->SetName("Comment 1");
    variables.Add(std::move(c));
}

// Copy construction is deleted, so this list is what makes a copy complete: a field added to
// HZN_Trial has to be added here too, and to SameRecord if it is stored.
void HZN_Trial::CopyFrom(const HZN_Trial& o)
{
    identifier = o.identifier;
    sessionNumber = o.sessionNumber;
    sourceIndex = o.sourceIndex;
    photometrySources = o.photometrySources;
    recordingTime = o.recordingTime;
    workingStrings = o.workingStrings;
    workingShort = o.workingShort;
    workingByte = o.workingByte;
    videoFile = o.videoFile;
    trackFile = o.trackFile;
    photometryFiles = o.photometryFiles;
    sceneFile = o.sceneFile;
    calibrationFile = o.calibrationFile;
    displayFile = o.displayFile;
    included = o.included;
    sceneMismatch = o.sceneMismatch;
    sceneMissing = o.sceneMissing;
    recordPosition = o.recordPosition;
    CopyVariablesFrom(o);
}

void HZN_Trial::CopyVariablesFrom(const HZN_Trial& o) { variables.CopyFrom(o.variables); }

// Session 3 from source 1 gives "Session3_1.AVI" with several sources and "Session3.AVI"
// otherwise. sessionNumber, sourceIndex and photometrySources must be set beforehand.
void HZN_Trial::SetDefaultFileNames(bool severalSources)
{
    char base[64];
    if (severalSources)
        std::snprintf(base, sizeof base, "Session%d_%d", sessionNumber, sourceIndex);
    else
        std::snprintf(base, sizeof base, "Session%d", sessionNumber);
    videoFile = std::string(base) + ".AVI";
    trackFile = std::string(base) + ".bntk";
    sceneFile = std::string(base) + ".bnsc";
    calibrationFile = std::string(base) + ".bncb";
    displayFile = std::string(base) + ".bndi";
    for (int w = 0; w < kWavelengthCount; ++w) {
        if (photometrySources[w] < 0) {
            // An unset wavelength loses both its names, so none remain from an earlier use; a set
            // one keeps its accompanying name in slot 0.
            photometryFiles[w] = {};
            continue;
        }
        char name[64];
        std::snprintf(name, sizeof name, "Session%d_%snm.bnpt", sessionNumber, WavelengthName(w));
        photometryFiles[w][1] = name;
    }
}

// recordPosition is left out, so a session still compares equal after its record has moved within
// the file.
bool HZN_Trial::SameRecord(const HZN_Trial& o) const
{
    return identifier == o.identifier && sessionNumber == o.sessionNumber && sourceIndex == o.sourceIndex &&
           photometrySources == o.photometrySources && recordingTime == o.recordingTime && videoFile == o.videoFile &&
           trackFile == o.trackFile && photometryFiles == o.photometryFiles && sceneFile == o.sceneFile &&
           calibrationFile == o.calibrationFile && displayFile == o.displayFile && variables.Equals(o.variables);
}

void HZN_Overlay::CopyTo(HZN_Overlay& target) const
{
    target.SetNumber(number_);
    target.SetName(name_);
    target.SetDescription(description_);
}

HZN_Experiment::~HZN_Experiment()
{
    while (!overlays.empty()) overlays.pop_back();
    while (!sessions.empty()) sessions.pop_back();
    templates.Clear();
    descriptors.Clear();
}

bool HZN_Experiment::HasPhotometryData() const
{
    for (const auto& s : sessions)
        for (std::int32_t p : s->photometrySources)
            if (p > 0) return true;
    return false;
}

// One wavelength that is not below 0 is enough for a session to pass. Without sessions the answer
// is true.
bool HZN_Experiment::AllSessionsHavePhotometry() const
{
    for (const auto& s : sessions) {
        bool allUnset = true;
        for (std::int32_t p : s->photometrySources) allUnset = allUnset && p < 0;
        if (allUnset) return false;
    }
    return true;
}

bool HZN_Experiment::HasPhotometryPattern(int p465, int p410, int p560) const
{
    const int want[3] = {p465, p410, p560};
    for (const auto& s : sessions) {
        bool match = true;
        for (int w = 0; w < kWavelengthCount && match; ++w) {
            const std::int32_t p = s->photometrySources[w];
            // For the pattern +1, -1, -1, sources {2, -1, -1} match but {2, 3, -1} do not. A
            // source of 0 satisfies neither side.
            match = want[w] > 0 ? p > 0 : p < 0;
        }
        if (match) return true;
    }
    return false;
}

bool HZN_Experiment::SameContents(const HZN_Experiment& o) const
{
    // The sizes are compared here so that the loops below can index both lists with one counter.
    // Order counts: the same sessions in another order are unequal.
    if (version != o.version || name != o.name || number != o.number || creationTime != o.creationTime ||
        !descriptors.Equals(o.descriptors) || !templates.Equals(o.templates) || sessions.size() != o.sessions.size() ||
        overlays.size() != o.overlays.size())
        return false;
    for (std::size_t i = 0; i < sessions.size(); ++i)
        if (!sessions[i]->SameRecord(*o.sessions[i])) return false;
    for (std::size_t i = 0; i < overlays.size(); ++i)
        if (!(*overlays[i] == *o.overlays[i])) return false;
    return true;
}

}  // namespace brennot
