#pragma once
// The body tracker's settings in a channel engine's tracking concern.

#include "engine/channel/EngineConcern.h"
#include "platform/ScopedAccess.h"

namespace brennot {

class HZN_TrackingFunctionBody;

/// The body tracker's settings (`engine.Tracking().BodySettings()`): the
/// contour threshold and areas of the animal's body, the body tracker's
/// contour treatment, filters, polarity, background and motion measure,
/// what is sent of the body, and the objects' movement-noise filter.
///
/// Threading: every operation takes the engine lock. Between Shutdown and
/// the next Init the values go to a spare animal.
class EngineBodySettings : public EngineConcern {
public:
    EngineBodySettings(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock);

    int GetBodyThreshold() const;
    void SetBodyThreshold(int value);
    int GetBodyMinArea() const;
    void SetBodyMinArea(int value);
    int GetBodyMaxArea() const;
    void SetBodyMaxArea(int value);
    int GetBodyContourTreatment() const;
    void SetBodyContourTreatment(int value);
    int GetBodyDetailFilter() const;
    void SetBodyDetailFilter(int value);
    int GetBodyCloseContourLevel() const;
    void SetBodyCloseContourLevel(int value);
    int GetObjectVsBackground() const;
    void SetObjectVsBackground(int value);
    bool IsUseBackground() const;
    void SetUseBackground(bool on);
    bool IsMotionMeasureOn() const;
    void SetMotionMeasure(bool on);
    void SetSendMotionMeasure(bool on);
    void SetSendCentGravCoords(bool on);
    void SetMoveNoiseFilter(bool on);

private:
    platform::ScopedAccess<HZN_TrackingFunctionBody> BodyTracker() const;
};

}  // namespace brennot
