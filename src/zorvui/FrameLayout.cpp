/*
 * Turns titles and IDs into layout section names and works out where a floated pane goes.
 */
#include "zorvui/FrameLayout.h"

#include <cstdio>
#include <cstring>

namespace brennot::zorvui {

std::string MakeSectionName(const std::string& text)
{
    static constexpr char kReplaced[] = " -*/!,.?=()[]{}:;";
    std::string name = text;
    // strchr also matches the terminating zero of kReplaced, hence the separate test for '\0'.
    for (char& c : name)
        if (c != '\0' && std::strchr(kReplaced, c) != nullptr) c = '_';
    if (!name.empty() && name[0] >= '0' && name[0] <= '9') name.insert(name.begin(), 'N');
    return name;
}

std::string PaneSectionName(const std::string& title, int paneId, int dockingId)
{
    char tail[32];
    std::snprintf(tail, sizeof tail, "_%d_%d", paneId, dockingId);
    return MakeSectionName(title + tail);
}

FrameRect CenteredRect(int cx, int cy, int w, int h)
{
    FrameRect r;
    // A 200 x 100 pane in an 800 x 600 frame gets left 290, right 510, top 250 and bottom 350.
    r.left = w / 2 - ((cx + 20) >> 1);
    r.right = w / 2 + ((cx + 20) >> 1);
    r.top = h / 2 - (cy >> 1);
    if (r.top < 10) {
        r.top = 10;
        r.bottom = h / 2 + (cy >> 1) + 10;
    } else {
        r.bottom = h / 2 + (cy >> 1);
    }
    return r;
}

}  // namespace brennot::zorvui
