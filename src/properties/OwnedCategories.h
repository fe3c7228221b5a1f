#pragma once
// The windows whose grid is one category for each object they edit (a
// tracking event, a combination): the item ids carry the object + 1 in their
// high 16 bits and the item's code in the low 16 (id 0 is no object's), and
// one object's category is shown expanded and selected at a time; a name
// typed longer than a name may be is cut as it is typed.

#include "properties/PropGridModel.h"

namespace brennot::properties {

constexpr zorvui::PropItemId OwnedItem(int owner, unsigned code)
{
    return (static_cast<zorvui::PropItemId>(owner + 1) << 16) | (code & 0xFFFFu);
}
/// The object of an item id, -1 for id 0.
constexpr int OwnerOfItem(zorvui::PropItemId id) { return static_cast<int>(id >> 16) - 1; }
constexpr unsigned CodeOfOwnedItem(zorvui::PropItemId id) { return id & 0xFFFFu; }

/// Expands the top categories of object `owner` and collapses the others,
/// then selects `owner`'s category (code `categoryCode`) when the grid has
/// it; true when it did. The caller keeps its handlers quiet meanwhile.
bool ExpandAndSelectOwner(PropGridModel& grid, int owner, unsigned categoryCode);

/// Cuts the text being typed into an object's name item to kMaxNameLength
/// characters; true when it was longer (the caller beeps). Nothing for a
/// null item.
bool CutLongName(PropItem* item);

}  // namespace brennot::properties
