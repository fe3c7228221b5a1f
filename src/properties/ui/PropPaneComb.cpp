/*
 * Docks the combination-events grid of one source, or the global one when the source is negative.
 * The constructor only settles title and toolbar; CreateClientWindow makes the window, enters it
 * in the shared table and then builds the widget over the window's grid. The command overrides
 * pass on to that window and do nothing while there is none.
 */
#include "properties/ui/PropPaneComb.h"

namespace brennot::properties {

namespace {
constexpr int kSourceCommands[] = {kCmdAddComb, kCmdDeleteComb};
constexpr int kGlobalCommands[] = {kCmdAddGlobalComb, kCmdDeleteGlobalComb};
}  // namespace

PropPaneComb::PropPaneComb(int paneId, int source, SceneHost& scene, CombHost& host, CombWindowTable& windows,
                           bool photometryMode, bool photometrySource, bool textBelowIcons)
    : ScenePaneBase(paneId, source, scene, textBelowIcons),
      combHost_(host),
      windows_(windows),
      title_(CombPaneTitle(source, photometryMode, photometrySource))
{
    SetToolbar(source < 0 ? 239 : 389, QString::fromStdString(title_));
}

PropPaneComb::~PropPaneComb()
{
    // Without a client nothing was entered in the table. The entry goes while the window still
    // lives, since window_ is destroyed only after this body.
    if (window_) windows_.Clear(source_, window_.get());
    delete widget_.data();  // before the grid it shows
}

QString PropPaneComb::GetPaneTitle() const { return QString::fromStdString(title_); }

QWidget* PropPaneComb::CreateClientWindow(QWidget* parent)
{
    window_ = std::make_unique<PropWndComb>(source_, host_, combHost_);
    windows_.Set(source_, window_.get());
    QWidget* client = MakeClient(parent, window_->Grid(), source_ < 0 ? kGlobalCommands : kSourceCommands, 2);
    window_->RebuildGrid();
    RefreshToolbar();
    return client;
}

properties::CommandState PropPaneComb::StateOf(int command) const
{
    if (!window_) return {};
    properties::CommandState st = window_->StateOf(command);
    return st;
}

void PropPaneComb::Run(int command)
{
    if (window_) window_->RunCommand(command);
}

void PropPaneComb::DeleteKey()
{
    if (window_) window_->OnDeleteKey();
}

}  // namespace brennot::properties
