#pragma once
// The logic of the customise sheet's pages, without widgets: the "Run Menu"
// page that edits the user tools, the toolbar options page and the system
// report's command.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "zorvui/UserTools.h"

namespace brennot::zorvui {

inline constexpr const char* kToolFieldsMessage = "The tool parameters may not contain commas or parentheses";
inline constexpr const char* kToolNameMessage = "The tool name may not contain commas or parentheses";

/// The "Run Menu" page: one item per tool, each carrying its own copy of the
/// tool, and the three edits (command, arguments, initial directory) of the
/// selected one. Edits are refused (with their message) when a field holds
/// "(", "," or ")"; the tool then keeps its previous values.
class ToolsPageModel {
public:
    /// Copies the tools into new items and selects the first.
    explicit ToolsPageModel(const std::vector<ToolRec>& tools);

    const std::vector<ToolRec>& Items() const { return items_; }
    int Selected() const { return selected_; }
    void Select(int index);
    /// The edits are enabled while an item is selected.
    bool EditsEnabled() const { return selected_ >= 0; }

    /// Stores the three edits in the selected tool; the message when refused
    /// (nothing happens without a selection).
    std::optional<std::string> SetFields(const std::string& command, const std::string& arguments,
                                         const std::string& directory);
    /// A new tool with that title at the end, selected; the message when refused.
    std::optional<std::string> AddItem(const std::string& title);
    std::optional<std::string> Rename(int index, const std::string& title);
    /// The item and its tool go; the selection moves to the next item (or
    /// the previous one at the end).
    void Remove(int index);
    /// Moves an item one place up or down (the selection follows it).
    void Move(int index, int delta);

    /// The tools in list order, once per opening of the sheet (later calls
    /// give nothing): the frame replaces its tools with them and rebuilds
    /// their icons.
    std::optional<std::vector<ToolRec>> Commit();

private:
    std::vector<ToolRec> items_;
    int selected_ = -1;
    bool committed_ = false;
};

/// Inserts a macro ("%1", "%2") into an edit's text: at the caret, or at the
/// end of the selection when text is selected (the selection stays).
/// Positions are character indexes; returns the new text and the caret.
struct EditInsertion {
    std::string text;
    int caret = 0;
};
EditInsertion InsertArgumentMacro(const std::string& text, int selectionStart, int selectionEnd,
                                  const std::string& macro);

/// The command-bar options of the toolbar options page, stored with the
/// layout. The two personalised-menu options are kept for the layout files
/// only: the menus always show in full here.
struct CommandBarOptions {
    bool alwaysShowFullMenus = true;
    bool showFullMenusAfterDelay = true;
    bool largeIcons = true;
    bool textBelowIcons = false;
    /// "Show full menus after a short delay" is enabled only while the menus
    /// are not always shown in full.
    bool DelayOptionEnabled() const { return !alwaysShowFullMenus; }
    friend bool operator==(const CommandBarOptions&, const CommandBarOptions&) = default;
};

/// The keyboard page: the keys of every command by its ID, each key as the
/// portable text of one key sequence ("Ctrl+T"). A key belongs to one
/// command at a time: giving it to a command takes it from the one that had it.
class KeyboardPageModel {
public:
    using Keys = std::map<int, std::vector<std::string>>;
    /// The commands' keys now, and the keys they are built with.
    KeyboardPageModel(Keys current, Keys defaults);

    const std::vector<std::string>& KeysOf(int id) const;
    /// The command that has `key`, 0 for none.
    int OwnerOf(const std::string& key) const;
    /// Gives `key` to `id`; the command it was taken from, 0 for none (an
    /// empty key or one `id` already has changes nothing).
    int Assign(int id, const std::string& key);
    void Remove(int id, const std::string& key);
    /// Every command back to the keys it is built with.
    void ResetAll();
    const Keys& Current() const { return current_; }

private:
    Keys current_;
    Keys defaults_;
};

/// The layout keeps only the commands whose keys differ from the ones they
/// are built with: "Keys.<id>" with the keys one per line (empty when all
/// were removed).
std::map<std::string, std::string> ChangedKeyValues(const KeyboardPageModel::Keys& current,
                                                    const KeyboardPageModel::Keys& defaults);
/// The keys stored in a layout's values (other values are passed over).
KeyboardPageModel::Keys KeysFromValues(const std::map<std::string, std::string>& values);

inline constexpr const char* kResetUsageQuestion = "Are you sure you want to reset the data?";

/// The system report: a configurable program that shows a report of the
/// computer, or writes it to a file. `reportArguments` may hold "%1" for the
/// chosen file (one argument each, no shell); a program that prints the
/// report has its output written to the file instead.
struct SystemReportCommand {
    std::string program;
    std::vector<std::string> showArguments;
    std::vector<std::string> reportArguments;
    /// The report is the program's standard output.
    bool reportToStandardOutput = false;
};

/// "Cannot generate the report: unable to find hardinfo." (the program's
/// name; "the system report program" when none is set).
std::string SystemReportMissing(const std::string& program);
inline constexpr const char* kSystemReportStarted =
    "It will take about 1 minute to inspect your computer and save the report.";

/// The default: the system profiler most desktops have, its text report on
/// standard output.
SystemReportCommand DefaultSystemReportCommand();
/// The report arguments for a chosen file ("%1" replaced; a path with
/// blanks stays one argument).
std::vector<std::string> SystemReportArguments(const SystemReportCommand& command, const std::string& file);

/// The system report dialog's choices: 0 show the report, 1 save it to a
/// file, 2 mail it (hidden; does nothing).
enum class ReportChoice : int { kShow = 0, kSaveToFile = 1, kMail = 2 };

struct SystemReportPorts {
    /// The save dialog ("txt", asks before overwriting); empty when cancelled.
    std::function<std::string()> chooseFile;
    /// Starts the program (argv, no shell), its standard output into
    /// `outputFile` when that is not empty; false when it cannot be found
    /// or started.
    std::function<bool(const std::string& program, const std::vector<std::string>& args, const std::string& outputFile)>
        start;
    /// A message box; `error` selects the error icon.
    std::function<void(const std::string& text, bool error)> message;
};

/// What OK does with a choice. Whether the program later writes its report
/// is not watched.
void RunSystemReport(ReportChoice choice, const SystemReportCommand& command, const SystemReportPorts& ports);

}  // namespace brennot::zorvui
