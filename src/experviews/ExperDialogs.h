#pragma once
// The logic of the experiments view's two small dialogs, without their
// windows: the comment dialog's texts and colour (experiment or session
// comment), and the experiment options (the session-comment question
// before recording, the database version shown, and the session mode a
// file-mode experiment with sessions starts in).
//
// Threading: user-interface thread.

#include <array>
#include <optional>
#include <string>

#include "zorvui/GridModel.h"

namespace brennot {

class HZN_Experiment;

namespace experviews {

struct CommentDialogTexts {
    std::string title, label;
    zorvui::ColorRef background;
};
/// The session comment's or the experiment comment's.
CommentDialogTexts CommentTexts(bool forSession);

class ExperOptionsForm {
public:
    /// `current` null: no experiment selected.
    ExperOptionsForm(const HZN_Experiment* current, bool alwaysAskComment, int defaultSessionMode);
    /// "Experiment Database Version: 4.1.6", or the N/A text.
    std::string VersionText() const { return versionText_; }
    /// A click on the radio button of mode 0, 1 or 2: that one checked only.
    void ChooseMode(int mode);
    /// The mode OK sets: the one checked when exactly one is; nothing else.
    std::optional<int> ModeAtOk() const;

    bool alwaysAskComment;
    std::array<bool, 3> modeChecked{};

private:
    std::string versionText_;
};

}  // namespace experviews
}  // namespace brennot
