#pragma once
// The main frame's choice of the current experiment: the checks that the
// running set-up can take an experiment (its sources, its frame size, the
// wavelength of a video file opened for it), its selection with its master
// overlay's settings, and the experiment of the last run made current again.
//
// Threading: user-interface thread only.

#include <string>

namespace brennot {
class StructSet;
}  // namespace brennot

namespace brennot::frame {

class AppContext;
class FrameCore;
class FramePorts;

class FrameExperiments {
public:
    FrameExperiments(FrameCore& core, AppContext& app, FramePorts& ports);

    /// A current experiment is selected.
    bool HasCurrentExperiment() const;
    /// Makes experiment `index` current (index < 0: none) with its master
    /// overlay's settings loaded, after the checks that the running set-up
    /// can take it; a refusal is said and leaves the previous experiment
    /// current as it was. False when refused.
    bool SelectExperiment(int index, bool startup = false);
    /// Photometry mode: an old experiment is refused; the photometry
    /// sources the experiment's sessions recorded are switched on and the
    /// others off (`sourcesChanged` when a flag changed with notice).
    bool CheckExperimentSources(int index, bool& sourcesChanged);
    /// The experiment's settings file against the frame size (cameras; with
    /// files in photometry mode only a missing size refuses).
    bool CheckExperimentFrameSize(int index);
    /// Photometry layout: a video file opened for `source` goes to the
    /// source of its wavelength, as its recorded settings (`recorded`, null
    /// without any) name it. False with the reason in `refusal` otherwise.
    bool CheckVideoFileSource(int source, const StructSet* recorded, std::string& refusal) const;
    /// After the current experiment changed: the session mode and the views.
    void UpdateViewsForExperiment();
    /// The experiment current at the last exit becomes current again (read
    /// from the data folder when the list is empty) with the overlay that
    /// was current then; nothing when it is gone or refused.
    void RestoreLastExperiment();
    /// Taken as a current experiment (and overlay) besides the list's own.
    bool experimentSelected = false;
    bool overlaySelected = false;

private:
    FrameCore& core_;
    AppContext& app_;
    FramePorts& ports_;
};

}  // namespace brennot::frame
