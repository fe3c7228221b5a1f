/*
 * Checks how settings sections in older layouts pass between lines of text, binary records in a
 * StructSet and live engine settings. Sample sections from a table are written to records, turned
 * back into text and fed to the text reader, so that writer and reader must agree on the length of
 * a section. A second test builds a mixed set with older and newer records side by side, applies
 * it to source 1 and looks at what reached the engine. The helpers place fields at fixed byte
 * offsets, so they depend on the record layouts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SettingsFixture.h"
#include "engine/video/StructSet.h"
#include "platform/CLocale.h"
#include "settings/SettingsSections.h"
#include "settings/SettingsTextReader.h"
#include "settings/StructSetSections.h"
#include "settings/StructSetSettingsReader.h"
#include "settings/TextLineSource.h"

namespace brennot::settings::test {
namespace {

using platform::formatC;

// One sample section. The id picks the layout, and the lines hold its values in reading order; a
// colour or a pair of numbers is a single line with tabs inside.
struct OlderForm {
    int id;
    std::vector<std::string> lines;  // as the text settings reader takes the section
};

// Built once on first use and kept until the program ends, so the returned reference stays valid
// while a test loops over it. Line counts matter here: kMarkerGeneralOld has four lines and
// kMarkerGeneralOld1074 five, and a reader that mixed them up would shift whatever section
// follows.
const std::vector<OlderForm>& OlderForms()
{
    static const std::vector<OlderForm> forms{
        {section::kCommonOld, {"1", "2", "5000000"}},
        {section::kConditionsOld, {"1", "0", "1", "30", "1", "0", "2", "0"}},
        {section::kDvrOldest, {"1", "0", "1", "0", "2", "1", "255\t0\t0", "1", "3", "0\t255\t0"}},
        {section::kDvrOld, {"1", "0", "1", "0", "2", "1", "255\t0\t0", "1", "3", "0\t255\t0", "1", "2", "0\t0\t255"}},
        {section::kBodyOldest, {"1", "40", "2", "3", "50", "1", "0", "1\t2\t3", "4\t5\t6", "7\t8\t9", "10\t11\t12"}},
        {section::kBodyOld, {"0", "40", "2", "2", "3", "50", "1", "1", "1\t2\t3", "4\t5\t6", "7\t8\t9", "10\t11\t12"}},
        {section::kLedGeneralOld, {"3", "1", "0", "12", "90"}},
        {section::kMarkerGeneralOldest, {"12", "1", "1", "15"}},
        {section::kMarkerGeneralOld, {"12", "0", "2", "15"}},
        {section::kMarkerGeneralOld1074, {"12", "1", "2", "15", "300"}},
        {section::kLedConnectionOldest, {"1", "2", "255\t255\t0"}},
        {section::kMarkerConnectionOldest, {"3", "4", "255\t0\t255"}},
        {section::kLedConnectionOld, {"4", "1", "3", "0\t0\t255"}},
        {section::kMarkerConnectionOld, {"5", "2", "6", "0\t128\t255"}},
        {section::kDrawingOldest,
         {"1", "0", "25", "1", "2", "6", "1", "1\t1\t1", "0", "2\t2\t2", "1", "0", "1", "3\t3\t3", "0.3", "0.7"}},
        {section::kDrawingOld1038,
         {"1", "0", "25", "1", "2", "6", "1", "1\t1\t1", "0", "2\t2\t2", "1", "0", "1", "3\t3\t3", "0.25", "0.75"}},
        {section::kDrawingOld1055,
         {"1", "1", "25", "1", "1", "2", "6", "1", "1\t1\t1", "0", "2\t2\t2", "1", "0", "1", "3\t3\t3", "0.25",
          "0.75"}},
        {section::kDrawingOld1095,
         {"1", "1", "25", "1", "1", "1", "2", "6", "1", "1\t1\t1", "0", "2\t2\t2", "1", "0", "1", "3\t3\t3", "0.25",
          "0.75"}},
        {section::kTrackEventOldest,
         {"2", "Ev", "10\t20\t30", "1", "2", "12.5", "10", "1.5", "1", "0", "1", "2", "1\t2", "3\t4", "-1", "1",
          "0.5"}},
        {section::kTrackEventOld1054,
         {"2", "Ev", "10\t20\t30", "1", "2", "12.5", "10", "1.5", "1", "0", "1", "2", "1\t2", "3\t4", "0\t1", "1\t2",
          "-1", "1", "0.5"}},
        {section::kTrackEventOld1078,
         {"2", "Ev", "10\t20\t30", "1", "0", "3", "10", "30", "1", "0", "1", "2", "1\t2", "3\t4", "0\t1", "1\t2", "-1",
          "1", "0.5"}},
        {section::kTrackEventOld1083,
         {"2",    "Ev", "10\t20\t30", "1",   "6", "0.25", "10", "30", "1", "0", "1", "2",  "1\t2", "3\t4", "0\t1",
          "1\t2", "1",  "0",          "5.5", "0", "1",    "2",  "-1", "3", "4", "5", "-1", "-1",   "1",    "0.5"}},
        {section::kTrackEventOld1103,
         {"2",    "Ev", "10\t20\t30", "1",   "6", "0.25", "10", "30", "1", "0", "1", "2",  "1",  "1\t2", "3\t4", "0\t1",
          "1\t2", "1",  "0",          "5.5", "0", "1",    "2",  "-1", "3", "4", "5", "-1", "-1", "1",    "0.5"}},
        {section::kSourceCombOld, {"1", "0", "C", "1\t2\t3", "0", "2", "0", "1", "1", "1", "-1", "0", "0.5"}},
        {section::kGlobalCombOld, {"0", "G", "1\t2\t3", "1", "3", "0", "0", "1", "0", "-1", "1", "0.25"}},
        {section::kConnection3DOldest, {"1", "2", "1\t2\t3"}},
        {section::kConnection3DOld, {"0", "1", "2", "1\t2\t3"}},
        {section::kReconstruct3DOld, {"1", "0", "1", "1", "0.5", "0.25"}},
    };
    return forms;
}

/// The reader's view of `source` with the recording's source count, as
/// the applier sets it up.
void ReadHead(SettingsTextReader& text, int sources)
{
    // The source count is the second value of section 1000; with 3 sources its values read 30, 3,
    // 30, 0, 1, 0.
    const std::string head = formatC("%s\nHZN_1000\t\n30\n%d\n30\n0\n1\n0\n", kTextFileHeader, sources);
    TextLineSource in(head);
    int count = 0;
    TrackingType type = TrackingType::kNone;
    // Check-only covers the head alone. It is switched off again because the sections read
    // afterwards have to change the engine.
    text.SetCheckOnly(true);
    text.ReadHeader(in, count, type);
    text.SetCheckOnly(false);
}

// Each older section's record gives back the lines it was made of, and they
// are exactly as many as the text reader takes: the section after it is read
// as itself.
TEST(RecordSetOlderForms, EachOlderRecordGivesBackTheSectionTheTextReaderTakes)
{
    for (const OlderForm& form : OlderForms()) {
        SCOPED_TRACE(form.id);
        ASSERT_TRUE(HasRecordLayout(form.id));
        StructSetWriter w;
        ASSERT_TRUE(AddSectionRecord(TextSection{form.id, form.lines}, w));
        const std::vector<std::uint8_t> block = w.Block();
        StructSet set;
        set.ReadAll(block);
        ASSERT_EQ(set.GetRecordCount(form.id), 1);
        // The record has to fill the full size of its layout, however few lines it was made from.
        EXPECT_EQ(static_cast<int>(set.GetRecord(form.id, 0)->Bytes().size()), StructSet::RecordSize(form.id));
        const std::optional<std::string> fragment = RecordToText(*set.GetRecord(form.id, 0));
        ASSERT_TRUE(fragment.has_value());
        const std::vector<TextSection> back = SplitTextSections(*fragment);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].lines, form.lines);

        // A new set-up for each form, so the jitter flag tested below cannot be left over from the
        // form before.
        SettingsSetup setup{{0, 0, 0}};
        setup.records.threeD.rigExists = true;
        SettingsTextReader text(setup.ctx());
        ReadHead(text, 3);
        // The jitter section acts as a marker behind the older one. If the reader took one line
        // too many or too few, the HZN_ heading would be read as a value or a value as a heading,
        // and the flag would not arrive in source 1.
        text.ReadSectionsFor(1, *fragment + formatC("HZN_%d\t\n1\n", section::kJitter));
        EXPECT_FALSE(text.IsDamaged()) << text.Damage();
        EXPECT_TRUE(setup.engine(1).Outputs().IsUseJitterDetection());
    }
}

/// A set of source 1 announcing an arena (number 3, black outline) with
/// `zones` zones and one event.
StructSetWriter ViewOfSourceOne(int zones)
{
    // The 20 at offset 12 is the rate that the test later finds as both the frame rate and the
    // recording rate.
    StructSetWriter w;
    StructSetRecordBuilder view(section::kViewInfo);
    view.I32(4, 1).I32(8, 0).I32(12, 20).I32(16, 1).F32(20, 0.5f).I32(24, 0).I32(28, 1);
    w.Add(view);
    StructSetRecordBuilder arena(section::kArena);
    // The zone count is only announced here; the caller has to add the zone records itself, after
    // the arena.
    arena.I32(4, 3).Text(8, "Arena", 50).I32(68, 0).I32(72, zones);
    w.Add(arena);
    return w;
}

// Adds a zone record and directly after it the circle that gives the zone its shape. The name
// starts at offset 8 and takes 50 bytes, so the next field lies at 58; the 7 at offset 68 is the
// threshold read back from the applied zone.
void AddZone(StructSetWriter& w, int id, const char* name)
{
    StructSetRecordBuilder z(id);
    z.I32(4, 0).Text(8, name, 50).U8(58, 1).I32(68, 7);
    // The old dynamic form carries two more fields, at 76 and 80, than the other forms get here.
    if (id == section::kDynamicZoneOld)
        z.I32(72, 1).I32(76, -1).I32(80, 1);
    else
        z.I32(72, 1);
    w.Add(z);
    StructSetRecordBuilder circle(section::kCircle);
    circle.U8(4, 1).I32(8, 3).F32(12, 100).F32(16, 100).F32(20, 20).F32(24, 20);
    w.Add(circle);
}

// Older records, whose layouts this program never wrote, are passed over
// with a note (a recording made elsewhere would have guessed values
// applied); the newer records of the same sections are applied.
TEST(RecordSetOlderForms, OlderRecordsArePassedOverWithANote)
{
    SettingsSetup setup{{0, 0, 0}};
    // Two zones are announced and three zone records follow, of which only the kZone one is
    // expected to become a zone.
    StructSetWriter w = ViewOfSourceOne(2);
    AddZone(w, section::kZoneOld, "Old zone");
    AddZone(w, section::kDynamicZoneOld, "Old dynamic zone");
    AddZone(w, section::kZone, "Zone");
    const std::vector<std::string> oldBody{"1", "40",      "2",       "3",       "50",        "1",
                                           "0", "1\t2\t3", "4\t5\t6", "7\t8\t9", "10\t11\t12"};
    ASSERT_TRUE(AddSectionRecord(TextSection{section::kBodyOldest, oldBody}, w));
    // The newer body has the threshold 99 where the older has 40, so the value found in the engine
    // tells which record was applied. The second insert position counts the first insertion too:
    // the contour treatment goes to index 2, and the maximum area then to index 6, right behind
    // the 50.
    std::vector<std::string> body = oldBody;
    body[1] = "99";
    body.insert(body.begin() + 2, "1");    // contour treatment
    body.insert(body.begin() + 6, "900");  // maximum area
    ASSERT_TRUE(AddSectionRecord(TextSection{section::kBody, body}, w));
    for (const OlderForm& form : OlderForms())
        if (form.id == section::kTrackEventOld1054) {
            ASSERT_TRUE(AddSectionRecord(TextSection{form.id, form.lines}, w));
        }
    // Two photometry views: the first is the source's.
    for (const char* heatMaps : {"1", "0"})
        ASSERT_TRUE(AddSectionRecord(
            TextSection{section::kPhotoVisualiz, {"2", heatMaps, "0", "0", "1", "1", "1", "0", "1", "1", "0", "1"}},
            w));
    const std::vector<std::uint8_t> block = w.Block();
    StructSet set;
    set.ReadAll(block);

    // These settings are shared by the whole process, so they are cleared last thing before
    // applying; what is read below then comes from the set and not from an earlier test.
    ResetSharedDrawingSettings();
    StructSetSettingsReader reader;
    reader.Reset();
    ASSERT_EQ(reader.ApplyToSource(setup.ctx(), 1, set, false), StructSetApplyResult::kApplied);
    ChannelEngine& e = setup.engine(1);
    // The view's rate reaches the tracking and the recording.
    EXPECT_EQ(e.Source().GetFrameRate(), 20);
    EXPECT_EQ(e.Recording().GetRecordingRate(), 20);
    EXPECT_EQ(e.Tracking().BodySettings().GetBodyThreshold(), 99);
    // The view announces one event, but its record is in an older form, so the list stays empty.
    EXPECT_TRUE(setup.records.sources[1].events.empty());
    {
        std::lock_guard<ChannelEngine> hold(e);
        ASSERT_NE(e.Arena().Access().Get(), nullptr);
        EXPECT_EQ(e.Arena().Access()->number, 3);
        // The black outline of the set is expected back as 1, 0, 0 and not as pure 0, 0, 0.
        EXPECT_EQ(e.Arena().Access()->outlineColor, ZoneColor::FromRgb(1, 0, 0));
        ASSERT_EQ(e.Arena().Access()->ZoneCount(), 1);
        EXPECT_EQ(e.Arena().Access()->Zone(0)->name, "Zone");
        EXPECT_EQ(e.Arena().Access()->Zone(0)->threshold, 7);
    }
    EXPECT_TRUE(VisualizPhotoSettings(1).flag1);
    int passedOver = 0;
    // The comparison gives true or false and adds 1 or 0, which counts the matching notes.
    for (const std::string& n : reader.Notes()) passedOver += n.find("older form") != std::string::npos;
    EXPECT_EQ(passedOver, 4);  // the older body, event and both zone forms
}

}  // namespace
}  // namespace brennot::settings::test
