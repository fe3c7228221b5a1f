#include "app/frame/ui/AnalysisPanes.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QCheckBox>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QToolBar>
#include <QValueAxis>
#include <QBarCategoryAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

#include "app/frame/AppContext.h"
#include "app/frame/FrameCore.h"
#include "app/frame/FrameJobs.h"
#include "app/frame/FrameSettingsFiles.h"
#include "app/frame/FrameSourceModes.h"
#include "app/frame/PaneIds.h"
#include "app/frame/ui/CommandIcons.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "experiments/CsvExports.h"
#include "experiments/HZN_Experiment.h"

namespace brennot::frame {

namespace {

/// The grouping descriptor of the current experiment, -1 without one.
bool Grouped(const HZN_ExperimentList& list)
{
    const HZN_Experiment* e = list.CurrentExperiment();
    return e && e->groupingVariable >= 0;
}

}  // namespace

// ---- The two dialogs -------------------------------------------------------------------------

IntervalField::IntervalField(int limit, int value, QWidget* parent) : QSpinBox(parent)
{
    setRange(0, limit);
    setValue(value);
    lineEdit()->setMaxLength(2);
}

QValidator::State IntervalField::validate(QString& input, int& pos) const
{
    // "75" in a minutes field shows 59; what the field then shows is its value.
    input = QString::number(AnalysisIntervalForm::FieldValue(input.left(2).toStdString(), maximum()));
    pos = std::min(pos, static_cast<int>(input.size()));
    return QValidator::Acceptable;
}

namespace {

bool RunIntervalDialog(QWidget* parent, AnalysisIntervalForm& form, const std::function<void(const std::string&)>& warn)
{
    QDialog d(parent);
    d.setWindowTitle(QStringLiteral("Analysis Interval"));
    auto* whole = new QRadioButton(QStringLiteral("Analyze Whole Session"), &d);
    auto* interval = new QRadioButton(QStringLiteral("Interval"), &d);
    auto spin = [&d](int limit, int value) { return new IntervalField(limit, value, &d); };
    QSpinBox* fields[6] = {spin(99, form.startHours), spin(59, form.startMinutes), spin(59, form.startSeconds),
                           spin(99, form.endHours),   spin(59, form.endMinutes),   spin(59, form.endSeconds)};
    auto* grid = new QGridLayout(&d);
    grid->addWidget(whole, 0, 0, 1, 6);
    grid->addWidget(interval, 1, 0, 1, 6);
    const char* labels[3] = {"HH", "MM", "SS"};
    grid->addWidget(new QLabel(QStringLiteral("Begin"), &d), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("End"), &d), 4, 0);
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(labels[i]), &d), 3, i + 1);
        grid->addWidget(fields[i], 2, i + 1);
        grid->addWidget(new QLabel(QString::fromLatin1(labels[i]), &d), 5, i + 1);
        grid->addWidget(fields[i + 3], 4, i + 1);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    grid->addWidget(buttons, 6, 0, 1, 6);
    auto enable = [&] {
        for (QSpinBox* f : fields) f->setEnabled(interval->isChecked());
    };
    (form.wholeSession ? whole : interval)->setChecked(true);
    enable();
    QObject::connect(whole, &QRadioButton::toggled, &d, enable);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, [&] {
        AnalysisIntervalForm next = form;
        next.wholeSession = whole->isChecked();
        int* values[6] = {&next.startHours, &next.startMinutes, &next.startSeconds,
                          &next.endHours,   &next.endMinutes,   &next.endSeconds};
        for (int i = 0; i < 6; ++i) *values[i] = fields[i]->value();
        if (const std::string refusal = next.Check(); !refusal.empty()) {
            warn(refusal);
            return;
        }
        form = next;
        d.accept();
    });
    return d.exec() == QDialog::Accepted;
}

std::optional<int> RunGroupingDialog(QWidget* parent, const std::vector<std::string>& names, int current)
{
    QDialog d(parent);
    d.setWindowTitle(QStringLiteral("Select Variable to Group Sessions"));
    auto* layout = new QVBoxLayout(&d);
    auto* list = new QComboBox(&d);
    list->addItem(QStringLiteral("No Grouping"));
    for (const std::string& n : names) list->addItem(QString::fromStdString(n));
    list->setCurrentIndex(std::clamp(current + 1, 0, static_cast<int>(names.size())));
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return list->currentIndex() - 1;
}

}  // namespace

// ---- Analysis Parameters ---------------------------------------------------------------------

class AnalysisParametersPane::Host : public AnalysisParametersHost {
public:
    Host(MainWindow& main, AnalysisParametersPane& pane) : main_(main), pane_(pane) {}
    FrameCore& Core() const { return main_.Core(); }
    void Warn(const std::string& text) override { main_.ShowMessage(text); }
    bool EditInterval(AnalysisIntervalForm& form) override
    {
        if (pane_.editInterval) return pane_.editInterval(form);
        return RunIntervalDialog(&main_, form, [this](const std::string& t) { Warn(t); });
    }
    std::optional<int> ChooseGrouping(const std::vector<std::string>& names, int current) override
    {
        if (pane_.chooseGrouping) return pane_.chooseGrouping(names, current);
        return RunGroupingDialog(&main_, names, current);
    }
    std::optional<std::filesystem::path> AskSaveFile(const std::filesystem::path& folder, const std::string& proposed,
                                                     const std::string& extension) override
    {
        if (pane_.saveFile) return pane_.saveFile(folder, proposed);
        QFileDialog d(&main_, QString(), QString::fromStdString((folder / proposed).string()),
                      QStringLiteral("Result Files (*.csv)"));
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setDefaultSuffix(QString::fromStdString(extension));
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::nullopt;
        return std::filesystem::path(d.selectedFiles().front().toStdString());
    }
    bool IsChartOpen() const override { return Chart() != nullptr; }
    void ChartSelection(int element, int parameter) override
    {
        if (AnalysisChartView* chart = Chart()) chart->SetSelection(element, parameter);
    }
    void ShowChart() override { main_.ShowAnalysisChart(true); }
    void ShowTable() override { main_.ShowAnalysisReport(true); }
    void ShowGroupTrackView() override { main_.PresentTrackView(kPaneGroupTrack); }
    void RefreshGroupTrackView() override
    {
        if (main_.IsPaneOpen(kPaneGroupTrack)) main_.RefreshPane(kPaneGroupTrack);
    }
    void SaveAnalysisParameters() override { Core().SettingsFiles().SaveAnalysisParameters(); }
    void StartSpeedTableExport(const std::filesystem::path& path) override
    {
        // Every analysed session's track is read: on the exports' worker.
        Core().Jobs().StartSessionExport(FrameJobs::SessionExport::kSpeedTable, path);
    }
    int TrackingMode() const override
    {
        const ExperimentSources* s = Core().App().experiments.Sources();
        return s ? static_cast<int>(s->TrackingType(0)) : 0;
    }
    std::vector<int> TrackedObjects() const override
    {
        std::vector<int> objects;
        const int mode = TrackingMode();
        SourceChannel* slot = Core().App().channels.Slot(0);
        ChannelEngine* e = slot ? slot->Engine() : nullptr;
        if (!e || mode < 2) return objects;
        std::lock_guard<ChannelEngine> hold(*e);
        for (int i = 0; i < (mode == 2 ? 3 : 12); ++i)
            if (mode == 2 ? e->Tracking().LedSettings().IsLedSelected(i)
                          : e->Tracking().MarkerSettings().IsMarkerSelected(i))
                objects.push_back(i);
        return objects;
    }
    bool ViewingRecordedSessions() const override
    {
        const HZN_ExperimentList& list = Core().App().experiments;
        return Core().SourceModes().VideoConfiguration() == kVideoConfigFiles && list.IsViewSessionsMode();
    }

private:
    AnalysisChartView* Chart() const
    {
        auto* pane = dynamic_cast<AnalysisChartPane*>(main_.FindPane(kPaneAnalysisChart));
        return pane ? pane->View() : nullptr;
    }
    MainWindow& main_;
    AnalysisParametersPane& pane_;
};

AnalysisParametersPane::AnalysisParametersPane(MainWindow& main)
    : ZorvPane(kPaneAnalysisParameters), main_(main), host_(std::make_unique<Host>(main, *this))
{
    SetToolbar(385, QStringLiteral("Analysis Parameters"));
}

AnalysisParametersPane::~AnalysisParametersPane()
{
    delete widget_.data();  // before the grid it shows
}

QWidget* AnalysisParametersPane::CreateClientWindow(QWidget* parent)
{
    FrameCore& core = main_.Core();
    window_ = std::make_unique<AnalysisParametersWindow>(core.Analysis(), core.App().experiments, *host_);
    widget_ = new properties::PropGridWidget(window_->Grid(), parent);
    widget_->setObjectName(QStringLiteral("c59648"));
    struct Tool {
        int id;
        IconGlyph glyph;
        const char* caption;
        const char* tip;
    };
    const Tool tools[] = {
        {kCmdAnalysisInterval, IconGlyph::kConditions, "Interval", "Analysis Interval"},
        {kCmdGroupBy, IconGlyph::kSessions, "Group", "Variable  to Group"},
        {kCmdStartAnalysis, IconGlyph::kFilePlay, "Start", ""},
        {kCmdStopAnalysis, IconGlyph::kStop, "Stop", "Stop Analysis"},
        {kCmdViewGroups, IconGlyph::kExperiments, "Groups", "View groups"},
        {kCmdAnalysisChart, IconGlyph::kStatistics, "Chart", ""},
        {kCmdAnalysisTable, IconGlyph::kInputEvents, "Table", "Table"},
        {kCmdExportResults, IconGlyph::kSaveSettings, "Results", "Export Results"},
        {kCmdExportStatistics, IconGlyph::kSaveSettings, "Statistics", "Export Statistics"},
        {kCmdExportSpeedTable, IconGlyph::kSaveSettings, "Speed", "Export speed table"},
    };
    for (const Tool& t : tools)
        if (QAction* a = AddToolbarCommand(t.id, QString::fromLatin1(t.caption))) {
            a->setIcon(CommandIcon(IconLook{t.glyph}));
            a->setToolTip(QString::fromLatin1(t.tip));
        }
    if (QToolBar* bar = Toolbar()) {
        bar->setIconSize(QSize(24, 24));
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    window_->RebuildGrid();
    return widget_;
}

AnalysisCommandInputs AnalysisParametersPane::Inputs() const
{
    FrameCore& core = main_.Core();
    AppContext& app = core.App();
    const HZN_ExperimentList& list = app.experiments;
    const HZN_Experiment* e = list.CurrentExperiment();
    const FrameAnalysis& analysis = core.Analysis();
    AnalysisCommandInputs in;
    in.files = core.SourceModes().VideoConfiguration() == kVideoConfigFiles;
    in.experiment = e != nullptr;
    in.sessions = e && !e->sessions.empty();
    in.descriptors = e && !e->templates.InFileOrder().empty();
    in.grouped = Grouped(list);
    in.running = analysis.IsRunning();
    in.results = analysis.HasResults();
    in.groups = analysis.Results() && analysis.Results()->HasGroupedSessions();
    in.job = !in.running && core.Jobs().IsJobRunning();
    in.elements = !analysis.Elements().elements.empty();
    in.armed = app.control.IsArmed();
    in.busy = list.IsBusy();
    in.camerasReady = !app.control.AreAllCamerasStarted() && !app.control.AreAllSourcesRecording() && !in.busy;
    in.filesReady = !app.control.AreAllSourcesRecording();
    in.analysingMode = !list.IsViewSessionsMode();
    return in;
}

bool AnalysisParametersPane::HandleCommand(int id)
{
    if (std::find(std::begin(kAnalysisCommands), std::end(kAnalysisCommands), id) == std::end(kAnalysisCommands))
        return false;
    if (window_) window_->RunCommand(id, Inputs());
    UpdateToolbarCommands();
    return true;
}

bool AnalysisParametersPane::UpdateCommand(int id, CommandState& state)
{
    if (std::find(std::begin(kAnalysisCommands), std::end(kAnalysisCommands), id) == std::end(kAnalysisCommands))
        return false;
    const AnalysisCommandState s = AnalysisCommandRule(id, Inputs());
    state.visible = s.visible;
    state.enabled = s.enabled;
    return true;
}

// ---- Chart -----------------------------------------------------------------------------------

AnalysisChartView::AnalysisChartView(MainWindow& main, QWidget* parent) : QWidget(parent), main_(main)
{
    setObjectName(QStringLiteral("c376"));
    chart_ = new QChart();
    chart_->legend()->setVisible(false);  // the legend below is laid out here, in one or two columns
    view_ = new QChartView(chart_, this);
    view_->setObjectName(QStringLiteral("c1112"));
    legend_ = new QWidget(this);
    legendLayout_ = new QGridLayout(legend_);
    legendLayout_->setContentsMargins(4, 0, 4, 4);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_, 1);
    layout->addWidget(legend_);
}

void AnalysisChartView::SetSelection(int element, int parameter)
{
    element_ = element;
    parameter_ = parameter;
    Fill();
}

void AnalysisChartView::Rebuild()
{
    // The parameters pane's valid selection is the one charted.
    if (auto* pane = dynamic_cast<AnalysisParametersPane*>(main_.FindPane(kPaneAnalysisParameters)))
        if (AnalysisParametersWindow* w = pane->Window(); w && w->IsSelectionValid()) {
            element_ = w->SelectedElement();
            parameter_ = w->SelectedParameter();
        }
    Fill();
}

void AnalysisChartView::Fill()
{
    FrameCore& core = main_.Core();
    const HZN_ExperimentList& list = core.App().experiments;
    const SessionResults* results = core.Analysis().Results();
    content_ = MakeChartContent(results ? &results->Groups() : nullptr, element_, parameter_,
                                list.CurrentExperiment() != nullptr, Grouped(list));
    chart_->removeAllSeries();
    for (QAbstractAxis* axis : chart_->axes()) chart_->removeAxis(axis);
    auto* series = new QBarSeries();
    double top = 0.0;
    for (const ChartContent::Bar& bar : content_.bars) {
        auto* set = new QBarSet(QString::fromStdString(bar.group));
        *set << (bar.filled ? bar.value : 0.0);
        top = std::max(top, bar.value);
        series->append(set);
    }
    chart_->addSeries(series);
    auto* x = new QBarCategoryAxis();
    x->append(QStringLiteral(" "));
    x->setTitleText(QString::fromStdString(content_.xTitle));
    auto* y = new QValueAxis();
    y->setRange(0.0, top > 0.0 ? top * 1.1 : 1.0);
    y->setTitleText(QString::fromStdString(content_.yTitle));
    chart_->addAxis(x, Qt::AlignBottom);
    chart_->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    // The legend: a swatch and the group's name, one or two columns.
    while (QLayoutItem* item = legendLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    legend_->setVisible(content_.legendColumns > 0);
    const QList<QBarSet*> sets = series->barSets();
    const int columns = std::max(1, content_.legendColumns);
    const int rows = (static_cast<int>(sets.size()) + columns - 1) / columns;
    for (int i = 0; content_.legendColumns > 0 && i < sets.size(); ++i) {
        auto* swatch = new QLabel(legend_);
        swatch->setFixedSize(12, 12);
        swatch->setStyleSheet(QStringLiteral("background-color: %1;").arg(sets[i]->color().name()));
        auto* name = new QLabel(sets[i]->label(), legend_);
        const int row = columns == 2 ? i % rows : i, column = columns == 2 ? i / rows : 0;
        legendLayout_->addWidget(swatch, row, 2 * column);
        legendLayout_->addWidget(name, row, 2 * column + 1);
    }
}

// ---- Table -----------------------------------------------------------------------------------

ReportView::ReportView(MainWindow& main, QWidget* parent) : QWidget(parent), main_(main)
{
    grid_.Create();
    view_ = new zorvui::GridView(grid_, this);
    view_->setObjectName(QStringLiteral("c1234"));
    Rebuild();
}

ReportView::~ReportView() { delete view_.data(); }

void ReportView::Rebuild()
{
    FrameCore& core = main_.Core();
    const HZN_ExperimentList& list = core.App().experiments;
    const FrameAnalysis& analysis = core.Analysis();
    Fit();
    const SessionResults* results = analysis.Results();
    grid_.Fill(results ? &results->Groups() : nullptr, analysis.RunElements(), list.CurrentExperiment() != nullptr,
               Grouped(list));
}

void ReportView::Fit()
{
    const HZN_ExperimentList& list = main_.Core().App().experiments;
    grid_.FitColumns(width(), 16, list.CurrentExperiment() != nullptr, Grouped(list));
}

void ReportView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (view_) view_->setGeometry(rect());
    Fit();
}

// ---- Behaviour panes -------------------------------------------------------------------------

namespace {

class BehaviourGrid : public zorvui::GridCtrl {
public:
    void OnSetup() override
    {
        SetUpColumns({"Name", "Color", "Code", "Button"}, {40, 100, 80, 80, 80}, zorvui::kGridHeadingColor);
        model_.QuickSetText(-1, -1, "#");
        model_.ColumnDefault(2).font = zorvui::kGridHeadingFont;
        model_.multipleSelection = false;
        model_.trimBlanks = false;
    }
    void OnDoubleClick(int col, int row) override
    {
        if (col == 0) BeginEdit(col, row);
    }
};

class BehaviourDefinitionsView : public QWidget {
public:
    explicit BehaviourDefinitionsView(QWidget* parent) : QWidget(parent)
    {
        grid_.Create();
        view_ = new zorvui::GridView(grid_, this);
        view_->setObjectName(QStringLiteral("c1234"));
    }
    ~BehaviourDefinitionsView() override { delete view_; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        view_->setGeometry(rect());
        const QFontMetrics m(font());
        const int side = m.horizontalAdvance(QStringLiteral("#")) + 40;
        const int colour = m.horizontalAdvance(QStringLiteral("Color")) + 40;
        int name = width() - 3 * colour - side;
        if (name < m.horizontalAdvance(QStringLiteral("Name"))) name = m.horizontalAdvance(QStringLiteral("Name")) + 40;
        zorvui::GridModel& g = grid_.Model();
        g.SetColWidth(-1, side);
        g.SetColWidth(0, name);
        for (int c = 1; c <= 3; ++c) g.SetColWidth(c, colour);
    }

private:
    BehaviourGrid grid_;
    zorvui::GridView* view_ = nullptr;
};

constexpr int kBehaviourDefinitionCommands[] = {33250, 33251, 33255, 33258, 33254, 33269, 33270, 33256};
constexpr int kBehaviourOccurrenceCommands[] = {33265, 33266};
constexpr int kCmdCalcBehaviourLearning = 33256;

}  // namespace

BehaviourPane::BehaviourPane(MainWindow& main, int paneId) : ZorvPane(paneId), main_(main)
{
    if (paneId == kPaneBehaviourDefinitions)
        SetToolbar(340, QStringLiteral("Behavior Definitions"));
    else
        SetToolbar(342, QStringLiteral("Behavior Ocurrences"));
}

BehaviourPane::~BehaviourPane() = default;

QString BehaviourPane::GetPaneTitle() const
{
    return PaneId() == kPaneBehaviourDefinitions ? QStringLiteral("Behavior Definitions")
                                                 : QStringLiteral("Behavior Ocurrences");
}

QWidget* BehaviourPane::CreateClientWindow(QWidget* parent)
{
    const bool definitions = PaneId() == kPaneBehaviourDefinitions;
    struct Tool {
        int id;
        const char* tip;
    };
    const Tool tools[] = {
        {33250, "Add new behavior definition"},
        {33251, "Delete behavior definition"},
        {33255, "Load behavior definitions"},
        {33258, "Load behavior definitions and ocurrences"},
        {33254, "Save behavior definitions"},
        {33269, "Save parameters of behavioral learning"},
        {33270, "Load parameters of behavioral learning"},
        {33256, "Calc behav learning file"},
        {33265, "Delete selected behavior occurrence"},
        {33266, "Delete all behavior occurrences"},
    };
    for (const Tool& t : tools) {
        const bool ours = definitions ? t.id < 33260 || t.id == 33269 || t.id == 33270 : t.id >= 33265 && t.id <= 33266;
        if (!ours) continue;
        if (QAction* a = AddToolbarCommand(t.id, QString::fromLatin1(t.tip))) {
            a->setToolTip(QString::fromLatin1(t.tip));
            a->setIcon(CommandIcon(
                IconLook{definitions ? IconGlyph::kBehaviourDefinitions : IconGlyph::kBehaviourOccurrences}));
        }
    }
    QToolBar* bar = Toolbar();
    if (bar) bar->setIconSize(QSize(24, 24));
    if (!definitions) {
        auto* widget = new properties::PropGridWidget(occurrences_, parent);
        widget->setObjectName(QStringLiteral("c59648"));
        return widget;
    }
    if (bar) {
        auto* progress = new QProgressBar(bar);
        bar->insertWidget(bar->actions().isEmpty() ? nullptr : bar->actions().front(), progress)->setVisible(false);
        bar->addWidget(new QLabel(QStringLiteral("Prediction Quality:"), bar));
        auto* quality = new QLineEdit(bar);
        quality->setReadOnly(true);
        quality->setFixedWidth(50);
        quality->setObjectName(QStringLiteral("quality"));
        bar->addWidget(quality);
        bar->addWidget(new QLabel(QStringLiteral("Show Prediction:"), bar));
        auto* show = new QCheckBox(bar);
        show->setObjectName(QStringLiteral("c133"));
        bar->addWidget(show);
        auto* other = new QCheckBox(bar);
        other->setObjectName(QStringLiteral("c143"));
        bar->addWidget(other);
    }
    return new BehaviourDefinitionsView(parent);
}

bool BehaviourPane::HandleCommand(int id)
{
    const bool ours = std::find(std::begin(kBehaviourDefinitionCommands), std::end(kBehaviourDefinitionCommands), id) !=
                          std::end(kBehaviourDefinitionCommands) ||
                      std::find(std::begin(kBehaviourOccurrenceCommands), std::end(kBehaviourOccurrenceCommands), id) !=
                          std::end(kBehaviourOccurrenceCommands);
    if (!ours) return false;
    if (id == kCmdCalcBehaviourLearning) {
        // The file playback pauses: the playback clock stops, source 0's file stops running.
        FrameCore& core = main_.Core();
        core.Playback().StopPlaybackTimer();
        if (SourceChannel* slot = core.App().channels.Slot(0); slot && slot->Engine()) {
            std::lock_guard<ChannelEngine> hold(*slot->Engine());
            slot->Engine()->Files().SetFileRunning(false);
        }
    }
    return true;
}

bool BehaviourPane::UpdateCommand(int id, CommandState& state)
{
    FrameCore& core = main_.Core();
    AppContext& app = core.App();
    const bool files = core.SourceModes().VideoConfiguration() == kVideoConfigFiles;
    switch (id) {
    case 33250: state.enabled = !app.control.IsArmed() && !app.control.AreAllSourcesRecording(); return true;
    case 33255:
    case 33258: state.enabled = files; return true;
    case 33270: {
        const ExperimentSources* s = app.experiments.Sources();
        state.enabled = files && s && s->TrackingType(0) == TrackingType::kBody;
        return true;
    }
    case 33251:
    case 33254:
    case 33256:
    case 33269:
    case 33265:
    case 33266: state.enabled = true; return true;
    default: return false;
    }
}

}  // namespace brennot::frame
