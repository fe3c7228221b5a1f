#pragma once
// The tracking concern of a channel engine: the body, LED and colour-marker
// trackers it owns, the objects' tracking areas, the resets, the object-size
// verdicts, the tracker window's queries and the colour pick, and the
// per-frame tracking steps; the trackers' settings and the markers' colour
// tables are parts of their own that it owns.

#include <array>
#include <cstdint>
#include <memory>
#include <stop_token>

#include "engine/channel/EngineConcern.h"
#include "engine/channel/tracking/EngineBodySettings.h"
#include "engine/channel/tracking/EngineColourPick.h"
#include "engine/channel/tracking/EngineLedSettings.h"
#include "engine/channel/tracking/EngineMarkerSettings.h"
#include "engine/channel/tracking/EngineMarkerTables.h"
#include "platform/ScopedAccess.h"

namespace brennot {

struct AreaRect;
class CMrkConnect;
class HZN_OneRat;
class HZN_TrackingFunctionBody;
class HZN_TrackingFunctionLED;
class HZN_TrackingFunctionMarkers;

/// The tracking concern of a ChannelEngine (`engine.Tracking()`).
///
/// Threading: the operations and the frame path's steps take the engine lock
/// themselves; state is handed out as scoped accesses that hold it. Object indices come from
/// settings files too, so an index outside 0-2 (LEDs) or 0-11 (markers) is
/// ignored by setters and reads as a default by getters. The animal itself
/// (the objects' settings and state) stays the engine's (`GetAnimal`), as
/// does the overlay the trackers draw into.
///
/// Parts it owns, each with its header and source file:
///   BodySettings()    EngineBodySettings    the body object's and the body
///                                           tracker's settings
///   LedSettings()     EngineLedSettings     the LEDs' and the LED tracker's
///   MarkerSettings()  EngineMarkerSettings  the markers' and the marker
///                                           tracker's settings
///   MarkerTables()    EngineMarkerTables    the markers' colour tables and
///                                           their builder thread
///   ColourPick()      EngineColourPick      the colour pick from the video
/// They reach the trackers through the scoped accesses below.
///
/// Files: EngineTracking.cpp (the trackers, the body step, the verdicts),
/// EngineColourTracking.cpp (the LED and marker step, tracking area,
/// resets), EngineObjectUse.cpp (the tracker window's queries).
class EngineTracking : public EngineConcern {
public:
    EngineTracking(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock);
    ~EngineTracking();

    /// Values of the last body frame, as they go to the recorder.
    struct BodyFrameValues {
        std::uint16_t wordX = 0, wordY = 0;    ///< trunc(x), trunc(height - y), scaled when width != height
        float floatX = -1.0f, floatY = -1.0f;  ///< x, height - y; -1 when not found
        float recordX = 0.0f, recordY = 0.0f;  ///< the data record's position; 0 when not found
        std::uint16_t motionMeasure = 0;
        float motionRatio = 0.0f;
        bool tracked = false;  ///< live tracking, not recorded positions
    };
    BodyFrameValues GetBodyFrameValues() const;

    // ---- Parts -------------------------------------------------------------------
    EngineBodySettings& BodySettings() { return bodySettings_; }
    const EngineBodySettings& BodySettings() const { return bodySettings_; }
    EngineLedSettings& LedSettings() { return ledSettings_; }
    const EngineLedSettings& LedSettings() const { return ledSettings_; }
    EngineMarkerSettings& MarkerSettings() { return markerSettings_; }
    const EngineMarkerSettings& MarkerSettings() const { return markerSettings_; }
    EngineMarkerTables& MarkerTables() { return markerTables_; }
    EngineColourPick& ColourPick() { return colourPick_; }
    const EngineColourPick& ColourPick() const { return colourPick_; }
    const EngineMarkerTables& MarkerTables() const { return markerTables_; }

    // ---- Object-size verdicts ---------------------------------------------------
    /// An object of the current tracking type is larger than its maximum.
    bool IsObjectOversized() const;
    /// A tracking type is set and no object of it is oversized.
    bool IsObjectSizeAcceptable() const;

    // ---- Body settings ---------------------------------------------------------

    // ---- LED settings ----------------------------------------------------------

    // ---- Colour-marker settings ------------------------------------------------

    // ---- Settings of the LED and marker trackers -------------------------------
    /// Clears the connection indices no object has (LEDs 0-2, markers
    /// 0-11); the number cleared.
    int CheckConnectionIndices();
    bool IsLedTracking() const;
    bool IsMarkerTracking() const;

    // ---- Tracking area and resets ----------------------------------------------
    /// The arena's bounding rectangle (the whole frame without an arena
    /// shape), clipped to the frame.
    AreaRect TrackingAreaRect() const;
    void ApplyTrackingAreaToLeds();
    void ApplyTrackingAreaToMarkers();
    void ApplyTrackingAreaToBody();
    /// The tracking area to every object of the animal model (body, LEDs,
    /// markers): their windows and bounds move, their settings stay.
    void ApplyTrackingArea();
    /// The arena mask, then the tracking area of the current tracking type.
    void ApplyArenaToTracker();
    void ResetLedTracking();
    void ResetMarkerTracking();
    /// The body, LED and marker settings of the animal and the body
    /// tracker's settings back to those of a new engine, the objects'
    /// tracking areas the whole frame; the arena and the calibration stay.
    void ResetTrackingDefaults();
    void UpdateLedColorVectors();
    int CountActiveLeds();
    int CountActiveMarkers();
    bool IsPointOnMarker(float x, float y) const;
    void ResetLedTracks();
    void ResetMarkerTracks();
    /// The tracking window to the body, the tracker re-initialised (motion
    /// measure on in modes 6 and 7), a file frame processed again.
    void ResetBodyTracking();
    void ResetBodyTrack();
    void ResetAveragedTrack();
    /// The averaged centre's run-time state (trail, speed, found flags).
    void ResetAveragedCentGrav();
    /// The tracks, trails and motion state start afresh (a new background
    /// is ready).
    void ResetTracking();
    bool IsLedUsedByDynamicZone(int n) const;
    bool IsMarkerUsedByDynamicZone(int n) const;

    // ---- The tracker window's queries --------------------------------------------
    /// A tracking event of the source uses LED (marker) n for what its target
    /// evaluates: its object (zone, sequence and speed targets without the
    /// averaged centre), a point of its head-direction vector, a head point,
    /// or an end of one of its connections. False for n out of range.
    bool IsLedUsedByEvent(int n) const;
    bool IsMarkerUsedByEvent(int n) const;
    /// After a send flag changed: the number of values and of coordinate
    /// words per frame that the first source sends (nothing on the others).
    void RecountSentValues();

    // ---- Steps of the frame path (they take the engine lock too) ---------------
    /// The trackers and the LED and marker pairs joined by a line. Entries
    /// of the pairs from a settings file are checked when drawn.
    platform::ScopedAccess<HZN_TrackingFunctionBody> BodyTracker();
    platform::ScopedAccess<const HZN_TrackingFunctionBody> GetBodyTracker() const;
    /// The body tracker's motion measure switched on (a source entering
    /// mode 6 or 7), and whether a background is there to track against.
    void EnableBodyMotion();
    void SetBodyBackgroundAvailable(bool available);
    platform::ScopedAccess<HZN_TrackingFunctionLED> LedTracker();
    platform::ScopedAccess<const HZN_TrackingFunctionLED> GetLedTracker() const;
    platform::ScopedAccess<HZN_TrackingFunctionMarkers> MarkerTracker();
    platform::ScopedAccess<const HZN_TrackingFunctionMarkers> GetMarkerTracker() const;
    platform::ScopedAccess<CMrkConnect> LedConnections();
    platform::ScopedAccess<CMrkConnect> MarkerConnections();
    platform::ScopedAccess<const CMrkConnect> LedConnections() const;
    platform::ScopedAccess<const CMrkConnect> MarkerConnections() const;
    /// The verdicts above, for the frame path.
    bool Oversized() const;
    bool SizeAcceptable() const;
    /// The trackers given the channel, the overlay and the frame geometry;
    /// the animal fitted to the frame (Init).
    void CreateTrackingModel();
    /// The overlay (re)allocated for the frame size when asked or resized,
    /// a ready background kept at the same size, and the trackers attached
    /// to the current buffers; the objects' areas the whole frame.
    void AttachTrackingBuffers(bool resetOverlay);
    /// The per-frame step of the tracking type; false, with nothing done,
    /// when nothing is tracked (no tracking type, no animal): the frame then
    /// takes the path without tracking.
    bool ProcessTrackingStep();
    /// The tracks, trails and motion state start afresh.
    void ResetTrackingState();
    /// Whether the next frame is tracked from a grey frame as well as from
    /// the colour frame (body tracking of a live or retracked frame, at full
    /// resolution, without the background).
    bool TracksFromGreyFrame() const;

private:
    /// A live camera frame, or a file frame tracked again rather than shown as recorded.
    bool LiveBodyFrame() const;
    void FitAnimalToFrame();
    void AttachColourTrackers();
    void FillHalfSizeFrame();
    bool ProcessBodyFrame();
    bool ProcessColourFrame(bool leds);
    void StoreBodyValues(bool tracked);
    void StoreColourObjectValues(bool leds);
    /// Draws the shown marker connections into the recording frame; false
    /// when there was none to draw.
    bool RebuildRecordingFrame();

    std::unique_ptr<HZN_TrackingFunctionBody> body_;
    std::unique_ptr<HZN_TrackingFunctionLED> leds_;
    std::unique_ptr<HZN_TrackingFunctionMarkers> markers_;
    std::unique_ptr<CMrkConnect> ledConnections_;
    std::unique_ptr<CMrkConnect> markerConnections_;
    // The pixels and the mask of the connection lines drawn into the
    // recording frame, kept between frames.
    struct ConnectionImages;
    std::unique_ptr<ConnectionImages> connectionImages_;
    EngineBodySettings bodySettings_{engine_, context_, lock_};
    EngineLedSettings ledSettings_{engine_, context_, lock_};
    EngineMarkerSettings markerSettings_{engine_, context_, lock_};
    EngineColourPick colourPick_{engine_, context_, lock_};
    // Last, so that its builder goes before the trackers (Shutdown has
    // stopped its thread already).
    EngineMarkerTables markerTables_{engine_, context_, lock_};
    BodyFrameValues bodyValues_;
};

}  // namespace brennot
