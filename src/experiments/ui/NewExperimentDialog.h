#pragma once
// The window of the new-experiment dialog over NewExperimentForm: the name,
// the default number of file sources, what the settings are based on, the
// descriptor and session-variable grids with their buttons, and the
// comment. Every check and message is the form's; the window shows the
// refusals and stays open until the form accepts. Controls carry their
// dialog ids as object names ("c1106", ...).

#include <QDialog>
#include <functional>
#include <optional>

#include <memory>

#include "experiments/NewExperimentForm.h"
#include "experviews/ExperGrids.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace brennot {

namespace zorvui {
class GridView;
}

class NewExperimentDialog : public QDialog {
    Q_OBJECT
public:
    /// `form` outlives the dialog; after Accepted it holds the result.
    explicit NewExperimentDialog(NewExperimentForm& form, QWidget* parent = nullptr);
    ~NewExperimentDialog() override;

    /// Browse opens this chooser (nothing: cancelled); without one Browse
    /// chooses nothing.
    void SetOverlayChooser(std::function<std::optional<ChosenOverlay>()> chooser) { chooser_ = std::move(chooser); }
    /// Browse for base 2 (a settings file) opens this chooser.
    void SetSettingsFileChooser(std::function<std::optional<std::filesystem::path>()> chooser)
    {
        fileChooser_ = std::move(chooser);
    }
    /// Where refusals go (a message box unless set).
    void SetMessageSink(std::function<void(const QString&)> sink) { sink_ = std::move(sink); }

    /// The experiment descriptors' grid (its window, and the grid itself).
    zorvui::GridView* DescriptorGridView() const { return descriptors_; }
    experviews::UGExperDescriptGrid& DescriptorGrid() { return *descriptorGrid_; }
    QTableWidget* VariableGrid() const { return variables_; }

public slots:
    void accept() override;

private:
    void Tell(const std::string& message);
    void AddDescriptor(bool text);
    void AddVariable(bool text);
    void RebuildDescriptors();
    void RebuildVariables();
    void DescriptorEdited(int row, int column);
    void VariableEdited(int row, int column);
    void BasedOnChanged(int index);
    void Browse();

    NewExperimentForm& form_;
    std::function<std::optional<ChosenOverlay>()> chooser_;
    std::function<std::optional<std::filesystem::path>()> fileChooser_;
    std::function<void(const QString&)> sink_;
    QLineEdit* name_ = nullptr;
    QComboBox* sources_ = nullptr;
    QComboBox* basedOn_ = nullptr;
    QPushButton* browse_ = nullptr;
    QLabel* basedOnText_ = nullptr;
    class DescriptorHost;
    std::unique_ptr<DescriptorHost> descriptorHost_;
    std::unique_ptr<experviews::UGExperDescriptGrid> descriptorGrid_;
    zorvui::GridView* descriptors_ = nullptr;
    int descriptorRow_ = -1;
    QTableWidget* variables_ = nullptr;
    QPushButton* deleteDescriptor_ = nullptr;
    QPushButton* deleteVariable_ = nullptr;
    QPlainTextEdit* comment_ = nullptr;
    bool filling_ = false;
};

}  // namespace brennot
