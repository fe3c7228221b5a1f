/*
 * Carries the rules behind the tools, keyboard and system report pages, apart from any widget. The
 * tools model edits a private copy of the list, keeps its selection at -1 or on an existing item,
 * and hands the result over once through Commit. The keyboard model moves keys between commands,
 * while ChangedKeyValues and KeysFromValues turn differences from the defaults into stored text
 * and back. RunSystemReport reaches dialogs and processes only through the ports it is given.
 */
#include "zorvui/CustomizePages.h"

#include <algorithm>
#include <cstdlib>

namespace brennot::zorvui {

ToolsPageModel::ToolsPageModel(const std::vector<ToolRec>& tools) : items_(tools)
{
    selected_ = items_.empty() ? -1 : 0;
}

void ToolsPageModel::Select(int index)
{
    selected_ = index >= 0 && index < static_cast<int>(items_.size()) ? index : -1;
}

std::optional<std::string> ToolsPageModel::SetFields(const std::string& command, const std::string& arguments,
                                                     const std::string& directory)
{
    if (selected_ < 0) return std::nullopt;
    // All three fields are checked before any is stored, so a refusal leaves the whole tool as it
    // was.
    for (const std::string* field : {&command, &arguments, &directory})
        if (!IsValidToolField(*field)) return std::string(kToolFieldsMessage);
    ToolRec& tool = items_[static_cast<std::size_t>(selected_)];
    tool.command = command;
    tool.arguments = arguments;
    tool.directory = directory;
    return std::nullopt;
}

std::optional<std::string> ToolsPageModel::AddItem(const std::string& title)
{
    if (!IsValidToolField(title)) return std::string(kToolNameMessage);
    ToolRec tool;
    tool.title = title;
    items_.push_back(tool);
    selected_ = static_cast<int>(items_.size()) - 1;
    return std::nullopt;
}

// An index outside the list gives no message, the same answer as success. A successful rename also
// selects the item.
std::optional<std::string> ToolsPageModel::Rename(int index, const std::string& title)
{
    if (index < 0 || index >= static_cast<int>(items_.size())) return std::nullopt;
    if (!IsValidToolField(title)) return std::string(kToolNameMessage);
    items_[static_cast<std::size_t>(index)].title = title;
    selected_ = index;
    return std::nullopt;
}

void ToolsPageModel::Remove(int index)
{
    if (index < 0 || index >= static_cast<int>(items_.size())) return;
    items_.erase(items_.begin() + index);
    // With three items, removing index 1 selects the old item 2, now at 1; removing index 2
    // selects min(2, 1) = 1. The selection moves there even when another item was selected before.
    if (items_.empty())
        selected_ = -1;
    else
        selected_ = std::min(index, static_cast<int>(items_.size()) - 1);
}

void ToolsPageModel::Move(int index, int delta)
{
    const int to = index + delta;
    const int n = static_cast<int>(items_.size());
    if (index < 0 || index >= n || to < 0 || to >= n) return;
    std::swap(items_[static_cast<std::size_t>(index)], items_[static_cast<std::size_t>(to)]);
    if (selected_ == index) selected_ = to;
}

// nullopt means the list was already handed over. An empty vector is a real result: every tool was
// removed.
std::optional<std::vector<ToolRec>> ToolsPageModel::Commit()
{
    if (committed_) return std::nullopt;
    committed_ = true;
    return items_;
}

EditInsertion InsertArgumentMacro(const std::string& text, int selectionStart, int selectionEnd,
                                  const std::string& macro)
{
    const int size = static_cast<int>(text.size());
    // The selection ends may come in either order and are clamped to the text. For "a b" with 0
    // and 1 selected, "%1" goes in at 1, giving "a%1 b" with the caret at 3.
    const int at = std::clamp(std::max(selectionStart, selectionEnd), 0, size);
    EditInsertion out;
    out.text = text.substr(0, static_cast<std::size_t>(at)) + macro + text.substr(static_cast<std::size_t>(at));
    out.caret = at + static_cast<int>(macro.size());
    return out;
}

SystemReportCommand DefaultSystemReportCommand()
{
    SystemReportCommand c;
    // The program can be replaced by the environment (a site's own tool).
    const char* configured = std::getenv("BRENNOT_SYSTEM_REPORT");
    if (configured && *configured) {
        // The whole value is taken as the program, not split into arguments. Such a program
        // receives the file name through "%1" and writes the file itself, so
        // reportToStandardOutput stays false.
        c.program = configured;
        c.reportArguments = {"%1"};
        return c;
    }
    c.program = "hardinfo";
    c.reportArguments = {"-r", "-f", "text"};
    c.reportToStandardOutput = true;
    return c;
}

std::string SystemReportMissing(const std::string& program)
{
    return "Cannot generate the report: unable to find " + (program.empty() ? "the system report program" : program) +
           ".";
}

std::vector<std::string> SystemReportArguments(const SystemReportCommand& command, const std::string& file)
{
    std::vector<std::string> args;
    for (const std::string& a : command.reportArguments) {
        std::string out;
        // The file name is appended without being scanned again, so a "%1" inside it survives.
        // "--out=%1" with "/tmp/a b" gives the single argument "--out=/tmp/a b"; a "%" not
        // followed by "1" is copied as it is.
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i] == '%' && i + 1 < a.size() && a[i + 1] == '1') {
                out += file;
                ++i;
            } else {
                out += a[i];
            }
        }
        args.push_back(out);
    }
    return args;
}

void RunSystemReport(ReportChoice choice, const SystemReportCommand& command, const SystemReportPorts& ports)
{
    switch (choice) {
    case ReportChoice::kShow:
        if (command.program.empty() || !ports.start(command.program, command.showArguments, {}))
            ports.message(SystemReportMissing(command.program), true);
        return;
    case ReportChoice::kSaveToFile: {
        const std::string file = ports.chooseFile();
        // A cancelled dialog ends here, with nothing started and no message.
        if (file.empty()) return;
        // An empty program never reaches the start port. The output file is passed only when the
        // report comes on standard output; otherwise its name is already in the arguments.
        const bool started = !command.program.empty() &&
                             ports.start(command.program, SystemReportArguments(command, file),
                                         command.reportToStandardOutput ? file : std::string());
        if (started)
            ports.message(kSystemReportStarted, false);
        else
            ports.message(SystemReportMissing(command.program), true);
        return;
    }
    case ReportChoice::kMail: return;
    }
}

// ---- Keyboard page ---------------------------------------------------------------

namespace {
// Shared by the writer and the reader of the stored keys; changing it makes values saved earlier
// unreadable.
constexpr const char* kKeysPrefix = "Keys.";
}  // namespace

KeyboardPageModel::KeyboardPageModel(Keys current, Keys defaults)
    : current_(std::move(current)), defaults_(std::move(defaults))
{
}

const std::vector<std::string>& KeyboardPageModel::KeysOf(int id) const
{
    // Static, so that an unknown ID can also be answered with a reference that stays valid.
    static const std::vector<std::string> none;
    const auto it = current_.find(id);
    return it == current_.end() ? none : it->second;
}

// Compares the exact text, so another spelling of the same key counts as a different one. Since 0
// means no owner, it cannot serve as a command ID.
int KeyboardPageModel::OwnerOf(const std::string& key) const
{
    for (const auto& [id, keys] : current_)
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) return id;
    return 0;
}

int KeyboardPageModel::Assign(int id, const std::string& key)
{
    if (key.empty()) return 0;
    const int owner = OwnerOf(key);
    if (owner == id) return 0;
    // The old owner loses the key before the new one gets it. If command 5 has "Ctrl+T", Assign(7,
    // "Ctrl+T") moves it to 7 and returns 5.
    if (owner != 0) Remove(owner, key);
    current_[id].push_back(key);
    return owner;
}

void KeyboardPageModel::Remove(int id, const std::string& key)
{
    const auto it = current_.find(id);
    if (it == current_.end()) return;
    std::erase(it->second, key);
}

void KeyboardPageModel::ResetAll()
{
    // Clearing first also empties commands that have no default entry, which the second loop would
    // leave untouched.
    for (auto& [id, keys] : current_) keys.clear();
    for (const auto& [id, keys] : defaults_) current_[id] = keys;
}

std::map<std::string, std::string> ChangedKeyValues(const KeyboardPageModel::Keys& current,
                                                    const KeyboardPageModel::Keys& defaults)
{
    static const std::vector<std::string> none;
    auto keysIn = [](const KeyboardPageModel::Keys& table, int id) -> const std::vector<std::string>& {
        const auto it = table.find(id);
        return it == table.end() ? none : it->second;
    };
    std::map<std::string, std::string> values;
    auto note = [&](int id) {
        const std::vector<std::string>& now = keysIn(current, id);
        // A missing entry equals an empty list here, but the order of keys counts: the same two
        // keys swapped are stored as a change.
        if (now == keysIn(defaults, id)) return;
        std::string text;
        for (const std::string& key : now) text += (text.empty() ? "" : "\n") + key;
        values[kKeysPrefix + std::to_string(id)] = text;
    };
    for (const auto& [id, keys] : current) note(id);
    // Covers commands found only in the defaults; they are stored with empty text, meaning all
    // their keys were removed.
    for (const auto& [id, keys] : defaults)
        if (!current.count(id)) note(id);
    return values;
}

// The result holds just the commands named in the values, not a full table. "Keys.12" with
// "Ctrl+T" and "F5" on two lines gives ID 12 both keys; "Keys.", "Keys.0" and "Keys.12x" are
// passed over.
KeyboardPageModel::Keys KeysFromValues(const std::map<std::string, std::string>& values)
{
    KeyboardPageModel::Keys keys;
    const std::string prefix = kKeysPrefix;
    for (const auto& [name, text] : values) {
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        char* end = nullptr;
        const long id = std::strtol(name.c_str() + prefix.size(), &end, 10);
        if (end == name.c_str() + prefix.size() || *end != '\0' || id <= 0 || id > 0x7FFFFFFF) continue;
        // Creates the entry even for empty text, which keeps "all keys removed" distinct from "not
        // stored".
        std::vector<std::string>& list = keys[static_cast<int>(id)];
        std::size_t from = 0;
        while (from <= text.size()) {
            // Without a further newline, find gives npos and min turns it into the text's end;
            // from then passes the size and the loop stops.
            const std::size_t nl = std::min(text.find('\n', from), text.size());
            if (nl > from) list.push_back(text.substr(from, nl - from));
            from = nl + 1;
        }
    }
    return keys;
}

}  // namespace brennot::zorvui
