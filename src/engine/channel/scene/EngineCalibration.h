#pragma once
// The direct-view calibration of a channel engine: the live calibration the
// speed events and the recordings use, and the copy a calibration window
// edits.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/channel/EngineConcern.h"
#include "engine/channel/scene/HZN_CalibrDirectView.h"
#include "platform/ScopedAccess.h"

namespace brennot {

/// The calibration concern of a ChannelEngine (`engine.Calibration()`).
///
/// Threading: the operations and the frame path's steps take the engine lock
/// themselves; state is handed out as scoped accesses that hold it. The bar accessors work on
/// the live calibration: a bar shorter than one pixel is stored, but the
/// factors of the last valid bars stay until it is long enough again
/// (HZN_CalibrDirectView::Recompute).
class EngineCalibration : public EngineConcern {
public:
    EngineCalibration(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock)
        : EngineConcern(engine, context, lock)
    {
    }

    /// The editing copy from the live calibration, prepared for the frame.
    void LoadCalibrationForEditing();
    /// The editing copy becomes the live calibration; a complete one also
    /// gives the speed events their thresholds in calibrated units.
    void ApplyEditedCalibration();
    /// The defaults for the engine's frame size.
    void ResetCalibration();
    void RecomputeCalibration();

    bool IsUseCalibration() const;
    void SetUseCalibration(bool on);
    void SetCalibrated(bool on);
    int GetCalibType() const;
    void SetCalibType(int type);
    int GetCalibUnits() const;
    /// Switching between centimetres and inches converts the bar lengths.
    void SetCalibUnits(int units);
    double GetCalibUnitsPerPixelX() const;
    double GetCalibUnitsPerPixelY() const;
    /// The mean of the x and y factors.
    double GetCalibUnitsPerPixel() const;
    double GetCalibNumUnits() const;
    double GetCalibNumHorizUnits() const;
    double GetCalibNumVertUnits() const;
    void SetCalibBarLength(double units);
    void SetCalibHorzBarLength(double units);
    void SetCalibVertBarLength(double units);
    /// x1, y1, x2, y2.
    std::array<int, 4> GetCalibBarEnds() const;
    std::array<int, 4> GetCalibHorizBarEnds() const;
    std::array<int, 4> GetCalibVertBarEnds() const;
    std::array<int, 2> GetCalibHorizBarEnd1() const;
    std::array<int, 2> GetCalibHorizBarEnd2() const;
    std::array<int, 2> GetCalibVertBarEnd1() const;
    void SetCalibBar(int x1, int y1, int x2, int y2);
    void SetCalibHorzBar(int x1, int y1, int x2, int y2);
    void SetCalibVertBar(int x1, int y1, int x2, int y2);
    void SetCalibBarEnd1(int x, int y);
    void SetCalibBarEnd2(int x, int y);
    void SetCalibHorzBarEnd1(int x, int y);
    void SetCalibHorzBarEnd2(int x, int y);
    void SetCalibVertBarEnd1(int x, int y);
    void SetCalibVertBarEnd2(int x, int y);
    float GetCalibBarPixelLength() const;
    int GetCalibHorizBarPixelLength() const;
    int GetCalibVertBarPixelLength() const;
    /// Red, green, blue.
    std::array<std::uint8_t, 3> GetCalibBarsColor() const;
    void SetCalibBarColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);

    /// The camera rig's capture requests: the engine's next frame goes to
    /// the rig's calibration. Set under the engine lock (the finish request
    /// without it); the rig takes each once. Atomic.
    enum class RigCapture : int {
        kReferenceRestart,
        kMainReference,
        kReferencePair,
        kCameraPosition,
        kPairPosition,
        kFinish
    };
    void RequestRigCapture(RigCapture kind) { rigCaptures_[static_cast<std::size_t>(kind)].store(true); }
    bool IsRigCaptureRequested(RigCapture kind) const { return rigCaptures_[static_cast<std::size_t>(kind)].load(); }
    bool TakeRigCapture(RigCapture kind) { return rigCaptures_[static_cast<std::size_t>(kind)].exchange(false); }

    /// The live calibration with the engine lock held for as long as the
    /// access lives: `auto calibration = engine.Calibration().Access();`.
    platform::ScopedAccess<const HZN_CalibrDirectView> Access() const
    {
        return platform::ScopedAccess<const HZN_CalibrDirectView>(lock_, [this] { return &live_; });
    }
    /// The copy a calibration window edits, as Access() gives the live one.
    platform::ScopedAccess<HZN_CalibrDirectView> EditingAccess()
    {
        return platform::ScopedAccess<HZN_CalibrDirectView>(lock_, [this] { return &editing_; });
    }
    /// The live calibration prepared for a frame of width x height.
    void Prepare(int width, int height);
    /// A change of resolution by sx, sy.
    void Scale(float sx, float sy);

private:
    HZN_CalibrDirectView live_;
    HZN_CalibrDirectView editing_;
    std::array<std::atomic<bool>, 6> rigCaptures_{};
};

}  // namespace brennot
