/*
 * Holds the status bar's pane table and the arithmetic for laying it out and painting it, without
 * touching a widget. The caller measures the panes and passes their widths in a map by pane ID;
 * the width functions subtract from the client width or share out a given room. Each function
 * computes from its arguments alone, so the IDs in the table and in the sums must stay in step.
 */
#include "app/frame/StatusBarModel.h"

#include <algorithm>

namespace brennot::frame {

std::vector<StatusPaneSpec> StatusPanes(int frameWidth, int frameHeight, int sourceCount)
{
    // Two sources give "FDM: 000.00/000.00/", which reserves room for the read-outs while the pane
    // first shows only its label.
    std::string fdm = "FDM: ";
    for (int i = 0; i < sourceCount; ++i) fdm += "000.00/";
    return {
        {50145, StatusPaneKind::kText, " Vantor Inc. ", "", true, false},
        {50146, StatusPaneKind::kBitmap, "412", "", true, false},
        {50147, StatusPaneKind::kBitmap, "141", "", true, false},
        {50149, StatusPaneKind::kText, " DVR Status ", "", false, false},
        {50150, StatusPaneKind::kProgress, " Progress Bar ", "", false, false},
        {0, StatusPaneKind::kIndicator, "", "", true, false},
        {50158, StatusPaneKind::kText, "", "", true, true},
        {50151, StatusPaneKind::kText, "FDM: ", fdm, true, false},
        {50159, StatusPaneKind::kText, "MQU:      /      ", "", false, false},
        {50152, StatusPaneKind::kText, "Drops:               ", "", true, true},
        {50153, StatusPaneKind::kText, "   ", "", true, false},
        {50154, StatusPaneKind::kText, "   ", "", true, false},
        {50157, StatusPaneKind::kText, " " + std::to_string(frameWidth) + "x" + std::to_string(frameHeight) + " ", "",
         true, true},
        {50156, StatusPaneKind::kText, " ", " 30.0/30.0/30.0/30.0 fps ", true, true},
    };
}

namespace {
int Sum(const std::map<int, int>& widths, std::initializer_list<int> ids)
{
    int sum = 0;
    for (int id : ids) {
        auto it = widths.find(id);
        // An ID missing from the map counts as width 0, so a caller may leave panes out.
        if (it != widths.end()) sum += it->second;
    }
    return sum;
}
}  // namespace

// The states differ in which panes are subtracted and in the fixed allowance.
// `allSourcesRecording` matters only when shrunk and not armed: with w 1000 and panes totalling
// 300, the result is 509 with it and 659 without. A narrow frame can give a negative width.
int RecordingStatusWidth(int w, const std::map<int, int>& widths, bool shrunk, bool armed, bool allSourcesRecording)
{
    if (shrunk && armed) return w - Sum(widths, {50146, 50147, 50149, 50153, 50154, 50152, 50156}) - 41;
    if (shrunk) return w - Sum(widths, {50146, 50147, 50152, 50153, 50154, 50156}) - (allSourcesRecording ? 191 : 41);
    if (armed) return w - Sum(widths, {50145, 50146, 50147, 50152, 50149, 50153, 50154, 50157, 50156}) - 53;
    return w - Sum(widths, {50145, 50146, 50147, 50151, 50152, 50153, 50154, 50157, 50156}) - 53;
}

std::map<int, int> FitPaneWidths(const std::map<int, int>& wanted, int room)
{
    std::vector<int> sorted;
    int total = 0;
    for (const auto& [id, w] : wanted) {
        sorted.push_back(std::max(w, 0));
        total += sorted.back();
    }
    // The map goes back unchanged here, even with negative widths, which counted as 0 in the
    // total.
    if (total <= room) return wanted;
    // The largest common width c with the sum of min(wanted, c) within the room.
    std::sort(sorted.begin(), sorted.end());
    // Going from the narrowest up, each pane that fits its equal share leaves the rest to the
    // wider ones. Wanted 50, 100 and 300 in a room of 300: the shares are 100, 125 and 150, so the
    // cap is 150 and the widths become 50, 100 and 150. Integer division may leave a few pixels
    // unused.
    int left = std::max(room, 0);
    int cap = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const int share = left / static_cast<int>(sorted.size() - i);
        if (sorted[i] > share) {
            cap = share;
            break;
        }
        left -= sorted[i];
    }
    std::map<int, int> fitted;
    for (const auto& [id, w] : wanted) fitted[id] = std::clamp(w, 0, cap);
    return fitted;
}

int ProgressPaneWidth(int w, const std::map<int, int>& widths)
{
    return w - Sum(widths, {50145, 50146, 50147, 50149, 50159, 50152, 50153, 50154, 50157, 50156}) - 58;
}

int ProgressFill(int percent, int width)
{
    percent = std::clamp(percent, 0, 100);
    // The product is formed in double, so a large width cannot overflow an int.
    return width <= 0 ? 0 : static_cast<int>(static_cast<double>(percent) * width / 100.0);
}

ProgressPaneGeometry ProgressGeometry(const PaneRect& pane, int percent, bool showProgress)
{
    ProgressPaneGeometry g;
    g.background = {pane.left + 1, pane.top + 1, pane.right - 1, pane.bottom - 1};
    g.showBar = showProgress;
    if (!showProgress) return g;
    // A pane from 10 to 110 gives w = 99; at 50 percent the filled part is 49 wide and ends at 59.
    const int w = pane.right - pane.left - 1;
    g.bar = {pane.left, pane.top, pane.left + w, pane.bottom - 1};
    g.filled = {pane.left, pane.top, pane.left + ProgressFill(percent, w), pane.bottom - 1};
    return g;
}

int CentredTextTop(const PaneRect& pane, int textHeight)
{
    // A text taller than the pane gets a top above the pane's: height 20 and text 25 give an
    // offset of -2.
    return pane.top + (pane.bottom - pane.top - textHeight) / 2;
}

}  // namespace brennot::frame
