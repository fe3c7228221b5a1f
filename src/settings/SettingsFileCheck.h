#pragma once
// Whether a settings file (either encoding) may be loaded into the set-up as
// it stands, checked before anything is loaded:
// - into an experiment that holds recorded sessions, the file must have been
//   made for the same tracking mode and tracking settings (selected LEDs or
//   markers, motion measure), the same frame size of the first source and
//   the same frame rate, or the sessions would be read with settings they
//   were not recorded with;
// - with live cameras, its frame size must be the cameras' or half or twice
//   it (a scaled file's scene is rescaled after the load).
// A damaged file does not fit either; its loader says why.
//
// Threading: user-interface thread; each engine is read under its lock.

#include <cstdint>
#include <span>
#include <string>

#include "engine/frames/TrackingType.h"
#include "settings/SettingsContext.h"

namespace brennot::settings {

struct SettingsFileFit {
    bool fits = true;
    /// Why not, worded for the user ("Cannot use this settings file, ..." or
    /// "Cannot use this overlay, ..." for an overlay).
    std::string message;
};

SettingsFileFit CheckSettingsFitExperiment(std::span<const std::uint8_t> file, const SettingsContext& context,
                                           TrackingType trackingMode, bool overlay = false);
/// `missingSizeFits`: a file that stores no frame size (an older one) fits,
/// as a load takes it; the overlay and new-experiment checks refuse it.
SettingsFileFit CheckSettingsFitCameras(std::span<const std::uint8_t> file, const SettingsContext& context,
                                        bool overlay = false, bool missingSizeFits = false);

}  // namespace brennot::settings
