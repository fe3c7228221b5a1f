/*
 * Holds the decisions behind four recording dialogs as plain objects that keep a working state.
 * Input calls change that state and keep it within range, and the Accept methods test it when the
 * user confirms. A refusal comes back as a text, a false result or a cleared flag, so the caller
 * decides what to show. Questions about existing files go through callbacks, so nothing here
 * touches the disk or a window.
 */
#include "app/frame/RecordingForms.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

#include "app/frame/Equipment.h"
#include "platform/CLocale.h"
#include "settings/SettingRecord.h"

namespace brennot::frame {

// ---- Start/stop conditions -----------------------------------------------------------------

StartStopForm::StartStopForm(const RecordingStartStop& stored, std::vector<std::string> inputEvents)
    : copy(stored), inputEvents_(std::move(inputEvents))
{
}

// An unknown kind is ignored and the old one stays. The range test relies on kByHand being the
// lowest kind and kAtInputEvent the highest.
void StartStopForm::SetKind(bool start, int kind)
{
    if (kind < RecordingStartStop::kByHand || kind > RecordingStartStop::kAtInputEvent) return;
    (start ? copy.startKind : copy.stopKind) = kind;
}

// The one mapping from side and field to a member of the copy, shared by reading and writing. A
// field that is neither hours nor minutes means seconds.
std::int32_t& StartStopForm::TimeField(bool start, Field field)
{
    if (start) return field == kHours ? copy.startHours : field == kMinutes ? copy.startMinutes : copy.startSeconds;
    return field == kHours ? copy.stopHours : field == kMinutes ? copy.stopMinutes : copy.stopSeconds;
}

int StartStopForm::TimeValue(bool start, Field field) const
{
    // The cast only lets this const getter share TimeField's mapping; nothing is written through
    // the reference.
    return const_cast<StartStopForm*>(this)->TimeField(start, field);
}

int StartStopForm::UpperBound(Field field)
{
    // The bounds of the conditions' records (the start's and the stop's are the same).
    const settings::SettingRecord& r = field == kHours     ? settings::setting::kStartHours
                                       : field == kMinutes ? settings::setting::kStartMinutes
                                                           : settings::setting::kStartSeconds;
    return r.maximum;
}

std::string StartStopForm::SetTimeText(bool start, Field field, const std::string& text)
{
    // The edits take two characters: the number at the start of the text.
    long value = 0;
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // Stopping at 1000 keeps a long run of digits from overflowing: "12345" is read as 1234, still
    // above the bound, and is then replaced by it.
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < 1000)
        value = value * 10 + (text[i++] - '0');
    const int bound = UpperBound(field);
    if (value > bound) {
        TimeField(start, field) = bound;
        return std::to_string(bound);
    }
    // Text within the bound is returned as typed, so "7" is not padded, and text without leading
    // digits stays in the edit while the copy gets 0.
    TimeField(start, field) = static_cast<int>(value);
    return text;
}

void StartStopForm::SetInputEvent(bool start, int index)
{
    // An index outside the list becomes -1, which Accept refuses when the kind is kAtInputEvent.
    if (index < -1 || index >= static_cast<int>(inputEvents_.size())) index = -1;
    (start ? copy.startInputEvent : copy.stopInputEvent) = index;
}

std::string StartStopForm::Accept()
{
    auto zero = [](int h, int m, int s) { return h == 0 && m == 0 && s == 0; };
    // Time and event are tested only for the kind that uses them, so a zero time left under
    // another kind does not block OK.
    if (copy.startKind == RecordingStartStop::kAfterTime && zero(copy.startHours, copy.startMinutes, copy.startSeconds))
        return "Start recording after 00:00:00 is selected. Please set a valid time.";
    if (copy.stopKind == RecordingStartStop::kAfterTime && zero(copy.stopHours, copy.stopMinutes, copy.stopSeconds))
        return "Stop recording after 00:00:00 is selected. Please set a valid time.";
    if (copy.startKind == RecordingStartStop::kAtInputEvent && copy.startInputEvent < 0)
        return "Start recording at input event selected. Please set a valid input event.";
    if (copy.stopKind == RecordingStartStop::kAtInputEvent && copy.stopInputEvent < 0)
        return "Stop recording at input event selected. Please set a valid input event.";
    copy.UpdateSeconds();
    return {};
}

// ---- Session values ------------------------------------------------------------------------

void SessionValuesForm::FillFromExperiment(const DescriptorSet& experiment)
{
    // Both lists are rebuilt together because SetValueFromCell uses one row number for the two of
    // them.
    rows.clear();
    values.Clear();
    for (const auto& d : experiment.values) {
        auto copy = HZN_BasicDescr::Create(d->GetKind());
        // A kind that cannot be created gets no row either, which keeps row numbers and
        // descriptors in step.
        if (!copy) continue;
        copy->SetName(d->GetName());
        ValueRow row;
        row.name = d->GetName();
        row.kind = d->GetKind();
        switch (row.kind) {
        case kDescrInt:
            row.value = "0";
            row.typeWord = "Integer";
            break;
        case kDescrFloat:
            row.value = "0.00";
            row.typeWord = "Numeric";
            break;
        default: row.typeWord = "Text"; break;
        }
        rows.push_back(row);
        values.Add(std::move(copy));
    }
    for (const auto& d : experiment.comments) {
        auto comment = HZN_BasicDescr::Create(kDescrComment);
        comment->SetName(d->GetName());
        values.Add(std::move(comment));
    }
    // Gives Accept a first comment to write into even when the experiment defines none.
    if (values.comments.empty()) {
        auto comment = HZN_BasicDescr::Create(kDescrComment);
        comment->SetName("Comment 1");
        values.Add(std::move(comment));
    }
}

void SessionValuesForm::SetValueFromCell(int row, const std::string& text)
{
    if (row < 0 || row >= static_cast<int>(rows.size()) || row >= static_cast<int>(values.values.size())) return;
    HZN_BasicDescr& d = *values.values[static_cast<std::size_t>(row)];
    ValueRow& r = rows[static_cast<std::size_t>(row)];
    if (d.GetKind() == kDescrText) {
        std::string t = text;
        while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
        static_cast<HZN_StringDescr&>(d).SetValue(t);
        // The row takes the descriptor's text instead of the raw input, so the grid shows what was
        // stored.
        r.value = d.GetTextValue();
    } else if (d.GetKind() == kDescrInt) {
        const long v = std::strtol(text.c_str(), nullptr, 10);
        // Clamping comes before the narrowing cast: 3000000000 is stored as 2147483647. Text
        // without a leading number gives 0, while the row keeps what was typed.
        static_cast<HZN_IntDescr&>(d).SetValue(static_cast<std::int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX)));
        r.value = text;
    } else if (d.GetKind() == kDescrFloat) {
        double v = 0;
        // A failed scan stores 0, so "abc" leaves 0 in the descriptor and "abc" in the row.
        if (platform::sscanfC(text.c_str(), "%lf", &v) != 1) v = 0;
        static_cast<HZN_FloatDescr&>(d).SetValue(static_cast<float>(v));
        r.value = text;
    }
}

bool SessionValuesForm::Accept(const std::vector<std::string>& cells, const std::string& comment, std::string* box)
{
    bool complete = true;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A cell missing from the list counts as empty. The loop ends at the first empty one, so
        // "5", "", "7" stores the 5 and leaves the third descriptor as it was.
        const std::string cell = i < cells.size() ? cells[i] : std::string();
        if (cell.empty()) {
            complete = false;
            break;
        }
        SetValueFromCell(static_cast<int>(i), cell);
    }
    if (!values.comments.empty())
        static_cast<HZN_CommentDescr&>(*values.comments.front()).SetValue(comment.substr(0, kCommentLimit));
    if (!complete && box) *box = kUndefinedValue;
    return complete;
}

// ---- File name -----------------------------------------------------------------------------

void FileNameForm::Accept(const std::string& text, const std::function<bool(const std::filesystem::path&)>& exists,
                          const std::function<bool(const std::string&)>& overwrite)
{
    std::string upper = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const char* ext = aviMode ? ".AVI" : ".DVT";
    std::string chosen = text;
    // The upper-case copy serves only this search: in AVI mode "run1.avi" stays as typed, and
    // "run1" becomes "run1.AVI".
    if (upper.find(ext) == std::string::npos) chosen += ext;
    const std::filesystem::path path = folder / chosen;
    // Cleared before the question, so an earlier acceptance does not outlast a later No.
    accepted = false;
    if (!exists(path)) {
        name = chosen;
        accepted = true;
        return;
    }
    char question[1200];
    // A very long path is cut in the question to fit the buffer; the path given to exists is
    // whole.
    std::snprintf(question, sizeof question, "%s file %s already exists.\nDo you want to overwrite this file?",
                  aviMode ? "AVI" : "DVT", path.string().c_str());
    if (overwrite(question)) {
        name = chosen;
        accepted = true;
    }
}

// ---- Equipment -----------------------------------------------------------------------------

const std::vector<std::string>& EquipmentForm::Choices()
{
    // Built once, on the first call; SelectedIndex and Select both use this order, so an index
    // from one fits the other.
    static const std::vector<std::string> kChoices(kEquipmentDialogChoices.begin(), kEquipmentDialogChoices.end());
    return kChoices;
}

int EquipmentForm::SelectedIndex() const
{
    const auto& c = Choices();
    const auto it = std::find(c.begin(), c.end(), choice);
    return it == c.end() ? -1 : static_cast<int>(it - c.begin());
}

void EquipmentForm::Select(int index)
{
    // An index outside the list, such as -1 for no selection, keeps the current choice, even a
    // text that is not among the entries.
    if (index >= 0 && index < static_cast<int>(Choices().size())) choice = Choices()[static_cast<std::size_t>(index)];
}

}  // namespace brennot::frame
