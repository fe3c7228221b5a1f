#include <gtest/gtest.h>

#include <vector>

#include "engine/events/CombinationEvaluation.h"

namespace brennot::events {
namespace {

HZN_EventComb Comb(int operation, HZN_TrackEventBasic* a, HZN_TrackEventBasic* b)
{
    HZN_EventComb c;
    c.kind = kEventKindSourceCombination;
    c.operation = operation;
    c.operand1 = a;
    c.operand2 = b;
    c.operand1Index = c.operand2Index = 0;
    return c;
}

TEST(CombinationLinks, WhatLeadsBackToACombinationIsFound)
{
    HZN_TrackEvent leaf;
    HZN_EventComb a = Comb(kCombOr, &leaf, nullptr);
    HZN_EventComb b = Comb(kCombAnd, &a, &leaf);    // b -> a
    HZN_EventComb c = Comb(kCombNot, &b, nullptr);  // c -> b -> a
    EXPECT_TRUE(OperandLeadsTo(&a, &a)) << "itself";
    EXPECT_TRUE(OperandLeadsTo(&c, &a)) << "through two others";
    EXPECT_FALSE(OperandLeadsTo(&a, &c));
    EXPECT_FALSE(OperandLeadsTo(&leaf, &a));
    EXPECT_FALSE(OperandLeadsTo(nullptr, &a));
    // Sharing is no cycle: a diamond over one leaf.
    HZN_EventComb d = Comb(kCombXor, &b, &c);
    EXPECT_FALSE(OperandLeadsTo(&a, &d));
}

TEST(CombinationLinks, LoadedCyclesAreCutAndTheRestKept)
{
    HZN_TrackEvent leaf;
    HZN_EventComb self = Comb(kCombOr, nullptr, &leaf);
    self.operand1 = &self;
    HZN_EventComb x = Comb(kCombAnd, &leaf, nullptr);
    HZN_EventComb y = Comb(kCombOr, &x, &leaf);
    x.operand2 = &y;  // x <-> y
    HZN_EventComb sound = Comb(kCombXor, &y, &leaf);
    const std::vector<HZN_EventComb*> broken = BreakOperandCycles({&self, &x, &y, &sound});
    EXPECT_EQ(broken, (std::vector<HZN_EventComb*>{&self, &x}));
    EXPECT_EQ(self.operand1, nullptr);
    EXPECT_EQ(self.operand1Index, -1);
    EXPECT_EQ(self.operand2, &leaf);
    // The first link found to close the x-y cycle goes; y keeps x.
    EXPECT_EQ(x.operand2, nullptr);
    EXPECT_EQ(y.operand1, &x);
    EXPECT_EQ(sound.operand1, &y);
    for (const HZN_EventComb* c : {&self, &x, &y, &sound})
        EXPECT_FALSE(OperandLeadsTo(c->operand1, c) || OperandLeadsTo(c->operand2, c));
}

TEST(CombinationEvaluatorTest, SharedNodesKeepOneValueAndACycleCountsFalse)
{
    HZN_TrackEvent on, off;
    on.computeBasic.active = true;
    // A deep diamond: each level names the one below twice. Computed node
    // by node this is linear; recomputed per path it would be 2^30 calls.
    std::vector<HZN_EventComb> levels(30);
    levels[0] = Comb(kCombOr, &on, &off);
    for (std::size_t k = 1; k < levels.size(); ++k)
        levels[k] = Comb(k % 2 ? kCombAnd : kCombOr, &levels[k - 1], &levels[k - 1]);
    CombinationEvaluator evaluator;
    EXPECT_TRUE(evaluator.Evaluate(&levels.back()));
    // A new pass sees the leaves' new states.
    on.computeBasic.active = false;
    EXPECT_TRUE(evaluator.Evaluate(&levels.back())) << "same pass";
    evaluator.NewPass();
    EXPECT_FALSE(evaluator.Evaluate(&levels.back()));

    HZN_EventComb self = Comb(kCombNot, nullptr, nullptr);
    self.operand1 = &self;
    evaluator.NewPass();
    EXPECT_TRUE(evaluator.Evaluate(&self));  // NOT of the node met again (false)
}

}  // namespace
}  // namespace brennot::events
