#pragma once
// The tracking concern of a channel engine: the body, LED and colour-marker
// trackers it owns with their settings and the animal's object settings, the
// objects' tracking areas, the resets, the object-size verdicts, the tracker
// window's queries and the colour pick, and the per-frame tracking steps.

#include <array>
#include <cstdint>
#include <memory>
#include <stop_token>

#include "engine/channel/EngineConcern.h"
#include "platform/ScopedAccess.h"
#include "engine/tracking/MarkerColorTable.h"

namespace brennot {

struct AreaRect;
class CMrkConnect;
class HZN_OneRat;
class HZN_TrackingFunctionBody;
class HZN_TrackingFunctionLED;
class HZN_TrackingFunctionMarkers;
class MarkerTableBuilder;

/// The tracking concern of a ChannelEngine (`engine.Tracking()`).
///
/// Threading: the operations and the frame path's steps take the engine lock
/// themselves; state is handed out as scoped accesses that hold it. Object indices come from
/// settings files too, so an index outside 0-2 (LEDs) or 0-11 (markers) is
/// ignored by setters and reads as a default by getters. Between Shutdown
/// and the next Init there is no animal: the settings then work on a spare
/// one. The animal itself (the objects' settings and state) stays the
/// engine's (`GetAnimal`), as does the overlay the trackers draw into.
///
/// Files: EngineTracking.cpp (the trackers, the body step, the verdicts),
/// EngineTrackingParams.cpp (body, LED and marker settings),
/// EngineColourTracking.cpp (the LED and marker step, the trackers'
/// settings, tracking area, resets), EngineObjectUse.cpp (the tracker
/// window's queries, the colour pick).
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

    // ---- Object-size verdicts ---------------------------------------------------
    /// An object of the current tracking type is larger than its maximum.
    bool IsObjectOversized() const;
    /// A tracking type is set and no object of it is oversized.
    bool IsObjectSizeAcceptable() const;

    // ---- Body settings ---------------------------------------------------------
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

    // ---- LED settings ----------------------------------------------------------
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

    // ---- Colour-marker settings ------------------------------------------------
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

    // ---- Settings of the LED and marker trackers -------------------------------
    bool GetLedFilterDetails() const;
    void SetLedFilterDetails(bool on);
    bool IsLedPureColors() const;
    void SetLedPureColors(bool on);
    bool IsLedSingleAnimal() const;
    void SetLedSingleAnimal(bool on);
    int GetSelectedLedCount() const;
    int GetMarkersDetailFilter() const;
    /// Erosion and dilation passes, 0-10.
    void SetMarkerFilterDetails(int passes);
    bool IsMarkerDefaultColors() const;
    void SetMarkerDefaultColors(bool on);
    bool IsMarkerSingleAnimal() const;
    void SetMarkerSingleAnimal(bool on);
    int GetSelectedMarkerCount() const;
    /// Clears the connection indices no object has (LEDs 0-2, markers
    /// 0-11); the number cleared.
    int CheckConnectionIndices();
    bool IsLedTracking() const;
    bool IsMarkerTracking() const;
    /// The marker tracker follows the tracking type: extended markers or not.
    void SetExtendedMarkerMode(bool on);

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
    /// Asks for marker i's colour table (and any other selected marker's
    /// that is missing) to be built on the engine's table builder, outside
    /// the engine lock, and installed; the colour and selection setters ask
    /// for it, and so does a frame that meets a marker without its table
    /// (the marker is not searched until it is there). Any thread, any lock.
    void UpdateMarkerColorTable(int i);
    /// False when the marker's colour changed since `color` was read.
    bool InstallMarkerColorTable(int i, MarkerColorTablePtr table, std::array<std::uint8_t, 3> color);
    /// Ends the table builder's thread at once (it never waits for the
    /// engine lock); called without the lock by Shutdown.
    void StopColorTableBuilder();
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

    // ---- The tracker window's queries and the colour pick ----------------------
    /// A tracking event of the source uses LED (marker) n for what its target
    /// evaluates: its object (zone, sequence and speed targets without the
    /// averaged centre), a point of its head-direction vector, a head point,
    /// or an end of one of its connections. False for n out of range.
    bool IsLedUsedByEvent(int n) const;
    bool IsMarkerUsedByEvent(int n) const;
    /// After a send flag changed: the number of values and of coordinate
    /// words per frame that the first source sends (nothing on the others).
    void RecountSentValues();
    /// The colour pick from the video: while the mode is on the pick point
    /// (frame pixels; -1, -1 none) is the one the user points at.
    void SetColorPickMode(bool on);
    bool IsColorPickMode() const;
    void SetColorPickPoint(int x, int y);
    void GetColorPickPoint(int& x, int& y) const;
    /// Red, green and blue of pixel (row, column) of the current frame (the
    /// working frame, top row first, stored blue, green, red); false and
    /// nothing read outside the frame.
    bool GetPixelColor(int row, int column, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const;

    // ---- Steps of the frame path (they take the engine lock too) ---------------
    /// The trackers and the LED and marker pairs joined by a line. Entries
    /// of the pairs from a settings file are checked when drawn.
    platform::ScopedAccess<HZN_TrackingFunctionBody> BodyTracker();
    platform::ScopedAccess<const HZN_TrackingFunctionBody> GetBodyTracker() const;
    /// The body tracker's motion measure switched on (a source entering
    /// mode 6 or 7), and whether a background is there to track against.
    void EnableBodyMotion();
    void SetBodyBackgroundAvailable(bool available);
    platform::ScopedAccess<const HZN_TrackingFunctionLED> GetLedTracker() const;
    platform::ScopedAccess<const HZN_TrackingFunctionMarkers> GetMarkerTracker() const;
    platform::ScopedAccess<CMrkConnect> LedConnections();
    platform::ScopedAccess<CMrkConnect> MarkerConnections();
    platform::ScopedAccess<const CMrkConnect> LedConnections() const;
    platform::ScopedAccess<const CMrkConnect> MarkerConnections() const;
    /// The verdicts above, for the frame path.
    bool Oversized() const;
    bool SizeAcceptable() const;
    /// Every selected marker has the table of its current colour.
    bool MarkerColorTablesReady() const;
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
    HZN_OneRat& AnimalOrSpare();
    const HZN_OneRat& AnimalOrSpare() const;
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
    /// The colour markers' tables, built off the frame thread.
    void BuildMarkerColorTables(const std::stop_token& stop);

    std::unique_ptr<HZN_TrackingFunctionBody> body_;
    std::unique_ptr<HZN_TrackingFunctionLED> leds_;
    std::unique_ptr<HZN_TrackingFunctionMarkers> markers_;
    std::unique_ptr<CMrkConnect> ledConnections_;
    std::unique_ptr<CMrkConnect> markerConnections_;
    // The pixels and the mask of the connection lines drawn into the
    // recording frame, kept between frames.
    struct ConnectionImages;
    std::unique_ptr<ConnectionImages> connectionImages_;
    std::unique_ptr<MarkerTableBuilder> markerTables_;
    BodyFrameValues bodyValues_;
    bool colorPickMode_ = false;
    int colorPickX_ = -1;
    int colorPickY_ = -1;
};

}  // namespace brennot
