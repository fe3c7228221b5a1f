#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "engine/log/ZorvLog.h"
#include "settings/SettingsEngineElements.h"
#include "settings/SettingsFixture.h"

namespace brennot::settings::test {
namespace {

CombinationRecord Combination(int operation, CombinationOperand first, CombinationOperand second)
{
    CombinationRecord c;
    c.operation = operation;
    c.first = first;
    c.second = second;
    return c;
}

// A damaged or hand-edited file can make combinations name themselves,
// directly or through the global list: such links are refused on load, the
// sound ones kept, and a frame's evaluation ends at once.
TEST(CombinationCycles, LinksThatCloseACycleAreRefusedOnLoad)
{
    SettingsSetup s({kRoleBehavior});
    SourceRecords& r = s.records.sources[0];
    r.events.push_back(SpeedEvent(0, 0));
    // 0: OR of itself and the event; 1: AND of the event and global 0;
    // global 0: XOR of source combination 1 and the event.
    r.combinations.push_back(Combination(kCombOr, {0, 0, kEventKindSourceCombination}, {0, 0, kEventKindTrack}));
    r.combinations.push_back(Combination(kCombAnd, {0, 0, kEventKindTrack}, {0, -1, kEventKindGlobalCombination}));
    s.records.globalCombinations.push_back(
        Combination(kCombXor, {1, 0, kEventKindSourceCombination}, {0, 0, kEventKindTrack}));
    zorvui::ZorvLog& log = *zorvui::ZorvLog::Instance();
    const int before = log.Newest();
    ApplyElementsToEngines(s.ctx());
    // Each combination that lost a link is told in the log.
    int told = 0;
    for (int i = before + 1; i <= log.Newest(); ++i)
        told += log.GetRecordMessage(i).find("leads back to itself") != std::string::npos ? 1 : 0;
    EXPECT_EQ(told, 2);

    ChannelEngine& e = s.engine(0);
    std::lock_guard<ChannelEngine> lock(e);
    std::lock_guard<platform::RecursiveLock> events(s.context.events.Lock());
    const HZN_EventComb& self = *e.Events().Combinations().GetCombEvent(0);
    const HZN_EventComb& local = *e.Events().Combinations().GetCombEvent(1);
    const HZN_EventComb& global = *s.context.events.GlobalCombo(0);
    ASSERT_EQ(self.operand1, nullptr);
    EXPECT_EQ(self.operand1Type, -1);
    EXPECT_EQ(self.operand2, e.Events().GetEvent(0).Get());
    // The source-global cycle is cut at the first link that closes it.
    EXPECT_EQ(local.operand1, e.Events().GetEvent(0).Get());
    ASSERT_EQ(local.operand2, nullptr);
    EXPECT_EQ(global.operand1, &local);
    EXPECT_EQ(global.operand2, e.Events().GetEvent(0).Get());

    e.Events().GetEvent(0)->computeBasic.active = true;
    e.Events().Evaluation().SetEventTime(1.0);
    e.Events().Evaluation().EvaluateSourceCombinations();
    EXPECT_FALSE(self.computeBasic.active);  // an operand missing
    EXPECT_FALSE(local.computeBasic.active);
}

}  // namespace
}  // namespace brennot::settings::test
