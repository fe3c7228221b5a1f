#pragma once
// Colour-marker tracker: finds up to twelve colour markers (coloured patches
// worn by the animal) in every frame. Each selected marker is searched in
// its own window by its own colour model, a colour lookup table (normal
// mode) or hue, saturation and value ranges (extended mode), and the largest
// matching blob is the marker. A jump check against the marker's own
// velocity drops a blob far from where the marker was heading; lost markers
// are predicted, follow a visible marker, and are finally reset. Found
// markers move their dynamic zones and make the averaged centre of gravity.
//
// Threading: one per channel engine, called under the engine lock. The
// colour tables are built by BuildMarkerColorTable, normally without the
// engine lock, and installed with InstallColorTable; a selected marker
// without a table for its colour gets one built on demand.

#include <array>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "engine/tracking/ArenaView.h"
#include "engine/tracking/CMrkConnect.h"
#include "engine/tracking/ContourSearch.h"
#include "engine/tracking/HZN_Frame.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/MarkerColorTable.h"
#include "engine/tracking/TrackOverlay.h"

namespace brennot {

class HZN_TrackingFunctionMarkers {
public:
    HZN_TrackingFunctionMarkers() = default;
    virtual ~HZN_TrackingFunctionMarkers() = default;

    void SetOverlay(TrackOverlay* overlay, const CMrkConnect* connections);
    void SetFrames(const HZN_Frame* frame, const HZN_Frame* halfFrame);
    int CountSelectedMarkers(const HZN_OneRat& animal);
    void UpdateSelection(const HZN_OneRat& animal) { CountSelectedMarkers(animal); }
    void ResetToDefaults(const HZN_OneRat& animal);
    void SetExtendedMode(bool on) { extendedMode = on; }
    void SetWorkerCount(int n) { workerCount = n; }

    /// Rebuilds the table of a selected marker for its target colour, on the
    /// calling thread.
    void UpdateColorTable(HZN_OneRat& animal, int marker);
    /// Installs a table built elsewhere for `color` (red, green, blue); false
    /// when the marker's target colour has changed since.
    static bool InstallColorTable(HZN_Marker& marker, MarkerColorTablePtr table, std::array<std::uint8_t, 3> color);
    /// True when the marker has a table for its current target colour.
    static bool HasCurrentTable(const HZN_Marker& marker);
    /// The HSV models of markers i and j overlap in hue, saturation and value.
    static bool ColorsOverlap(const HZN_OneRat& animal, int i, int j);
    bool NeedsHalfResolution(const HZN_OneRat& animal) const;

    void TrackFrame(HZN_OneRat& animal, ArenaView* arena = nullptr);
    void ReplayFrame(HZN_OneRat& animal, ArenaView* arena = nullptr);
    bool IsAnyMarkerTooLarge(const HZN_OneRat& animal) const;
    bool AreAllMarkersWithinSize(const HZN_OneRat& animal) const { return !IsAnyMarkerTooLarge(animal); }
    /// Whether (x, y) lies on a selected, found marker: within half its
    /// extent (at least 3 pixels) of its centre.
    bool IsPointOnMarker(const HZN_OneRat& animal, float x, float y) const;

    void UpdateMarker(HZN_OneRat& animal, int marker, ArenaView* arena);
    void UpdateAveragedCentre(HZN_OneRat& animal, const ArenaView* arena);

    int filterDetails = 0;  ///< erosion and dilation passes of the level image
    bool defaultColors = false;
    bool singleAnimal = true;
    int darkLimit = 80;
    int channel = 0;
    int selectedCount = 0;
    bool extendedMode = false;
    int workerCount = 1;
    /// A selected marker without its current colour table gets one built on
    /// the spot; when off it is not searched until someone installs one.
    bool buildMissingTables = true;

private:
    bool Drawing() const { return overlay_ != nullptr && overlay_->drawingEnabled; }
    HZN_TrackImages* Images(bool half) const { return half ? &overlay_->trackImagesHalf : &overlay_->trackImages; }
    void ChooseResolution(HZN_Marker& m) const;
    cv::Rect PrepareWindow(HZN_Marker& m, HZN_TrackImages& images);
    void ClassifyByTable(const HZN_Marker& m, HZN_TrackImages& images, const cv::Rect& r);
    void ClassifyByHsv(const HZN_Marker& m, HZN_TrackImages& images, const cv::Rect& r);
    void Detect(HZN_OneRat& animal, int marker, const cv::Rect& r);
    bool PassesJumpCheck(HZN_Marker& m) const;
    void MoveZones(HZN_OneRat& animal, int marker, ArenaView* arena);
    void DrawMarkerConnections(const HZN_OneRat& animal);

    const HZN_Frame* frame_ = nullptr;
    const HZN_Frame* halfFrame_ = nullptr;
    TrackOverlay* overlay_ = nullptr;
    const CMrkConnect* connections_ = nullptr;
    std::vector<std::vector<cv::Point>> contours_;
    ContourSearch contourSearch_;
    HZN_Marker scratch_;
};

}  // namespace brennot
