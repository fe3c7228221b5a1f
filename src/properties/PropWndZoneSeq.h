#pragma once
// The zone-sequence window of one source without its widget: the property
// grid of the source's zone sequences (name, outline, fill and the zone of
// every step), the handlers of its items, the toolbar's four commands with
// their enable rules and the Delete key. The Qt pane shows its grid and
// toolbar.
//
// Sequences and their steps are kept in step on every source that tracks:
// a sequence or a step added or deleted here is added or deleted on every
// other such source whose count lags behind, and the change is saved once
// all of them agree (else logged). A step's choices are the zones of the
// engine's arena, with or without a video view.
//
// Threading: user-interface thread only; engine accessors under the
// source's engine lock, left before any message box, other window or save.

#include "properties/PropGridModel.h"
#include "properties/QuietScope.h"
#include "properties/SceneHost.h"
#include "properties/SceneRules.h"

namespace brennot::properties {

/// Items of sequence i: kind 2, index i, sub-index the step (from 1).
enum SequenceField : unsigned {
    kSqCategory = 0,
    kSqName = 1,
    kSqOutline = 2,
    kSqFill = 3,
    kSqZones = 4,
    kSqStep = 5,
};
inline constexpr unsigned kSceneSequence = 2;
constexpr zorvui::PropItemId SequenceItem(int sequence, unsigned field, unsigned sub = 0)
{
    return zorvui::SceneItemId(kSceneSequence, static_cast<unsigned>(sequence), sub, field);
}

class PropWndZoneSeq {
public:
    PropWndZoneSeq(int source, SceneHost& host);
    PropWndZoneSeq(const PropWndZoneSeq&) = delete;
    PropWndZoneSeq& operator=(const PropWndZoneSeq&) = delete;

    int Source() const { return source_; }
    PropGridModel& Grid() { return grid_; }

    void RebuildGrid();
    void OnGridNotify(int code, zorvui::PropItemId id);
    /// Every step's choices again from the arena's zones.
    void RefreshZoneChoices();
    void EnableItems(bool enabled);

    CommandState StateOf(int command) const;
    void RunCommand(int command);
    void OnDeleteKey();

    // Checked operations; false when refused or nothing done.
    bool AddSequence();
    bool DeleteSequence();
    bool AddStep();
    bool DeleteStep();

private:
    friend class QuietScope;
    using Quiet = QuietScope;
    ChannelEngine* Engine() const { return host_.Engine(source_); }
    void AddSequenceItems(int i);
    void FillStepChoices(PropItem& item, int zone);
    std::vector<int> Partners() const;
    /// This source and its partners: the sources a change is saved for.
    std::vector<int> SavedSources() const;
    int SequenceCountOf(int source) const;
    int StepCountOf(int source, int sequence) const;
    /// Whether every tracking source has this source's count (steps of
    /// `sequence`, or sequences for -1).
    bool CountsAgree(int sequence) const;
    void ResetSequenceEvents(int source, int sequence);

    // Per source (this window's or another's engine and open window).
    static void DeleteSequenceAt(SceneHost& host, int source, int sequence);
    static void DeleteStepAt(SceneHost& host, int source, int sequence, int step);

    void OnValueChanged(zorvui::PropItemId id);
    void OnColorChanged(int sequence, bool outline);

    const int source_;
    SceneHost& host_;
    PropGridModel grid_;
    int quiet_ = 0;
    int sequence_ = -1;  ///< the sequence of the selected item, -1 none
};

}  // namespace brennot::properties
