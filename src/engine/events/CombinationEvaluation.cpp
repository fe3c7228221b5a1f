/*
 * Evaluates combination trees by recursion, with memo_ holding one result per combination, and
 * walks the same operand links to find and cut cycles. NewPass has to run before each pass, or
 * Evaluate returns results computed from earlier active flags.
 */
#include "engine/events/CombinationEvaluation.h"

#include <algorithm>

namespace brennot::events {

namespace {

const HZN_EventComb* asCombination(const HZN_TrackEventBasic* node)
{
    // The kind alone decides the cast, which has no runtime check: a node of any kind but track or
    // input must really be an HZN_EventComb.
    return node != nullptr && node->kind != kEventKindTrack && node->kind != kEventKindInput
               ? static_cast<const HZN_EventComb*>(node)
               : nullptr;
}

}  // namespace

bool CombinationEvaluator::Evaluate(const HZN_TrackEventBasic* node) { return EvaluateAtDepth(node, 0); }

bool CombinationEvaluator::EvaluateAtDepth(const HZN_TrackEventBasic* node, int depth)
{
    if (node == nullptr || depth > kMaxDepth) return false;
    if (node->kind == kEventKindTrack) return node->computeBasic.active.Load();
    const HZN_EventComb* c = asCombination(node);
    if (c == nullptr) return false;
    for (const auto& [seen, state] : memo_)
        if (seen == node) return state == State::kTrue;  // computing: a cycle counts false
    // An index, not a reference: the recursion below appends to memo_ and may move its storage.
    const std::size_t slot = memo_.size();
    memo_.emplace_back(node, State::kComputing);
    bool r = false;
    switch (c->operation) {
    case kCombAnd:
        // Stops at the first false operand, so the second may stay uncomputed in this pass. The OR
        // case computes both.
        r = c->operand1 && c->operand2 && EvaluateAtDepth(c->operand1, depth + 1) &&
            EvaluateAtDepth(c->operand2, depth + 1);
        break;
    case kCombOr:
        if (c->operand1 && c->operand2) {
            const bool a = EvaluateAtDepth(c->operand1, depth + 1);
            const bool b = EvaluateAtDepth(c->operand2, depth + 1);
            r = a || b;
        }
        break;
    // A missing operand gives false, but an operand that itself counts false, such as an input
    // event, gives true.
    case kCombNot: r = c->operand1 && !EvaluateAtDepth(c->operand1, depth + 1); break;
    case kCombXor:
        r = c->operand1 && c->operand2 &&
            (EvaluateAtDepth(c->operand1, depth + 1) != EvaluateAtDepth(c->operand2, depth + 1));
        break;
    default: break;
    }
    memo_[slot].second = r ? State::kTrue : State::kFalse;
    return r;
}

bool OperandLeadsTo(const HZN_TrackEventBasic* from, const HZN_TrackEventBasic* target)
{
    if (from == nullptr || target == nullptr) return false;
    // Depth first over the links, each node visited once.
    std::vector<const HZN_TrackEventBasic*> pending{from};
    // Keeps the walk finite even when the links already contain a cycle.
    std::vector<const HZN_TrackEventBasic*> visited;
    while (!pending.empty()) {
        const HZN_TrackEventBasic* node = pending.back();
        pending.pop_back();
        if (node == target) return true;
        if (std::find(visited.begin(), visited.end(), node) != visited.end()) continue;
        visited.push_back(node);
        if (const HZN_EventComb* c = asCombination(node)) {
            if (c->operand1) pending.push_back(c->operand1);
            if (c->operand2) pending.push_back(c->operand2);
        }
    }
    return false;
}

std::vector<HZN_EventComb*> BreakOperandCycles(const std::vector<HZN_EventComb*>& combinations)
{
    std::vector<HZN_EventComb*> broken;
    for (HZN_EventComb* c : combinations) {
        if (c == nullptr) continue;
        bool lost = false;
        // Each link is checked with the other one in place: a cycle through
        // either is cut at the first link found to close it.
        if (c->operand1 && OperandLeadsTo(c->operand1, c)) {
            // Cut at once, so later checks see the shortened links. If A and B name each other and
            // A comes first, A loses its operand, B then no longer leads to itself and keeps its
            // own, and only A is returned.
            c->operand1 = nullptr;
            c->operand1Index = c->operand1Source = c->operand1Type = -1;
            lost = true;
        }
        if (c->operand2 && OperandLeadsTo(c->operand2, c)) {
            c->operand2 = nullptr;
            c->operand2Index = c->operand2Source = c->operand2Type = -1;
            lost = true;
        }
        if (lost) broken.push_back(c);
    }
    return broken;
}

}  // namespace brennot::events
