/*
 * Shows the experiments view in a pane and lets it act on the rest of the program.
 * CreateClientWindow builds the view over the host, then a window for each of its three grids, and
 * a resize of the client lays them out again. Commands go through the pane to the view; the view
 * calls back through the host, which reads the program's state or passes work to the main window,
 * its core and the dialogs. The view exists only after CreateClientWindow, so the command and
 * refresh calls do nothing before that.
 */
#include "app/frame/ui/ExperimentsPane.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/frame/CommandBars.h"
#include "app/frame/PaneIds.h"
#include "app/frame/SettingsConversionHooks.h"
#include "app/frame/ui/CommandIcons.h"
#include "app/frame/ui/MainWindow.h"
#include "engine/sources/SourceChannel.h"
#include "experiments/ExperimentConversion.h"
#include "experiments/HZN_ExperimentList.h"
#include "experiments/ui/CommentDialog.h"
#include "experviews/ExperDialogs.h"
#include "zorvui/ui/GridView.h"

namespace brennot::frame {

using experviews::ExperView;

namespace {

/// The pane's client: the three grids laid out as the view lays them out.
class ExperClient : public QWidget {
public:
    explicit ExperClient(QWidget* parent, std::function<void()> layOut) : QWidget(parent), layOut_(std::move(layOut))
    {
        setObjectName(QStringLiteral("ExperView"));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // Resizes can arrive while the grid windows are still being made; LayOut returns early for
        // those.
        QWidget::resizeEvent(event);
        if (layOut_) layOut_();
    }

private:
    std::function<void()> layOut_;
};

/// The experiment options dialog over its form; true on OK.
bool RunOptionsDialog(QWidget* parent, experviews::ExperOptionsForm& form)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Experiment Options"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* ask = new QCheckBox(QStringLiteral("Show dialog to enter session comment before start recording even if "
                                             "sessions don't have variables"),
                              &dialog);
    ask->setObjectName(QStringLiteral("c1147"));
    ask->setChecked(form.alwaysAskComment);
    layout->addWidget(ask);
    auto* version = new QLabel(QString::fromStdString(form.VersionText()), &dialog);
    version->setObjectName(QStringLiteral("c1161"));
    layout->addWidget(version);
    auto* group = new QGroupBox(
        QStringLiteral("When in File mode, always start an experiment with non-zero number of sessions in:"), &dialog);
    group->setObjectName(QStringLiteral("c1166"));
    auto* radios = new QVBoxLayout(group);
    const char* names[] = {"View Sessions As Recorded", "Analyze Session Data", "Add New Sessions"};
    std::array<QRadioButton*, 3> buttons{};
    for (int m = 0; m < 3; ++m) {
        auto* b = new QRadioButton(QString::fromLatin1(names[m]), group);
        // Gives c1163, c1164 and c1165, in the order of the names above.
        b->setObjectName(QStringLiteral("c%1").arg(1163 + m));
        // With Qt's own exclusivity off, the buttons start exactly as the form says, which may be
        // with none checked. The click handler below then keeps at most one checked.
        b->setAutoExclusive(false);
        b->setChecked(form.modeChecked[static_cast<std::size_t>(m)]);
        QObject::connect(b, &QRadioButton::clicked, b, [&form, &buttons, m] {
            form.ChooseMode(m);
            // A click on a checked, non-exclusive button unchecks it, so the chosen one is set
            // again here along with clearing the others: a click on m = 1 always ends as off, on,
            // off. setChecked does not emit clicked, so the handler does not call itself.
            for (int k = 0; k < 3; ++k) buttons[static_cast<std::size_t>(k)]->setChecked(k == m);
        });
        buttons[static_cast<std::size_t>(m)] = b;
        radios->addWidget(b);
    }
    layout->addWidget(group);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(box);
    // The radio clicks have already changed the form by now, while the check box is read only
    // after OK. On false the caller must therefore drop the form, as EditOptions does.
    if (dialog.exec() != QDialog::Accepted) return false;
    form.alwaysAskComment = ask->isChecked();
    return true;
}

}  // namespace

// ---- The frame side of the view --------------------------------------------------

class ExperimentsPane::Host : public experviews::ExperViewHost {
public:
    Host(MainWindow& main, ExperimentsPane& pane) : main_(main), pane_(pane) {}

    AppContext& App() { return main_.Core().App(); }
    const AppContext& App() const { return main_.Core().App(); }

    HZN_ExperimentList& List() override { return App().experiments; }
    experviews::SwitchState SwitchNow() const override
    {
        // One snapshot feeds the armed, recording and waiting flags, so they describe the same
        // moment; only analysisRunning is asked for separately.
        const FrameState s = main_.Snapshot();
        experviews::SwitchState w;
        w.armed = s.armed;
        // One source with a pending start is enough to set the flag.
        for (const FrameState::Source& src : s.sources) w.anySourceWaitingToStart |= src.startPending;
        w.analysisRunning = IsBusy();
        w.recordingStarted = s.recordingAll;
        w.anySourceRecording = s.anySourceRecording;
        w.waitingToStart = s.startDelayAll;
        return w;
    }
    void PostSelectExperiment(int index) override
    {
        // The selection is posted as a message carrying the index in its last argument, not
        // carried out in this call.
        App().messages.Post(kMsgSelectExperiment, 0, static_cast<std::int64_t>(index));
    }
    int VideoConfiguration() const override { return main_.Core().SourceModes().VideoConfiguration(); }
    int SourceCount() const override { return App().channels.SourceCount(); }
    bool SourcesReady() const override
    {
        // Source 0 alone decides: its slot must exist and have an engine.
        const SourceChannel* slot = App().channels.Slot(0);
        return slot && slot->Engine();
    }
    bool IsArmed() const override { return App().control.IsArmed(); }
    bool AllSourcesRecording() const override { return App().control.AreAllSourcesRecording(); }
    bool IsBusy() const override
    {
        // Busy means the list's own busy state or any of the three export jobs. SwitchNow reports
        // the same answer as analysisRunning, so a running export counts there too.
        const HZN_ExperimentList& list = App().experiments;
        bool busy = list.IsBusy();
        for (StoreJob job : {StoreJob::kSessionExport, StoreJob::kGroupExport, StoreJob::kFrameExport})
            busy = busy || list.IsJobRunning(job);
        return busy;
    }
    void CloseVideoFiles() override
    {
        for (int i = 0; i < FrameCore::kSourceCount; ++i) main_.Core().Playback().CloseVideoFileOfSource(i);
    }
    void ShowMessage(const std::string& text) override { main_.ShowMessage(text); }
    bool AskYesNo(const std::string& question) override { return main_.AskYesNo(question); }
    HZN_Experiment* NewExperiment() override
    {
        std::string error;
        HZN_Experiment* made = main_.GetExperimentDialogs().NewExperiment(&error);
        // Cancelling leaves the error empty and shows nothing. An experiment made with a warning
        // is not reported again, because the dialog code has already shown it.
        if (!made && !error.empty()) main_.ShowMessage(error);
        return made;
    }
    void RestoreFactorySettings() override { main_.Core().SettingsFiles().RestoreFactorySettings(); }
    void ChangeRecordingFolder() override
    {
        const std::string start = List().Root().string();
        // The conversion at the end belongs to the file dialog's branch only; chooseFolder already
        // returns a std::string. Either way an empty result means cancelled, and the folder stays
        // as it is.
        const std::string folder = pane_.chooseFolder ? pane_.chooseFolder()
                                                      : QFileDialog::getExistingDirectory(
                                                            &main_, QStringLiteral("Select folder with experiments:"),
                                                            QString::fromStdString(start))
                                                            .toStdString();
        if (folder.empty()) return;
        main_.Core().ChangeRecordingFolder(folder);
        main_.Core().LogBoth("C157", "Recording folder changed to %s", folder.c_str());
    }
    void ShowOverlayManager() override { main_.ShowOverlayManager(); }
    bool ConvertCurrentExperiment(std::string* error) override
    {
        // The hooks get the address of this string, so it is declared before them and outlives the
        // conversion.
        std::string settingsError;
        // The hooks keep the context: it lives as long as they do.
        const settings::SettingsContext context = main_.Core().Settings();
        const ConversionHooks hooks = MakeConversionHooks(context, &settingsError);
        bool changed = false;
        const bool ok = ConvertExperiment(List(), List().GetCurrentExperiment(), hooks, &changed, error);
        // The hooks' message is only a fallback: it fills the caller's error when the conversion
        // failed without giving a text of its own.
        if (!ok && error && error->empty()) *error = settingsError;
        return ok;
    }
    std::optional<std::string> EditComment(const std::string& current) override
    {
        // No value means the edit was cancelled. An empty string is a real answer, so callers must
        // tell the two apart.
        if (pane_.editComment) return pane_.editComment(current);
        CommentDialog dialog(false, current, &main_);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.Text();
    }
    void EditOptions() override
    {
        FrameCore& core = main_.Core();
        // The form works on copies of the options, and nothing is written back until OK.
        experviews::ExperOptionsForm form(List().CurrentExperiment(), core.frameState.sessionCommentDialog,
                                          List().GetDefaultSessionMode());
        const bool ok = pane_.editOptions ? pane_.editOptions(form) : RunOptionsDialog(&main_, form);
        if (!ok) return;
        core.frameState.sessionCommentDialog = form.alwaysAskComment;
        // ModeAtOk may give no mode, and then the default stays unchanged. When there is one, the
        // list and the frame state are set together so that they keep agreeing.
        if (const std::optional<int> mode = form.ModeAtOk()) {
            List().SetDefaultSessionMode(*mode);
            core.frameState.defaultSessionMode = *mode;
        }
    }
    void ExperimentDeleted() override { main_.Core().Experiments().UpdateViewsForExperiment(); }
    std::string RecordingFolder() const override { return App().experiments.Root().string(); }

private:
    MainWindow& main_;
    ExperimentsPane& pane_;
};

// ---- The pane ------------------------------------------------------------------------

ExperimentsPane::ExperimentsPane(MainWindow& main)
    : ZorvPane(kPaneExperiments), main_(main), host_(std::make_unique<Host>(main, *this))
{
    SetToolbar(365, QStringLiteral("Experiments"));
}

// client_ is a QPointer, so it is null if Qt's parent has already deleted the window, and deleting
// null does nothing. After this body the members go in reverse order: view_ before host_, which
// the view was built on.
ExperimentsPane::~ExperimentsPane()
{
    // The grids' windows go before the grids they show.
    delete client_.data();
}

QWidget* ExperimentsPane::CreateClientWindow(QWidget* parent)
{
    // The view comes first because the grid windows are built on its grids. InitialUpdate runs
    // once all three windows exist.
    view_ = std::make_unique<ExperView>(*host_);
    client_ = new ExperClient(parent, [this] { LayOut(); });
    configView_ = new zorvui::GridView(view_->ConfigGrid(), client_);
    configView_->setObjectName(QStringLiteral("c1108"));
    // LayOut gives this grid a height worked out from its rows, so it needs no scroll bars.
    configView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    configView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    experimentView_ = new zorvui::GridView(view_->ExperimentGrid(), client_);
    experimentView_->setObjectName(QStringLiteral("c1090"));
    descriptorView_ = new zorvui::GridView(view_->DescriptorGrid(), client_);
    descriptorView_->setObjectName(QStringLiteral("c1106"));
    view_->InitialUpdate();
    // The toolbar, docked at the left: its commands in their order,
    // separators where shown, each a 24-pixel picture with its name as the
    // tooltip. No captions: beside the pictures they would widen the bar to
    // the longest one ("Original Overlay") and take that from the grids.
    struct Tool {
        int id;
        const char* caption;
        const char* tip;
    };
    // An id of 0 stands for a separator; its texts are null and are never read.
    const Tool tools[] = {
        {experviews::kCmdRecordingFolder, "Rec Folder", "Change Recording Folder"},
        {0, nullptr, nullptr},
        {experviews::kCmdAddExperiment, "Add Exper", "Add new experiment"},
        {experviews::kCmdDeleteExperiment, "Delete Exper", "Delete selected experiment"},
        {0, nullptr, nullptr},
        {experviews::kCmdOverlays, "Overlays", "Edit and select overlays"},
        {experviews::kCmdRestoreOriginalOverlay, "Original Overlay", "Restore original overlay for the experiment"},
        {experviews::kCmdExperimentOptions, "Options", "Experiment Options"},
        {experviews::kCmdExperimentComment, "Comment", "View or edit experiment comment"},
        {0, nullptr, nullptr},
        {experviews::kCmdConvertExperiment, "Convert",
         "Convert experiment to its new version with flexible scenes per session"},
    };
    for (const Tool& t : tools) {
        if (t.id == 0) {
            AddToolbarSeparator();
            continue;
        }
        // A command for which no action comes back is left without picture and tooltip, and the
        // loop goes on.
        if (QAction* a = AddToolbarCommand(t.id, QString::fromLatin1(t.caption))) {
            a->setIcon(CommandIcon(IconLookOf(t.id)));
            a->setToolTip(QString::fromLatin1(t.tip));
        }
    }
    if (QToolBar* bar = Toolbar()) {
        bar->setIconSize(QSize(24, 24));
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    SetToolbarPosition(2);  // docked left
    return client_;
}

void ExperimentsPane::LayOut()
{
    // descriptorView_ is the last of the three windows to be made, so once it is there the other
    // two are as well.
    if (!client_ || !descriptorView_) return;
    const QRect r = client_->rect();
    const zorvui::GridModel& config = view_->ConfigGrid().Model();
    // The top grid gets a fixed height and the list about three fifths of what is left. With rows
    // and heading of 20 pixels h1 is 60 + 30 + 4 = 94; in a client 300 high, rest is 206 and list
    // is 41 * 3 = 123. The descriptors take the remaining 83, including what the whole-number
    // division drops, so no gap stays at the bottom.
    const int h1 = static_cast<int>(3 * config.DefaultRowHeight() + 1.5 * config.TopHeadingHeight()) + 4;
    const int rest = r.height() - h1;
    const int list = (rest / 5) * 3;
    configView_->setGeometry(0, 0, r.width(), h1);
    experimentView_->setGeometry(0, h1, r.width(), list);
    descriptorView_->setGeometry(0, h1 + list, r.width(), r.height() - h1 - list);
    // The size hint gives a width even while the bar is hidden, so the column fit does not depend
    // on whether it shows at the moment.
    const int bar = experimentView_->verticalScrollBar()->sizeHint().width();
    view_->ExperimentGrid().FitNameColumn(r.width(), bar);
    view_->DescriptorGrid().FitValueColumn(r.width(), bar);
}

void ExperimentsPane::Refresh()
{
    if (view_) view_->Refresh();
}

// False before the view is made, as for a command the view does not handle.
bool ExperimentsPane::HandleCommand(int id) { return view_ && view_->HandleCommand(id); }

bool ExperimentsPane::UpdateCommand(int id, CommandState& state)
{
    // The view has its own state type, so the flags are copied in and, only if it knows the
    // command, copied back. On false the caller's state is untouched.
    experviews::CommandUiState s{state.visible, state.enabled};
    if (!view_ || !view_->UpdateCommand(id, s)) return false;
    state.visible = s.visible;
    state.enabled = s.enabled;
    return true;
}

}  // namespace brennot::frame
