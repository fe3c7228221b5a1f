#pragma once
// The rules of the "3D Settings" items: the tolerance's range by the grid's
// square size, the pairwise option forced off by a camera on side B, the
// three refusals of an offline reconstruction, the marker connections'
// names and the entries of their marker lists.
//
// Threading: plain functions; the user-interface thread calls them.

#include <string>

#include "engine/tracking/CMrkConnect.h"

namespace brennot::threed {

/// The slider's and the value's range 1..`maximum`, and the tolerance
/// lowered into it: above 100 mm squares 80, between 40 and 100 mm 40,
/// else (40 mm or less, and exactly 100 mm) 15.
struct ToleranceRange {
    int maximum = 15;
    double tolerance = 5.0;
};
ToleranceRange ToleranceRangeFor(double squareSize, double tolerance);

/// How the pairwise items show: a camera on side B clears the option and
/// locks it; otherwise it is editable only with pairwise results.
struct PairwiseItems {
    bool checked = false;
    bool editable = false;
    bool toleranceShown = true;  ///< "Tolerance, mm"
    bool pairwiseToleranceShown = false;
};
/// `pairwise` is the reconstruction's option, cleared here on side B.
PairwiseItems PairwiseItemsFor(bool& pairwise, bool pairwiseCalibrated, bool anySideB);

enum class OfflineRefusal { kNone, kFilesNotOpen, kNotCalibrated, kNoTrackingData };
/// The first check that fails, in the order the user is told.
OfflineRefusal CheckOfflineStart(bool allFileSourcesOpen, bool calibrated, bool canReconstruct);
/// Its message ("" for none).
const char* OfflineRefusalText(OfflineRefusal refusal);

/// A new connection named "3D Connection n" (n the new count; not checked
/// against the other names); its index.
int AddNamedConnection(CMrkConnect& connections);
/// Why connection `k` cannot be named `name` ("" when it can): blank, or
/// the name of another connection (compared exactly).
std::string ConnectionNameRefusal(const CMrkConnect& connections, int k, const std::string& name);

/// "Marker 1" and "Marker 2" entries: "N/A" = 1 is no marker (-1), entry v
/// marker v - 2.
inline int MarkerOfEntry(int entry) { return entry <= 1 ? -1 : entry - 2; }
inline int EntryOfMarker(int marker) { return marker < 0 ? 1 : marker + 2; }

}  // namespace brennot::threed
