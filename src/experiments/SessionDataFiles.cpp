/*
 * Reads recorded session data files for the experiment: session durations, the smallest record
 * count among sessions, the zones of recorded fibres and the photometry files on disk. Both
 * HZN_Experiment methods open files through OpenSessionDataFile and work with the number of whole
 * records, not the number stored in the file. BuildFiberLayout works on fibre descriptions already
 * read and makes a new arena, leaving live ones alone.
 */
#include "experiments/SessionDataFiles.h"

#include <cstdio>

#include "platform/FileHelpers.h"
#include "engine/design/HZN_CircleShape.h"
#include "engine/design/HZN_EllipseShape.h"
#include "engine/design/HZN_FreehandShape.h"
#include "engine/design/HZN_RectangleShape.h"
#include "experiments/StoreLog.h"
#include "experiments/StoreNames.h"

namespace brennot {

// A stored count that differs from the whole records found is logged but is no failure. Callers
// should use RecordCount(), since StoredCount() may name records that are not there.
bool OpenSessionDataFile(const std::filesystem::path& path, DataFileReader& reader, std::string* error)
{
    if (!reader.Open(path, error)) return false;
    if (reader.StoredCount() != reader.RecordCount())
        BRENNOT_LOG_CODED(storelog::kCountRecovered,
                          "%s names %u records but holds %u whole records (a recording "
                          "that did not stop cleanly); %u records are read.",
                          path.c_str(), reader.StoredCount(), reader.RecordCount(), reader.RecordCount());
    return true;
}

// Takes the time of the last record as the duration. Every failure, from a bad index to an
// unreadable last record, gives -1.0, which callers must tell apart from a real duration of 0.
double HZN_Experiment::ReadSessionDuration(int session, const std::filesystem::path& folder) const
{
    if (session < 0 || session >= static_cast<int>(sessions.size())) return -1.0;
    const auto path = FindStoreFile(folder, sessions[static_cast<std::size_t>(session)]->trackFile, kNameChars);
    DataFileReader reader;
    if (!path || !OpenSessionDataFile(*path, reader)) return -1.0;
    const std::int32_t kind = reader.Objects().kind;
    if (reader.LayoutKind() != 0 || kind < RecordedObjects::kNone || kind > RecordedObjects::kBody ||
        reader.RecordCount() == 0)
        return -1.0;
    const auto last = reader.Record(reader.RecordCount() - 1);
    return last ? last->seconds : -1.0;
}

// Sessions that are excluded, have no track file, belong to a source at or past sourceCount, or
// cannot be opened with layout kind 0 are passed over. The result is 0 when no session is left,
// but also when a readable file holds no records.
std::int32_t HZN_Experiment::GetMinimumFrameCount(const std::filesystem::path& folder, int sourceCount) const
{
    bool any = false;
    std::uint32_t smallest = 0;
    for (const auto& s : sessions) {
        if (!s->included || s->sourceIndex >= sourceCount || s->trackFile.empty()) continue;
        const auto path = StorePath(folder, s->trackFile, kNameChars);
        DataFileReader reader;
        if (!path || !OpenSessionDataFile(*path, reader) || reader.LayoutKind() != 0) continue;
        // The flag marks the first file, because 0 in smallest could also be a real count. Counts
        // of 900, 750 and 820 give 750.
        if (!any || reader.RecordCount() < smallest) smallest = reader.RecordCount();
        any = true;
    }
    // Capped at the largest signed value, so that a greater unsigned count does not turn negative.
    return static_cast<std::int32_t>(std::min<std::uint32_t>(smallest, 0x7FFFFFFF));
}

namespace {

ZoneColor FiberColor(const std::array<std::uint8_t, 3>& rgb)
{
    // Pure black is replaced by the nearest blue, (0, 0, 1); all other colours pass unchanged.
    if (rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0) return ZoneColor::FromRgb(0, 0, 1);
    return ZoneColor::FromRgb(rgb[0], rgb[1], rgb[2]);
}

std::unique_ptr<HZN_Shape> MakeFiberShape(int source, const DataFileShape& d, int label, int lineWidth)
{
    const auto& g = d.geometry;
    std::unique_ptr<HZN_Shape> shape;
    switch (d.type) {
    case DataFileShape::kCircle:
        shape = std::make_unique<HZN_CircleShape>(source, g[0], g[1], g[2], g[3], g[4], d.combine, label, lineWidth);
        break;
    case DataFileShape::kEllipse:
        shape = std::make_unique<HZN_EllipseShape>(source, g[0], g[1], g[2], g[3], g[4], d.combine, label, lineWidth);
        break;
    case DataFileShape::kRectangle:
        shape = std::make_unique<HZN_RectangleShape>(source, g[0], g[1], g[2], g[3], g[4], d.combine, label, lineWidth);
        break;
    case DataFileShape::kPolygon: {
        // A polygon has its angle in g[0], whereas the other kinds have it in g[4].
        auto poly = std::make_unique<HZN_FreehandShape>(source, g[0], d.combine, label, lineWidth);
        for (const auto& p : d.points) poly->AddPoint(p[0], p[1]);
        if (!poly->NormalizePoints()) return nullptr;  // not an area: dropped
        shape = std::move(poly);
        break;
    }
    default: return nullptr;
    }
    shape->Rebuild();
    shape->selected = false;
    return shape;
}

}  // namespace

FiberLayout BuildFiberLayout(int source, bool photometryRole, std::span<const DataFileFiber> fibers, int frameWidth,
                             int frameHeight)
{
    FiberLayout out;
    out.arena = std::make_unique<HZN_Arena>(source, "Arena");
    for (const DataFileFiber& f : fibers) {
        auto zone = std::make_unique<HZN_BasicZOI>(source);
        // The fibre number comes from the file: counted from 1 in 64 bits, so
        // that the largest stored number cannot overflow.
        char shortName[48];
        // Fibre 0 is shown as "F1" in the photometry role. Otherwise the source, also counted from
        // 1, comes first: source 1 with fibre 2 gives "ZS2.3".
        const long long shownNumber = static_cast<long long>(f.fiberNumber) + 1;
        if (photometryRole)
            std::snprintf(shortName, sizeof shortName, "F%lld", shownNumber);
        else
            std::snprintf(shortName, sizeof shortName, "ZS%d.%lld", source + 1, shownNumber);
        zone->shortName = shortName;
        zone->name = f.name;
        // The zone keeps the stored number, counted from 0; only the short name is shifted by one.
        zone->number = f.fiberNumber;
        zone->threshold = f.zoneValue;
        zone->fill = f.flags[1] != 0;
        zone->grouped = f.flags[2] != 0;
        zone->hidden = f.flags[3] != 0;
        zone->fillOpacity = out.arena->fillOpacity;
        zone->outlineColor = FiberColor(f.lineRgb);
        zone->fillColor = FiberColor(f.fillRgb);
        int label = 0;
        for (const DataFileShape& d : f.shapes)
            if (auto shape = MakeFiberShape(source, d, label, zone->lineWidth)) {
                zone->AddShape(std::move(shape));
                ++label;
            }
        // Runs after all shapes are added, since the region is made from them. Dropped shapes
        // leave no gap in the labels.
        zone->RebuildRegion();
        zone->UpdateFrameBounds(frameWidth, frameHeight);
        zone->ClearShapeSelection();
        out.arena->AddZone(std::move(zone));
        // One entry per fibre, pushed in the order the zones are added, so windows and zones share
        // an index. Skipping a fibre in this loop would have to skip both.
        out.windows.push_back(f.windows);
    }
    return out;
}

// The result is indexed by wavelength; an empty path means that there is no usable file for it.
std::array<std::filesystem::path, kWavelengthCount> SessionPhotometryFiles(const std::filesystem::path& folder,
                                                                           const HZN_Trial& s)
{
    std::array<std::filesystem::path, kWavelengthCount> out;
    for (int w = 0; w < kWavelengthCount; ++w) {
        const std::string& name = s.photometryFiles[static_cast<std::size_t>(w)][1];
        // The length test must come first: with a shorter name, size() - 5 would wrap around and
        // compare would throw.
        if (name.size() < 5 || name.compare(name.size() - 5, 5, ".bnpt") != 0) continue;
        const auto path = StorePath(folder, name, kNameChars);
        if (path && platform::FileExists(*path)) out[static_cast<std::size_t>(w)] = *path;
    }
    return out;
}

}  // namespace brennot
