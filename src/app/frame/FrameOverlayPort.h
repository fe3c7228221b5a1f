#pragma once
// What the overlay dialogs ask of the main frame's settings loaders: another
// overlay's settings checked against the current experiment before they are
// copied into a new overlay, an overlay's settings made the live ones, and
// the overlay picker's check. The checks change nothing.
//
// Threading: user-interface thread.

#include "experiments/OverlayListFile.h"

namespace brennot::frame {

class FrameCore;
class FramePorts;

class FrameOverlayPort : public OverlaySettingsPort {
public:
    FrameOverlayPort(FrameCore& core, FramePorts& ports) : core_(core), ports_(ports) {}
    bool CheckOverlaySettings(const std::filesystem::path& settings, const std::filesystem::path& analysis) override;
    bool ApplyOverlaySettings(const std::filesystem::path& settings) override;
    /// Whether a settings file of another experiment could be taken as it
    /// stands (a readable settings file that fits the set-up); the refusal is
    /// shown. Nothing is applied and no path is kept.
    bool SettingsFit(const std::filesystem::path& settings);

private:
    FrameCore& core_;
    FramePorts& ports_;
};

}  // namespace brennot::frame
