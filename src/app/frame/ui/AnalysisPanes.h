#pragma once
// The analysis panes: "Analysis Parameters" (1016: the parameters grid and
// the toolbar that runs the analysis), "Chart" (1014: one bar per group of
// the selected parameter), "Table" (1017: the groups' statistics), and the
// two behaviour shells "Behavior Definitions" (33249) and "Behavior
// Ocurrences" (33260). Their logic lives in AnalysisParameters and
// AnalysisViews; these widgets show it.

#include <QPointer>
#include <QSpinBox>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/frame/AnalysisParameters.h"
#include "app/frame/AnalysisViews.h"
#include "app/frame/ui/MainWindow.h"
#include "properties/ui/PropGridWidget.h"
#include "zorvui/ui/GridView.h"
#include "zorvui/ui/ZorvPane.h"

class QChart;
class QChartView;
class QGridLayout;

namespace brennot::frame {

class MainWindow;

/// A field of the interval dialog: at most two characters, read as the
/// interval form reads them (non-digits 0, a number over the limit the
/// limit), with arrows over 0 to the limit.
class IntervalField : public QSpinBox {
    Q_OBJECT
public:
    IntervalField(int limit, int value, QWidget* parent);
    QValidator::State validate(QString& input, int& pos) const override;
};

class AnalysisParametersPane : public zorvui::ZorvPane {
    Q_OBJECT
public:
    explicit AnalysisParametersPane(MainWindow& main);
    ~AnalysisParametersPane() override;

    QString GetPaneTitle() const override { return QStringLiteral("Analysis Parameters"); }
    QSize GetDefaultSize() const override { return {300, 400}; }
    QWidget* CreateClientWindow(QWidget* parent) override;
    bool HandleCommand(int id) override;
    bool UpdateCommand(int id, CommandState& state) override;

    /// Null before the client window is made.
    AnalysisParametersWindow* Window() const { return window_.get(); }
    properties::PropGridWidget* Widget() const { return widget_; }
    /// What the enable rules read now.
    AnalysisCommandInputs Inputs() const;

    /// Tests answer the dialogs here (else they are shown).
    std::function<bool(AnalysisIntervalForm&)> editInterval;
    std::function<std::optional<int>(const std::vector<std::string>&, int)> chooseGrouping;
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path&, const std::string&)> saveFile;

private:
    class Host;
    MainWindow& main_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<AnalysisParametersWindow> window_;
    QPointer<properties::PropGridWidget> widget_;
};

/// The chart's widget: a bar chart with its own legend of one or two columns.
class AnalysisChartView : public QWidget, public AnalysisViewTarget {
    Q_OBJECT
public:
    AnalysisChartView(MainWindow& main, QWidget* parent);
    void Rebuild() override;
    /// The charted parameter (from the parameters pane); the bars refilled.
    void SetSelection(int element, int parameter);
    const ChartContent& Content() const { return content_; }

private:
    void Fill();
    MainWindow& main_;
    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    QWidget* legend_ = nullptr;
    QGridLayout* legendLayout_ = nullptr;
    ChartContent content_;
    int element_ = -1;
    int parameter_ = -1;
};

class AnalysisChartPane : public zorvui::ZorvPane {
    Q_OBJECT
public:
    explicit AnalysisChartPane(MainWindow& main) : ZorvPane(1014), main_(main) {}
    QString GetPaneTitle() const override { return QStringLiteral("Chart"); }
    QSize GetDefaultSize() const override { return {500, 400}; }
    QWidget* CreateClientWindow(QWidget* parent) override { return view_ = new AnalysisChartView(main_, parent); }
    AnalysisChartView* View() const { return view_; }

private:
    MainWindow& main_;
    QPointer<AnalysisChartView> view_;
};

/// The results table's widget: its grid over the whole client area.
class ReportView : public QWidget, public AnalysisViewTarget {
    Q_OBJECT
public:
    ReportView(MainWindow& main, QWidget* parent);
    ~ReportView() override;
    void Rebuild() override;
    ReportGrid& Grid() { return grid_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Fit();
    MainWindow& main_;
    ReportGrid grid_;
    QPointer<zorvui::GridView> view_;
};

class ReportPane : public zorvui::ZorvPane {
    Q_OBJECT
public:
    explicit ReportPane(MainWindow& main) : ZorvPane(1017), main_(main) {}
    QString GetPaneTitle() const override { return QStringLiteral("Table"); }
    QSize GetDefaultSize() const override { return {500, 200}; }
    QWidget* CreateClientWindow(QWidget* parent) override { return view_ = new ReportView(main_, parent); }
    ReportView* View() const { return view_; }

private:
    MainWindow& main_;
    QPointer<ReportView> view_;
};

/// The two behaviour panes: shells with their grids and toolbars; only the
/// pause command acts (the file playback pauses).
class BehaviourPane : public zorvui::ZorvPane {
    Q_OBJECT
public:
    BehaviourPane(MainWindow& main, int paneId);
    ~BehaviourPane() override;
    QString GetPaneTitle() const override;
    QSize GetDefaultSize() const override { return {300, 300}; }
    QWidget* CreateClientWindow(QWidget* parent) override;
    bool HandleCommand(int id) override;
    bool UpdateCommand(int id, CommandState& state) override;

private:
    MainWindow& main_;
    properties::PropGridModel occurrences_;
};

}  // namespace brennot::frame
