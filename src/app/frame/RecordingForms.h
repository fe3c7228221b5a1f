#pragma once
// What the recording dialogs decide, without their windows: the start/stop
// conditions (a working copy and the refusals of OK in their order), the
// session values (rows of the values grid, the cell rules, the empty-value
// refusal, the comment), the output file name (extension and the overwrite
// question) and the external equipment choice. The Qt dialogs in ui/ show
// these and pass the user's input on; tests drive them without a display.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/events/RecordingStartStop.h"
#include "experiments/HZN_Descriptors.h"

namespace brennot::frame {

/// The start/stop conditions dialog on a copy of the stored conditions.
class StartStopForm {
public:
    StartStopForm(const RecordingStartStop& stored, std::vector<std::string> inputEvents);

    enum Field { kHours = 0, kMinutes = 1, kSeconds = 2 };
    /// The copy the dialog edits; it replaces the stored conditions on OK.
    RecordingStartStop copy;
    const std::vector<std::string>& InputEvents() const { return inputEvents_; }

    void SetKind(bool start, int kind);
    int Kind(bool start) const { return start ? copy.startKind : copy.stopKind; }
    /// The time edits and spins take input with kind 1, the event list with kind 2.
    bool TimeEnabled(bool start) const { return Kind(start) == RecordingStartStop::kAfterTime; }
    bool EventEnabled(bool start) const { return Kind(start) == RecordingStartStop::kAtInputEvent; }
    int TimeValue(bool start, Field field) const;
    /// A typed time text: its number goes into the copy, and a number above
    /// the field's bound (99 hours, 59 minutes or seconds) stands as that bound.
    /// Returns the text the edit shows then.
    std::string SetTimeText(bool start, Field field, const std::string& text);
    static int UpperBound(Field field);
    /// The selected input event (-1 none).
    void SetInputEvent(bool start, int index);
    int InputEvent(bool start) const { return start ? copy.startInputEvent : copy.stopInputEvent; }
    /// OK: empty when the copy may be stored (its totals then recomputed),
    /// else the first refusal's text.
    std::string Accept();

private:
    std::int32_t& TimeField(bool start, Field field);
    std::vector<std::string> inputEvents_;
};

/// One row of the values grid: the descriptor's name, its value text and its type word.
struct ValueRow {
    std::string name;
    std::int32_t kind = kDescrInt;
    std::string value;
    std::string typeWord;
};

/// The session values dialog: one row per value descriptor of the
/// experiment, and the session's comments.
class SessionValuesForm {
public:
    SessionValuesForm() = default;
    /// The rows (integer 0, float "%.2f" 0.00, empty text) and the comments
    /// (one empty one per comment descriptor, "Comment 1" when there is none).
    void FillFromExperiment(const DescriptorSet& experiment);

    std::string title = "Enter Variable Values for Session";
    std::vector<ValueRow> rows;
    /// The session's variables: the value descriptors in row order, then the comments.
    DescriptorSet values;
    /// The grid takes input only with rows.
    bool GridEnabled() const { return !rows.empty(); }
    /// The end of an edit of the value cell of `row`: text without its
    /// trailing blanks (at most 30 characters), the integer or the number at
    /// the start of the text.
    void SetValueFromCell(int row, const std::string& text);
    /// OK with the grid's value cells and the comment text: false (the
    /// dialog stays open, `box` the text shown) when a value cell is empty.
    /// The comment goes into the first comment in every case.
    bool Accept(const std::vector<std::string>& cells, const std::string& comment, std::string* box);
    static constexpr const char* kUndefinedValue =
        "There are descriptors with undefined value. Please enter the vaule(s).";
    static constexpr std::size_t kCommentLimit = 200;
};

/// The output file name dialog.
class FileNameForm {
public:
    FileNameForm(std::filesystem::path folder, std::string proposed, bool aviMode)
        : folder(std::move(folder)), name(std::move(proposed)), aviMode(aviMode)
    {
    }
    std::filesystem::path folder;
    std::string name;
    bool aviMode = true;
    bool accepted = false;
    /// OK with the typed text: the mode's extension appended unless the text
    /// holds it (any case); an existing file asks `overwrite` (the question
    /// text), whose No leaves the name unaccepted. The dialog closes in every case.
    void Accept(const std::string& text, const std::function<bool(const std::filesystem::path&)>& exists,
                const std::function<bool(const std::string&)>& overwrite);
};

/// The external equipment dialog.
class EquipmentForm {
public:
    explicit EquipmentForm(std::string current) : choice(std::move(current)) {}
    static const std::vector<std::string>& Choices();
    /// The entry equal to the choice, -1 for any other text.
    int SelectedIndex() const;
    void Select(int index);
    std::string choice;
};

}  // namespace brennot::frame
