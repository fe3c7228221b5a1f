/*
 * Builds new events, combinations and zone sequences for a list: each maker takes the next number
 * from the list, composes the names from the shown form of that number and, for tracking events
 * and sequences, picks a colour unlike those in use. The lists are only read; the caller owns the
 * returned object and has to add it itself. The short-name functions compose the same kind of text
 * from stored indices.
 */
#include "engine/events/EventFactory.h"

#include <cstdio>
#include <cstdlib>

#include "engine/design/Colors.h"

namespace brennot::events {

namespace {

// The numbers in 64 bits: an element's number read from a file may be the
// largest int, and its name shows it plus one.
std::string format2(const char* pattern, long long a, long long b)
{
    // snprintf cuts longer text at 95 characters and still ends it with a zero.
    char text[96];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

std::string format1(const char* pattern, long long a)
{
    char text[96];
    std::snprintf(text, sizeof text, pattern, a);
    return text;
}

// The wavelength prefix of a photometry source by its index, null for none.
const char* wavelength(int sourceIndex)
{
    switch (sourceIndex) {
    case 1: return "465";
    case 2: return "560";
    case 3: return "410";
    default: return nullptr;
    }
}

// The words become part of a printf pattern, so they must not contain a percent sign. With n = 3
// and the event words, a non-standard mode gives "Event 1.3" and "EV1.3" for source index 0; in
// standard mode photometry index 2 gives "560nm Event 3" and "560.EV3", and behaviour index 0
// gives "Behav Event 3" and "Beh.EV3".
EventNames sourceNames(const SourceNaming& s, std::int64_t n, const char* longWord, const char* shortWord)
{
    if (s.processingMode != ProcessingMode::kStandard)
        return {format2((std::string(longWord) + " %lld.%lld").c_str(), s.sourceIndex + 1, n),
                format2((std::string(shortWord) + "%lld.%lld").c_str(), s.sourceIndex + 1, n)};
    if (s.sourceRole == kRolePhotometry) {
        if (const char* w = wavelength(s.sourceIndex))
            return {format1((std::string(w) + "nm " + longWord + " %lld").c_str(), n),
                    format1((std::string(w) + "." + shortWord + "%lld").c_str(), n)};
    } else if (s.sourceRole == kRoleBehavior && s.sourceIndex == 0) {
        return {format1((std::string("Behav ") + longWord + " %lld").c_str(), n),
                format1((std::string("Beh.") + shortWord + "%lld").c_str(), n)};
    }
    // Reached in standard mode by a photometry index outside 1..3, a behaviour index other than 0,
    // or another role: no name is composed.
    return {};
}

// Inclusive, and callers need all three channels near for a clash: (105,95,100) clashes with
// (100,100,100), while (106,100,100) does not.
bool near(int a, int b) { return std::abs(a - b) <= 5; }

}  // namespace

EventNames TrackEventNames(const SourceNaming& source, std::int64_t n) { return sourceNames(source, n, "Event", "EV"); }
EventNames ComboEventNames(const SourceNaming& source, std::int64_t n) { return sourceNames(source, n, "Comb", "EC"); }

EventNames AnalysisEventNames(int sourceIndex, std::int64_t n)
{
    // Takes no SourceNaming, so the two-number form is used whatever the processing mode or role.
    return {format2("Event %lld.%lld", sourceIndex + 1, n), format2("EV%lld.%lld", sourceIndex + 1, n)};
}

EventNames GlobalComboNames(std::int64_t n) { return {format1("Comb. %lld", n), format1("EC%lld", n)}; }
EventNames InputEventNames(std::int64_t n) { return {format1("Input Event %lld", n), format1("IE%lld", n)}; }

SequenceNames ZoneSequenceNames(int sourceIndex, std::int64_t n)
{
    // The third text, the label, leaves the source out: source index 1 with n = 4 gives "Sequence
    // 2.4", "SQ2.4" and "Sequence 4".
    return {format2("Sequence %lld.%lld", sourceIndex + 1, n), format2("SQ%lld.%lld", sourceIndex + 1, n),
            format1("Sequence %lld", n)};
}

std::string TrackEventShortName(int sourceIndex, int number)
{
    // Two 64-bit numbers need at most 20 characters each, so with "EV", the dot and the ending
    // zero the text takes at most 44 bytes.
    char buf[48];
    std::snprintf(buf, sizeof buf, "EV%lld.%lld", ShownNumber(sourceIndex), ShownNumber(number));
    return buf;
}

std::string CombinationShortName(int sourceIndex, int number)
{
    char buf[48];
    // A negative source index selects the form without a source, matching the short name from
    // GlobalComboNames.
    if (sourceIndex < 0)
        std::snprintf(buf, sizeof buf, "EC%lld", ShownNumber(number));
    else
        std::snprintf(buf, sizeof buf, "EC%lld.%lld", ShownNumber(sourceIndex), ShownNumber(number));
    return buf;
}

void UnpackEventColor(std::int32_t color, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue)
{
    // Red sits in the low byte, the reverse of ZoneColor::Packed, so the two packed forms must not
    // be mixed. 0x00332211 gives red 17, green 34 and blue 51; the top byte is ignored.
    red = static_cast<std::uint8_t>(color & 0xFF);
    green = static_cast<std::uint8_t>((color >> 8) & 0xFF);
    blue = static_cast<std::uint8_t>((color >> 16) & 0xFF);
}

std::int32_t DistinctEventColor(const std::vector<std::int32_t>& colors)
{
    // Bounded: with many events every colour may be taken; the last draw stands.
    std::uint8_t r = 0, g = 0, b = 0;
    for (int attempt = 0; attempt < 10000; ++attempt) {
        design::RandomColor(r, g, b);
        bool close = false;
        for (std::int32_t c : colors) {
            std::uint8_t cr, cg, cb;
            UnpackEventColor(c, cr, cg, cb);
            if (near(r, cr) && near(g, cg) && near(b, cb)) {
                close = true;
                break;
            }
        }
        // With an empty list the first draw is taken. After the last attempt the loop just ends,
        // so the result may still be near a listed colour.
        if (!close) break;
    }
    return PackEventColor(r, g, b);
}

// Same search as DistinctEventColor, on ZoneColor values; alpha plays no part in the comparison.
ZoneColor DistinctSequenceColor(const std::vector<ZoneColor>& colors)
{
    std::uint8_t r = 0, g = 0, b = 0;
    for (int attempt = 0; attempt < 10000; ++attempt) {
        design::RandomColor(r, g, b);
        bool close = false;
        for (const ZoneColor& c : colors)
            if (near(r, c.red) && near(g, c.green) && near(b, c.blue)) {
                close = true;
                break;
            }
        if (!close) break;
    }
    return ZoneColor::FromRgb(r, g, b, 255);
}

std::unique_ptr<HZN_TrackEvent> MakeTrackEvent(const std::vector<std::unique_ptr<HZN_TrackEvent>>& list,
                                               const SourceNaming& source, int zoneCount)
{
    auto e = std::make_unique<HZN_TrackEvent>();
    e->number = NextNumber(list);
    const EventNames names = TrackEventNames(source, ShownNumber(e->number));
    e->name = names.name;
    e->shortName = names.shortName;
    // Only photometry sources in standard mode get these starting values; other events keep the
    // defaults of HZN_TrackEvent.
    if (source.processingMode == ProcessingMode::kStandard && source.sourceRole == kRolePhotometry) {
        e->target = kTargetPhotometry;
        e->condition = kConditionAbove;
        e->dataSource = 1;
        e->dffThreshold = 0.02;
        e->currentValue = -2.0;
    }
    std::vector<std::int32_t> colors;
    colors.reserve(list.size());
    // Each entry is dereferenced unchecked, so the list must not hold null pointers.
    for (const auto& other : list) colors.push_back(other->color);
    e->color = DistinctEventColor(colors);
    // A negative zone count leaves the per-zone progress as constructed.
    if (zoneCount >= 0) e->compute.SetZoneCount(zoneCount);
    return e;
}

std::unique_ptr<HZN_TrackEventAnal> MakeAnalysisEvent(const std::vector<std::unique_ptr<HZN_TrackEventAnal>>& list,
                                                      int sourceIndex, int zoneCount)
{
    auto e = std::make_unique<HZN_TrackEventAnal>();
    e->number = NextNumber(list);
    const EventNames names = AnalysisEventNames(sourceIndex, ShownNumber(e->number));
    e->name = names.name;
    e->shortName = names.shortName;
    if (zoneCount >= 0) e->compute.SetZoneCount(zoneCount);
    return e;
}

std::unique_ptr<HZN_EventComb> MakeSourceCombination(const std::vector<std::unique_ptr<HZN_EventComb>>& list,
                                                     const SourceNaming& source)
{
    auto c = std::make_unique<HZN_EventComb>();
    // Marks the combination as belonging to a source. MakeGlobalCombination sets no kind and so
    // relies on the default of HZN_EventComb.
    c->kind = kEventKindSourceCombination;
    c->number = NextNumber(list);
    const EventNames names = ComboEventNames(source, ShownNumber(c->number));
    c->name = names.name;
    c->shortName = names.shortName;
    return c;
}

std::unique_ptr<HZN_EventComb> MakeGlobalCombination(const std::vector<std::unique_ptr<HZN_EventComb>>& list)
{
    auto c = std::make_unique<HZN_EventComb>();
    c->number = NextNumber(list);
    const EventNames names = GlobalComboNames(ShownNumber(c->number));
    c->name = names.name;
    c->shortName = names.shortName;
    return c;
}

std::unique_ptr<HZN_InputEvent> MakeInputEvent(const std::vector<std::unique_ptr<HZN_InputEvent>>& list)
{
    auto e = std::make_unique<HZN_InputEvent>();
    e->number = NextNumber(list);
    const EventNames names = InputEventNames(ShownNumber(e->number));
    e->name = names.name;
    e->shortName = names.shortName;
    return e;
}

std::unique_ptr<HZN_ZoneSeq> MakeZoneSequence(const std::vector<std::unique_ptr<HZN_ZoneSeq>>& list, int sourceIndex)
{
    auto s = std::make_unique<HZN_ZoneSeq>();
    s->number = NextNumber(list);
    const SequenceNames names = ZoneSequenceNames(sourceIndex, ShownNumber(s->number));
    s->name = names.name;
    s->shortName = names.shortName;
    s->label = names.label;
    std::vector<ZoneColor> colors;
    colors.reserve(list.size());
    // Only outline colours are compared, since each fill is derived from its outline below.
    for (const auto& other : list) colors.push_back(other->outlineColor);
    s->outlineColor = DistinctSequenceColor(colors);
    // Needs the outline colour to be final: a later change of the outline does not reach the fill.
    s->fillColor = design::LighterColor(s->outlineColor.red, s->outlineColor.green, s->outlineColor.blue);
    s->fillColor.alpha = 255;
    return s;
}

}  // namespace brennot::events
