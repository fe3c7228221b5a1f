/*
 * Looks equipment choices up by exact text in the fixed list, whose order decides their flags.
 */
#include "app/frame/Equipment.h"

#include <algorithm>

namespace brennot::frame {

std::string ValidEquipmentChoice(const std::string& choice)
{
    const bool known = std::find(kEquipmentChoices.begin(), kEquipmentChoices.end(), choice) != kEquipmentChoices.end();
    return known ? choice : kDefaultEquipment;
}

std::uint32_t EquipmentFlagsOf(const std::string& choice)
{
    const auto at = std::find(kEquipmentChoices.begin(), kEquipmentChoices.end(), choice);
    if (at == kEquipmentChoices.end()) return 0;
    // The fourth choice stands at position 3 and gives 3; the third, at position 2, gives 0.
    return at - kEquipmentChoices.begin() < 3 ? 0u : 3u;
}

}  // namespace brennot::frame
