#include "properties/OwnedCategories.h"

namespace brennot::properties {

bool ExpandAndSelectOwner(PropGridModel& grid, int owner, unsigned categoryCode)
{
    for (const auto& cat : grid.TopItems()) cat->SetExpanded(OwnerOfItem(cat->Id()) == owner);
    const zorvui::PropItemId category = OwnedItem(owner, categoryCode);
    if (grid.Find(category) == nullptr) return false;
    grid.Select(category);
    return true;
}

}  // namespace brennot::properties
