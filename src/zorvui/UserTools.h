#pragma once
// User tools: outside programs the user puts into the Tools menu. Each has
// a title, a command, arguments (with the macros "%1" for the active file
// and "%2" for its folder) and an initial directory. The list is stored as
// one text value in the layout files.

#include <functional>
#include <string>
#include <vector>

namespace brennot::zorvui {

struct ToolRec {
    int iconId = 0;
    std::string title;
    std::string arguments;
    std::string command;
    std::string directory;
    /// False for tools that came with a layout file the user picked: such a
    /// tool shows its command and asks before it first runs.
    bool trusted = true;
};

/// "%d : " then "(title,arguments,command,directory) " per tool.
std::string ToolsToString(const std::vector<ToolRec>& tools);
/// Parses the storage form; false for a text without a colon at position 2
/// or later, or with a malformed item (the tools read before it stay).
bool ToolsFromString(const std::string& text, std::vector<ToolRec>& tools);
/// The storage form of the tools that still ask before they first run.
std::string UnconfirmedToolsToString(const std::vector<ToolRec>& tools);
/// Every tool equal in all four fields to one of `unconfirmed` (storage
/// form) asks before it first runs; the others are trusted.
void MarkUnconfirmedTools(std::vector<ToolRec>& tools, const std::string& unconfirmed);
/// Whether a field may be stored (no "(", "," or ")").
bool IsValidToolField(const std::string& field);

/// The arguments with their macros expanded. With an active path: "%%" is
/// "%", "%1" the path (empty when it names a folder), "%2" its folder (the
/// path itself when it is one), any other "%" pair stays. Without one: every
/// "%1" and "%2" goes and the blanks at both ends are trimmed.
std::string ExpandToolArguments(const std::string& arguments, const std::string& activePath, bool activeIsFolder);

/// Icon IDs from 8000 in list order; a tool without an icon gets 0 and its
/// number is used up all the same.
void RebuildToolIcons(std::vector<ToolRec>& tools, const std::function<bool(const ToolRec&)>& hasIcon);

/// Runs a tool: untrusted ones first ask `confirm` with the command line
/// (and become trusted on yes). `launch` starts the program (argv, no
/// shell). Returns the failure message, empty on success or refusal.
std::string LaunchTool(
    ToolRec& tool, const std::string& activePath, bool activeIsFolder,
    const std::function<bool(const std::string& question)>& confirm,
    const std::function<bool(const std::string& command, const std::vector<std::string>& args)>& launch);

}  // namespace brennot::zorvui
