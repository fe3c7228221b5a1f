#pragma once
// The customise sheet of the main frame: the commands by category, the
// "Run Menu" page that edits the user tools, and the toolbar options.
// The pages' rules live in zorvui/CustomizePages.h; this is their widgets.

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "zorvui/CustomizePages.h"

class QAction;
class QCheckBox;
class QKeySequenceEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTabWidget;

namespace brennot::zorvui {

struct CommandCategory {
    QString name;
    QList<QAction*> commands;
};

class CustomizeSheet : public QDialog {
    Q_OBJECT
public:
    /// `tools` null: no "Run Menu" page. `defaultKeys`: the keys the
    /// commands are built with ("Reset All" of the keyboard page).
    CustomizeSheet(std::vector<CommandCategory> categories, const std::vector<ToolRec>* tools,
                   const CommandBarOptions& options, QWidget* parent = nullptr,
                   KeyboardPageModel::Keys defaultKeys = {});
    ~CustomizeSheet() override;

    /// Ports (tests replace them): a warning box, a Yes/No question (No the
    /// default), and what the pages change.
    std::function<void(const QString&)> showMessage;
    std::function<bool(const QString&)> askYesNo;
    std::function<void(const CommandBarOptions&)> optionsChanged;
    std::function<void()> resetUsage;
    /// The edited tools when the sheet closes (once per opening).
    std::function<void(std::vector<ToolRec>)> toolsCommitted;

    QTabWidget* Pages() const { return pages_; }
    ToolsPageModel* ToolsPage() const { return toolsModel_.get(); }
    const CommandBarOptions& Options() const { return options_; }
    QListWidget* ToolList() const { return toolList_; }
    QLineEdit* CommandEdit() const { return command_; }
    QLineEdit* ArgumentsEdit() const { return arguments_; }
    QLineEdit* DirectoryEdit() const { return directory_; }
    QCheckBox* OptionBox(int id) const;
    /// The commands page's categories in order.
    QStringList CategoryNames() const;
    /// The command names a category lists (the menu marks removed).
    QStringList CategoryCommands(const QString& category) const;

    // Keyboard page: the selected command, its keys, and the key typed in.
    KeyboardPageModel* Keyboard() const { return keyboard_.get(); }
    void SelectKeyCommand(int id);
    int SelectedKeyCommand() const { return keyCommand_; }
    /// Gives the typed key to the selected command (taking it from the
    /// command that had it); Remove takes the chosen current key away.
    void AssignKey(const QString& portableKey);
    void RemoveKey(const QString& portableKey);
    void ResetAllKeys();
    /// "Assigned to:" and the command that has the key typed in.
    QString KeyOwnerText(const QString& portableKey) const;

    void done(int result) override;

    // Run Menu page actions (buttons and menu items call these).
    void NewTool(const QString& title);
    void DeleteTool();
    void MoveTool(int delta);
    void InsertMacro(const QString& macro);

private:
    QWidget* MakeCommandsPage();
    QWidget* MakeToolsPage();
    QWidget* MakeOptionsPage();
    QWidget* MakeKeyboardPage();
    void ShowKeys();
    /// Sets the shortcuts of a command's action from the keyboard model.
    void ApplyKeys(int id);
    void ShowSelectedTool();
    void FieldsEdited();
    void OptionClicked(int id, bool on);
    void Warn(const std::string& text);

    std::vector<CommandCategory> categories_;
    CommandBarOptions options_;
    std::unique_ptr<ToolsPageModel> toolsModel_;
    QTabWidget* pages_ = nullptr;
    QListWidget* toolList_ = nullptr;
    QLineEdit* command_ = nullptr;
    QLineEdit* arguments_ = nullptr;
    QLineEdit* directory_ = nullptr;
    QList<QWidget*> toolEditWidgets_;
    std::map<int, QCheckBox*> optionBoxes_;
    QListWidget* categoryList_ = nullptr;
    QListWidget* commandList_ = nullptr;
    std::map<int, QAction*> actions_;
    std::unique_ptr<KeyboardPageModel> keyboard_;
    int keyCommand_ = 0;
    QListWidget* keyCategoryList_ = nullptr;
    QListWidget* keyCommandList_ = nullptr;
    QListWidget* currentKeys_ = nullptr;
    QLabel* keyOwner_ = nullptr;
    QKeySequenceEdit* newKey_ = nullptr;
    QAction* newMenu_ = nullptr;
    bool showing_ = false;
};

/// The system report dialog: show the report, or save it to a file (the
/// e-mail choice is hidden and disabled).
class SystemReportDialog : public QDialog {
    Q_OBJECT
public:
    explicit SystemReportDialog(QWidget* parent = nullptr);
    SystemReportCommand command = DefaultSystemReportCommand();
    /// Ports; the defaults use a file dialog, message boxes and a detached process.
    SystemReportPorts ports;
    ReportChoice Choice() const;
    void SetChoice(ReportChoice choice);
    void accept() override;

private:
    std::vector<QRadioButton*> choices_;
};

}  // namespace brennot::zorvui
