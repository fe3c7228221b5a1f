#pragma once
// The colour-marker tracker's settings in a channel engine's tracking concern.

#include <cstdint>

#include "engine/channel/EngineConcern.h"
#include "platform/ScopedAccess.h"

namespace brennot {

class HZN_TrackingFunctionMarkers;

/// The colour-marker tracker's settings (`engine.Tracking().MarkerSettings()`):
/// each marker's selection, threshold, sensitivity, sizes, colour and its
/// hue, saturation and value windows, what it sends, and the tracker's
/// detail filter, default colours, single-animal and extended mode. An
/// index outside 0-11 is ignored by setters and reads as a default by
/// getters. A colour or selection change asks the marker tables for the
/// marker's colour table.
///
/// Threading: every operation takes the engine lock. Between Shutdown and
/// the next Init the values go to a spare animal.
class EngineMarkerSettings : public EngineConcern {
public:
    EngineMarkerSettings(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock);

    bool IsMarkerSelected(int i) const;
    void SetMarkerSelected(int i, bool on);
    int GetMarkerThreshold(int i) const;
    void SetMarkerThreshold(int i, int value);
    int GetMarkerSensitivity(int i) const;
    void SetMarkerSensitivity(int i, int value);
    int GetMarkerMinObjectSize(int i) const;
    void SetMarkerMinObjectSize(int i, int value);
    int GetMarkersMinObjectSize() const;
    void SetAllMarkersMinObjectSize(int value);
    int GetMarkerMaxObjectSize(int i) const;
    void SetMarkerMaxObjectSize(int i, int value);
    int GetMarkersMaxObjectSize() const;
    void SetAllMarkersMaxObjectSize(int value);
    int GetMarkerHue(int i) const;
    void SetMarkerHue(int i, int degrees);
    int GetMarkerHueTolerance(int i) const;
    void SetMarkerHueTolerance(int i, int value);
    int GetMarkerSaturation(int i) const;
    void SetMarkerSaturation(int i, int percent);
    int GetMarkerSaturationTolerance(int i) const;
    void SetMarkerSaturationTolerance(int i, int value);
    int GetMarkerValue(int i) const;
    void SetMarkerValue(int i, int percent);
    int GetMarkerValueTolerance(int i) const;
    void SetMarkerValueTolerance(int i, int value);
    void GetMarkerColor(int i, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const;
    void SetMarkerColor(int i, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    static void GetDefaultMarkerColor(int i, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b);
    void SetMarkerSendCoords(int i, bool on);
    bool IsMarkerUsedForAveragedCentGrav(int i) const;
    void SetMarkerUsedForAveragedCentGrav(int i, bool on);
    int GetMarkersDetailFilter() const;
    /// Erosion and dilation passes, 0-10.
    void SetMarkerFilterDetails(int passes);
    bool IsMarkerDefaultColors() const;
    void SetMarkerDefaultColors(bool on);
    bool IsMarkerSingleAnimal() const;
    void SetMarkerSingleAnimal(bool on);
    int GetSelectedMarkerCount() const;
    /// The marker tracker follows the tracking type: extended markers or not.
    void SetExtendedMarkerMode(bool on);

private:
    platform::ScopedAccess<HZN_TrackingFunctionMarkers> MarkerTracker() const;
};

}  // namespace brennot
