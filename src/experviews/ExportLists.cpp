/*
 * Keeps the chosen list as copies of offered items and ties the two lists together by label. Add
 * copies rows over and sets the taken mark, Remove clears it, Move only reorders; each first
 * passes its row numbers through Sorted. SetAvailable starts over, emptying the chosen list.
 */
#include "experviews/ExportLists.h"

#include <algorithm>

namespace brennot::experviews {

namespace {

std::vector<int> Sorted(std::vector<int> rows, int count)
{
    // Sorting comes first because unique drops only neighbouring duplicates. With count 3, rows
    // {2, 0, 2, 5} become {0, 2}.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::erase_if(rows, [count](int r) { return r < 0 || r >= count; });
    return rows;
}

}  // namespace

void ExportLists::SetAvailable(std::vector<ExtractItem> items)
{
    available_ = std::move(items);
    for (ExtractItem& it : available_) it.taken = false;
    chosen_.clear();
}

int ExportLists::FindChosen(const std::string& label) const
{
    for (std::size_t i = 0; i < chosen_.size(); ++i)
        if (chosen_[i].label == label) return static_cast<int>(i);
    return -1;
}

void ExportLists::Mark(const std::string& label, bool taken)
{
    for (ExtractItem& it : available_)
        if (it.label == label) it.taken = taken;
}

int ExportLists::Add(std::vector<int> rows, int at)
{
    if (at < 0 || at > static_cast<int>(chosen_.size())) at = static_cast<int>(chosen_.size());
    int added = 0;
    for (int r : Sorted(std::move(rows), static_cast<int>(available_.size()))) {
        ExtractItem& offered = available_[static_cast<std::size_t>(r)];
        // The label is compared with the chosen list as it grows, so two offered rows with one
        // label add one item.
        if (FindChosen(offered.label) >= 0) continue;
        ExtractItem copy = offered;
        copy.taken = false;
        chosen_.insert(chosen_.begin() + at++, std::move(copy));
        offered.taken = true;
        ++added;
    }
    return added;
}

void ExportLists::Remove(std::vector<int> rows)
{
    rows = Sorted(std::move(rows), static_cast<int>(chosen_.size()));
    // Going from the highest row down keeps the lower row numbers valid after each erase.
    for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
        Mark(chosen_[static_cast<std::size_t>(*r)].label, false);
        chosen_.erase(chosen_.begin() + *r);
    }
}

void ExportLists::Move(std::vector<int> rows, int at)
{
    rows = Sorted(std::move(rows), static_cast<int>(chosen_.size()));
    if (at < 0 || at > static_cast<int>(chosen_.size())) at = static_cast<int>(chosen_.size());
    std::vector<ExtractItem> moved;
    int before = 0;  // moved rows above the drop position
    for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
        if (*r < at) ++before;
        moved.insert(moved.begin(), chosen_[static_cast<std::size_t>(*r)]);
        chosen_.erase(chosen_.begin() + *r);
    }
    // `at` counts positions before the erasing, so the moved rows above it are subtracted. Moving
    // rows 0 and 2 of A B C D to 3 leaves B D, inserts at 3 - 2 = 1 and gives B A C D.
    chosen_.insert(chosen_.begin() + (at - before), moved.begin(), moved.end());
}

}  // namespace brennot::experviews
