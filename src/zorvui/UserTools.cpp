/*
 * Turns the tool list into one line of text and back, expands the macros in a tool's arguments and
 * starts a tool. ToolsFromString cuts the text at each closing parenthesis and hands every piece
 * to ParseItem, which walks it with one shared position. The text carries no confirmation state,
 * so UnconfirmedToolsToString writes a second list of the tools that still ask, and
 * MarkUnconfirmedTools matches it against the loaded tools. LaunchTool expands the arguments, asks
 * if needed and then calls the launcher it is given.
 */
#include "zorvui/UserTools.h"

#include <cstdlib>

namespace brennot::zorvui {

namespace {

std::string Trim(const std::string& s)
{
    const std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    const std::size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

bool IsDelimiter(char c) { return c == '(' || c == ',' || c == ')'; }

/// Skips delimiters, takes the token up to the next delimiter and moves past it.
bool Token(const std::string& item, std::size_t& pos, std::string& out)
{
    while (pos < item.size() && IsDelimiter(item[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < item.size() && !IsDelimiter(item[pos])) ++pos;
    // A token counts only when a delimiter ends it; otherwise `out` keeps its old value.
    if (pos >= item.size()) return false;  // ran past the end
    out = item.substr(start, pos - start);
    ++pos;
    return true;
}

// Token skips whole runs of delimiters, so an empty field would vanish and the later ones move up.
// A comma right at `pos` is therefore taken here as an empty field.
bool Field(const std::string& item, std::size_t& pos, std::string& out)
{
    if (pos < item.size() && item[pos] == ',') {
        out.clear();
        ++pos;
        return true;
    }
    return Token(item, pos, out);
}

// "(Edit,,vi,)" gives title "Edit", empty arguments, command "vi" and an empty directory. An empty
// title cannot be read: in "(,A,C,D)" the title becomes "A", and the item fails because nothing is
// left for the directory.
bool ParseItem(const std::string& item, ToolRec& tool)
{
    std::size_t pos = 0;
    if (!Token(item, pos, tool.title) || tool.title.empty()) return false;
    if (!Field(item, pos, tool.arguments)) return false;
    if (!Field(item, pos, tool.command)) return false;
    if (pos < item.size() && item[pos] == ')') {
        tool.directory.clear();
        return true;
    }
    return Token(item, pos, tool.directory);
}

}  // namespace

std::string ToolsToString(const std::vector<ToolRec>& tools)
{
    // Fields are written without escaping, so callers must keep out the characters
    // IsValidToolField refuses. An empty list gives "0 : ".
    std::string s = std::to_string(tools.size()) + " : ";
    for (const ToolRec& t : tools) s += "(" + t.title + "," + t.arguments + "," + t.command + "," + t.directory + ") ";
    return s;
}

bool ToolsFromString(const std::string& text, std::vector<ToolRec>& tools)
{
    tools.clear();
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon < 2) return false;
    // The blank before the colon is left out: in "12 : " the colon is at 3 and the first two
    // characters are read. Text that is no number counts as 0 and gives an empty list.
    const int count = std::atoi(text.substr(0, colon - 1).c_str());
    if (count <= 0) return true;
    std::string rest = text.substr(colon + 1);
    for (int i = 0; i < count; ++i) {
        const std::size_t close = rest.find(')');
        const std::string item = Trim(close == std::string::npos ? rest : rest.substr(0, close + 1));
        ToolRec tool;
        if (!ParseItem(item, tool)) return false;
        tools.push_back(std::move(tool));
        rest = close == std::string::npos ? std::string() : rest.substr(close + 1);
    }
    return true;
}

std::string UnconfirmedToolsToString(const std::vector<ToolRec>& tools)
{
    std::vector<ToolRec> unconfirmed;
    for (const ToolRec& t : tools)
        if (!t.trusted) unconfirmed.push_back(t);
    return unconfirmed.empty() ? std::string() : ToolsToString(unconfirmed);
}

void MarkUnconfirmedTools(std::vector<ToolRec>& tools, const std::string& unconfirmed)
{
    std::vector<ToolRec> listed;
    ToolsFromString(unconfirmed, listed);  // what it could read of a damaged value
    for (ToolRec& t : tools) {
        // The flag is set anew for each tool, whatever it held before; equal duplicates are all
        // marked.
        t.trusted = true;
        for (const ToolRec& u : listed)
            if (t.title == u.title && t.arguments == u.arguments && t.command == u.command &&
                t.directory == u.directory)
                t.trusted = false;
    }
}

bool IsValidToolField(const std::string& field) { return field.find_first_of("(,)") == std::string::npos; }

std::string ExpandToolArguments(const std::string& arguments, const std::string& activePath, bool activeIsFolder)
{
    if (activePath.empty()) {
        std::string out;
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            if (arguments[i] == '%' && i + 1 < arguments.size()) {
                if (arguments[i + 1] == '1' || arguments[i + 1] == '2') {
                    ++i;
                    continue;
                }
                // Taking both characters at once keeps the second "%" from starting a macro, so
                // "%%1" stays whole.
                if (arguments[i + 1] == '%') {  // "%%" stays as written
                    out += "%%";
                    ++i;
                    continue;
                }
            }
            out += arguments[i];
        }
        return Trim(out);
    }
    std::string path = activePath, folder;
    if (activeIsFolder) {
        folder = activePath;
        path.clear();
    } else {
        const std::size_t slash = activePath.rfind('/');
        // The folder keeps its final slash: "/a/b.txt" gives "/a/". A path without a slash gives
        // an empty folder.
        folder = slash == std::string::npos ? std::string() : activePath.substr(0, slash + 1);
    }
    std::string out;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != '%' || i + 1 >= arguments.size()) {
            out += arguments[i];
            continue;
        }
        // Inserted paths are not scanned again, so a "%2" inside a file name stays as it is.
        const char next = arguments[++i];
        if (next == '%')
            out += '%';
        else if (next == '1')
            out += path;
        else if (next == '2')
            out += folder;
        else {
            out += '%';
            out += next;
        }
    }
    return out;
}

void RebuildToolIcons(std::vector<ToolRec>& tools, const std::function<bool(const ToolRec&)>& hasIcon)
{
    int counter = 8000;
    for (ToolRec& t : tools) {
        // With icons for the first and third of three tools the IDs are 8000, 0 and 8002, so an ID
        // less 8000 is the list position.
        t.iconId = hasIcon && hasIcon(t) ? counter : 0;
        ++counter;
    }
}

std::string LaunchTool(ToolRec& tool, const std::string& activePath, bool activeIsFolder,
                       const std::function<bool(const std::string&)>& confirm,
                       const std::function<bool(const std::string&, const std::vector<std::string>&)>& launch)
{
    // Expanded before the question, so the user sees the same argument text that is launched.
    const std::string args = ExpandToolArguments(tool.arguments, activePath, activeIsFolder);
    if (!tool.trusted) {
        const std::string question = "The tool \"" + tool.title + "\" came with a layout file and runs:\n\n" +
                                     tool.command + (args.empty() ? "" : " " + args) + "\n\nRun it?";
        if (!confirm || !confirm(question)) return {};
        // Set before the launch, so a tool that fails to start does not ask again.
        tool.trusted = true;
    }
    std::vector<std::string> argv;
    if (!args.empty()) argv.push_back(args);  // the whole argument text is one argument
    if (launch && launch(tool.command, argv)) return {};
    return "Unable to run tool\nTitle : " + tool.title + "\nCommand : " + tool.command + "\nArguments : " + args +
           "\nDirectory : " + tool.directory;
}

}  // namespace brennot::zorvui
