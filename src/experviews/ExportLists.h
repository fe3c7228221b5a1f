#pragma once
// The two lists of the export dialogs without their windows: the items a
// recording offers and the items chosen for the export, in column order.
// An item is chosen at most once (by its text); an offered item that has
// been chosen is marked taken (drawn grey) until it leaves the chosen list.
//
// Threading: user-interface thread.

#include <vector>

#include "experiments/RecordingExports.h"

namespace brennot::experviews {

class ExportLists {
public:
    void SetAvailable(std::vector<ExtractItem> items);
    const std::vector<ExtractItem>& Available() const { return available_; }
    const std::vector<ExtractItem>& Chosen() const { return chosen_; }
    bool CanExport() const { return !chosen_.empty(); }

    /// Offered rows (any order) copied to chosen position `at` (the end when
    /// out of range), in ascending order, skipping rows already chosen;
    /// the number copied.
    int Add(std::vector<int> rows, int at);
    /// Chosen rows removed; their offered rows are no longer taken.
    void Remove(std::vector<int> rows);
    /// Chosen rows moved, in ascending order, to position `at` of the list
    /// as it stands (the end when out of range).
    void Move(std::vector<int> rows, int at);

private:
    int FindChosen(const std::string& label) const;
    void Mark(const std::string& label, bool taken);
    std::vector<ExtractItem> available_;
    std::vector<ExtractItem> chosen_;
};

}  // namespace brennot::experviews
