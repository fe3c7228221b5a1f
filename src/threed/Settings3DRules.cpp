/*
 * Turns values and states passed in by the caller into what the settings items show and into
 * refusal messages. Nothing is stored here: results are returned, except that the pairwise option
 * is changed through its reference and a new connection goes into the caller's list.
 * CheckOfflineStart picks the reason that OfflineRefusalText then words.
 */
#include "threed/Settings3DRules.h"

#include <algorithm>
#include <cstdio>

namespace brennot::threed {

ToleranceRange ToleranceRangeFor(double squareSize, double tolerance)
{
    ToleranceRange r;
    r.maximum = squareSize > 100.0 ? 80 : (squareSize > 40.0 && squareSize < 100.0 ? 40 : 15);
    // Only an excess is cut: with 50 mm squares a tolerance of 60 becomes 40, while 20 stays 20.
    r.tolerance = std::min(tolerance, static_cast<double>(r.maximum));
    return r;
}

PairwiseItems PairwiseItemsFor(bool& pairwise, bool pairwiseCalibrated, bool anySideB)
{
    // Must come before the items are filled, since they read the option. It is never set back here
    // when side B becomes free.
    if (anySideB) pairwise = false;
    PairwiseItems items;
    items.checked = pairwise;
    items.editable = pairwiseCalibrated && !anySideB;
    items.toleranceShown = !pairwise;
    items.pairwiseToleranceShown = pairwise;
    return items;
}

OfflineRefusal CheckOfflineStart(bool allFileSourcesOpen, bool calibrated, bool canReconstruct)
{
    if (!allFileSourcesOpen) return OfflineRefusal::kFilesNotOpen;
    if (!calibrated) return OfflineRefusal::kNotCalibrated;
    if (!canReconstruct) return OfflineRefusal::kNoTrackingData;
    return OfflineRefusal::kNone;
}

const char* OfflineRefusalText(OfflineRefusal refusal)
{
    switch (refusal) {
    case OfflineRefusal::kFilesNotOpen:
        return "Not all active video sources have files opened. Cannot start reconstruction.";
    case OfflineRefusal::kNotCalibrated: return "Calibration data are not available. Cannot start reconstruction.";
    case OfflineRefusal::kNoTrackingData: return "Not all tracking data are available. Cannot start reconstruction.";
    case OfflineRefusal::kNone: break;
    }
    return "";
}

int AddNamedConnection(CMrkConnect& connections)
{
    connections.AddConnection();
    const int n = connections.GetCount();
    char name[48];
    std::snprintf(name, sizeof name, "3D Connection %d", n);
    // The new entry is taken to be the last: a count of 3 names index 2 "3D Connection 3".
    connections.SetName(n - 1, name);
    return n - 1;
}

std::string ConnectionNameRefusal(const CMrkConnect& connections, int k, const std::string& name)
{
    if (name.empty()) return "Connection name can not be blank.";
    // Entry `k` is skipped so that a connection may keep its own name.
    for (int i = 0; i < connections.GetCount(); ++i)
        if (i != k && connections.GetName(i) == name) return "Connection name must be unique.";
    return {};
}

}  // namespace brennot::threed
