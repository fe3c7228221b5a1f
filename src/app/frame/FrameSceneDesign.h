#pragma once
// The main frame's side of scene editing: what a video view's edit brings
// about beyond its own source (saving the changed shapes into the current
// overlay's settings file, handing new shapes to the other behaviour
// sources, mirroring fibre moves, the experiment list's scene job), the
// deletions, and Copy Zone and Copy Fiber.
//
// Propagation rule: a new shape of the arena (or of zone z) goes to every
// other behaviour source whose arena (zone z) holds fewer shapes than this
// source's; a deletion of shape k goes to every other behaviour source whose
// arena (zone z) held the same shapes, in the same order, as this source's
// did before the deletion (so that scenes kept identical stay identical,
// and a scene edited on its own is left alone).
//
// Threading: user-interface thread; one engine lock at a time.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/frame/DesignCopier.h"
#include "experiments/HZN_ExperimentList.h"
#include "properties/SceneHost.h"
#include "views/ArenaEditController.h"

namespace brennot::frame {

class AppContext;
class FrameCore;
class FramePorts;

class FrameSceneDesign {
public:
    FrameSceneDesign(FrameCore& core, AppContext& app, FramePorts& ports);

    /// The arena editor (a window of its own once built).
    void SetEditor(views::ArenaEditorLink* editor) { editor_ = editor ? editor : &none_; }
    views::ArenaEditorLink& Editor() { return *editor_; }

    /// What a view's controller needs to know of `source` now.
    views::EditContext EditContextOf(int source);
    /// What the scene windows of `source` may edit now: the experiment, the
    /// recordings and arming, the sessions viewed, the jobs.
    properties::SceneEditInputs EditInputsOf(int source) const;
    /// A change spanning several sources holds the experiment's settings
    /// saves until it ends: nested, the outermost release saves once.
    void HoldSaves(bool on);
    /// After a view applied an edit to its own source's engine: boxes, log
    /// lines, the records, propagation, the fibre mirror and the scene job.
    void OnEdit(int source, const views::EditEffects& effects);

    /// A command of a view's context menu (views::kCmdDeleteArenaShape ...).
    bool OnViewCommand(int source, int command, int zone, int shape);

    // Deletions (the arena editor and the views' commands). False when
    // nothing was deleted.
    bool DeleteArenaShape(int source, int shape);
    bool DeleteZoneShape(int source, int zone, int shape);
    bool DeleteAllArenaShapes(int source);
    bool DeleteAllZoneShapes(int source, int zone);
    /// Copy Zone (behaviour sources) and Copy Fiber (photometry sources).
    bool CopyZoneInView(int source, int zone);
    bool CopyFiberInView(int source, int zone);

    // Duplicate All Settings from a camera (33223-33230) or a file source
    // (33231-33238): the design of `source` onto every other source in use,
    // then saved into the current experiment. The file variant copies no
    // combination events and leaves every source in Retrack AVI. False when
    // only one source of the kind is in use.
    bool DuplicateSourceSettings(int source);
    bool DuplicateFileSourceSettings(int source);
    /// Every other source loses its arena, zones, sequences, events and
    /// connections; the program's combination events go (C205).
    void ClearDesignOfOtherSources(int source);
    /// Every other source's windows show its copied design: its Source,
    /// tracker (with its connections), sequence and event windows, its video
    /// view and arena editor; then the event statistics and the display.
    void RefreshOtherSourceWindows(int source);

    DesignCopier& Copier() { return copier_; }
    /// With video files and a session's data analysed, that session's scene
    /// file rewritten from its source's arena; true when written.
    bool SaveSessionSceneIfAnalysing();
    /// The height of the top and bottom bands of a photometry frame that
    /// fibres keep out of: the lines the time code and the file name take.
    static int ReservedBandHeight(int frameHeight);

private:
    ChannelEngine* Engine(int source) const;
    /// The other sources that take part in propagation.
    std::vector<int> OtherTrackingSources(int source) const;
    /// The changed shapes' records (and their owners') in the current
    /// overlay's settings file.
    void SaveShapeRecords(const std::vector<views::ShapeRecord>& shapes);
    void Log(const char* code, const std::string& text);
    /// While an overlay job runs, a change that needs the sessions rewritten
    /// is refused before it is made (said as its job's refusal). True then.
    bool RefusedWhileJobRuns(int kind, int zone = -1, int shape = -1);
    /// The sources a deletion from `source`'s arena (zone -1) or zone takes
    /// part in: `source` and every other whose shapes there were `before`;
    /// a zone that events use and that would be left empty (`all`: every
    /// shape goes) stays as it is.
    std::vector<int> DeletionTargets(int source, int zone, const HZN_BasicZOI& before, bool all) const;
    /// The size read-out of a shape for the arena editor (empty without the shape).
    std::string ReadoutOf(int source, int zone, int shape);
    /// The other sources in use of the current configuration.
    std::vector<int> OtherSourcesInUse(int source) const;
    /// Sources, tracking, scene, sequences and tracking events of `source`
    /// onto every target, each category logged once.
    void CopyDesign(int source, const std::vector<int>& targets, bool files);

    FrameCore& core_;
    AppContext& app_;
    FramePorts& ports_;
    DesignCopier copier_;
    int holds_ = 0;
    std::optional<HZN_ExperimentList::PropertiesUpdate> hold_;  ///< while holds_ > 0
    views::NoArenaEditor none_;
    views::ArenaEditorLink* editor_ = &none_;
};

}  // namespace brennot::frame
