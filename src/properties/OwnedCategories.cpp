/*
 * Shows one object's category at a time by decoding the owner from each top item's id, and trims
 * an overlong name in place.
 */
#include "properties/OwnedCategories.h"

#include "properties/SceneRules.h"

namespace brennot::properties {

bool ExpandAndSelectOwner(PropGridModel& grid, int owner, unsigned categoryCode)
{
    for (const auto& cat : grid.TopItems()) cat->SetExpanded(OwnerOfItem(cat->Id()) == owner);
    const zorvui::PropItemId category = OwnedItem(owner, categoryCode);
    // The other categories are already collapsed here, even when false is returned.
    if (grid.Find(category) == nullptr) return false;
    grid.Select(category);
    return true;
}

bool CutLongName(PropItem* item)
{
    if (item == nullptr || static_cast<int>(item->EditText().size()) <= kMaxNameLength) return false;
    item->SetEditText(item->EditText().substr(0, kMaxNameLength));
    return true;
}

}  // namespace brennot::properties
