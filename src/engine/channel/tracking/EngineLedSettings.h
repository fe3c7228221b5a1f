#pragma once
// The LED tracker's settings in a channel engine's tracking concern.

#include <cstdint>

#include "engine/channel/EngineConcern.h"
#include "platform/ScopedAccess.h"

namespace brennot {

class HZN_TrackingFunctionLED;

/// The LED tracker's settings (`engine.Tracking().LedSettings()`): each
/// LED's selection, threshold, sizes, colour and what it sends, and the
/// tracker's detail filter, pure colours and single-animal choice. An index
/// outside 0-2 is ignored by setters and reads as a default by getters.
///
/// Threading: every operation takes the engine lock. Between Shutdown and
/// the next Init the values go to a spare animal.
class EngineLedSettings : public EngineConcern {
public:
    EngineLedSettings(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock);

    bool IsLedSelected(int i) const;
    void SetLedSelected(int i, bool on);
    int GetLedThreshold(int i) const;
    void SetLedThreshold(int i, int value);
    void SetAllLedThresholds(int value);
    int GetLedMinObjectSize() const;
    void SetLedMinObjectSize(int value);
    int GetLedMaxObjectSize() const;
    void SetLedMaxObjectSize(int value);
    void GetLedColor(int i, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const;
    void SetLedColor(int i, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    static void GetDefaultLedColor(int i, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b);
    void SetLedSendCoords(int i, bool on);
    bool IsLedUsedForAveragedCentGrav(int i) const;
    void SetLedUsedForAveragedCentGrav(int i, bool on);
    bool GetLedFilterDetails() const;
    void SetLedFilterDetails(bool on);
    bool IsLedPureColors() const;
    void SetLedPureColors(bool on);
    bool IsLedSingleAnimal() const;
    void SetLedSingleAnimal(bool on);
    int GetSelectedLedCount() const;

private:
    platform::ScopedAccess<HZN_TrackingFunctionLED> LedTracker() const;
};

}  // namespace brennot
