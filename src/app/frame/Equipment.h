#pragma once
// The outside equipment the program works with, chosen by name: which
// choices there are, the engines' equipment flags each gives, and whether
// the recording may then be armed for the equipment to start it.

#include <array>
#include <cstdint>
#include <string>

namespace brennot::frame {

/// The choices in their fixed order: the first three leave the recording
/// to be started from outside (flags 0), the last four only from the
/// program (flags 3).
inline constexpr std::array<const char*, 7> kEquipmentChoices{
    "Vantor Ruvo",
    "Vantor Recorder 2.3 or later + K-NODE",
    "Other equipment controlling Mirvel",
    "Vantor Recorder 2.3 or later + RBOX",
    "Vantor Recorder 2.2 or earlier",
    "Other equipment controlled by Mirvel",
    "External equipment controlled by Vorsk",
};
/// What the equipment dialog offers.
inline constexpr std::array<const char*, 2> kEquipmentDialogChoices{"Vantor Ruvo",
                                                                    "External equipment controlled by Vorsk"};
inline constexpr const char* kDefaultEquipment = "Vantor Ruvo";

/// The choice as stored: one of the seven, else the default.
std::string ValidEquipmentChoice(const std::string& choice);
/// The engines' equipment flags of a choice (an unknown one is the default's).
std::uint32_t EquipmentFlagsOf(const std::string& choice);
/// Flags 0: the outside equipment may start the recording, so Arm is offered.
inline bool EquipmentAllowsArm(std::uint32_t flags) { return (flags & 2u) == 0; }

}  // namespace brennot::frame
