#pragma once
// Settings that the text and binary settings files carry but that no engine
// object keeps yet: program-wide options (recording folder, start and stop
// conditions, the box's photometry LEDs, the real-time output's peer, the 3D
// reconstruction options and point connections, event and group display
// options) and per-source items (LED and marker connections, photometry
// fibres, events and sequences).
//
// These are plain values that the writers read and the readers fill, so that
// a file read and written again keeps them; the subsystems that own them take
// them over from here.
//
// Threading: used on the user-interface thread only (the settings loaders and
// savers); per-source records of a source are touched while its engine lock
// is held.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/sources/SourceChannel.h"
#include "experiments/AnalysisFiles.h"
#include "settings/CameraRigSettings.h"

namespace brennot::settings {

inline constexpr int kMaxSources = 8;
inline constexpr int kLedCount = 3;
inline constexpr int kMarkerCount = 12;

struct RgbValue {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const RgbValue&) const = default;
};

/// The real-time output (UDP) peer. A peer named by a loaded file is never
/// taken on its own: it waits in `pendingPeer` until the user confirms it.
struct ExtSenderRecord {
    bool exists = false;
    int kind = -1;  // -1 no external system, 0 the real-time processor
    std::string peer;
    std::string pendingPeer;
    bool peerChangePending = false;
    /// Takes the pending peer (the user said yes); false when none waits.
    bool ConfirmPendingPeer();
    void RejectPendingPeer();
    bool operator==(const ExtSenderRecord&) const = default;
};

/// A 3D point connection (members 0-based).
struct Connection3DRecord {
    int index = 0;
    std::string name;
    int first = 0;
    int second = 0;
    RgbValue color;
    bool operator==(const Connection3DRecord&) const = default;
};

struct Reconstruction3DRecord {
    /// The 3D sections are read and written: the readers take them and the
    /// writers write them only while this is set.
    bool rigExists = false;
    /// Set by a reader that took a 3D section (reconstruction settings,
    /// connections, the rig's records) from its input.
    bool fromFile = false;
    bool useAdvancedCalibration = false;
    bool recordOnline = false;
    int dataSource2D = 0;
    double threshold = 0.0;
    double preciseThreshold = 0.0;
    bool connectPoints = false;
    bool showTrajectory = false;
    int pointSizeLevel = 1;
    double connectionWidth = 1.0;
    std::vector<Connection3DRecord> connections;
    CameraRigRecord rig;
    bool operator==(const Reconstruction3DRecord&) const = default;
};

/// An LED or marker connection (members 0-based).
struct ConnectionRecord {
    int id = 0;
    std::string name;
    int first = 0;
    int second = 0;
    RgbValue color;
    bool operator==(const ConnectionRecord&) const = default;
};

struct FibreRecord {
    double tau0 = 0.0;
    double tau1 = 0.0;
    double tau2 = 0.0;
    double f0AveragingWindow = 0.0;
    double f0MinimumWindow = 0.0;
    double denoisingWindow = 0.0;
    bool operator==(const FibreRecord&) const = default;
};

struct ZoneSequenceRecord {
    int number = 0;
    std::string name;
    std::string shortName;
    bool outline = true;
    bool fill = false;
    RgbValue outlineColor;
    RgbValue fillColor;
    std::vector<int> zones;
    bool operator==(const ZoneSequenceRecord&) const = default;
};

/// A tracking event as the settings files describe it (angles in radians).
struct TrackingEventRecord {
    int number = 0;
    std::string name;
    std::string shortName;
    RgbValue color;
    bool animate = false;
    int target = 0;
    int zone = 0;
    double value = 0.0;
    double speedThreshold = 0.0;
    double rawThreshold = 0.0;
    double dffThreshold = 0.0;
    double tolerance = 0.0;
    int timeThreshold = 0;
    int condition = 0;
    bool useAvgCentGrav = false;
    int activeLed = 0;
    int activeMarker = 0;
    int dataSource = 0;
    int ledVectorStart = 0, ledVectorEnd = 0;
    int markerVectorStart = 0, markerVectorEnd = 0;
    int ledConnection1 = 0, ledConnection2 = 0;
    int markerConnection1 = 0, markerConnection2 = 0;
    int headMode = 0;
    int headZone = 0;
    float headCorrection = 0.0f;
    std::array<int, 4> ledHead{};     // left, right, neck, nose
    std::array<int, 4> markerHead{};  // left, right, neck, nose
    int outputLine = -1;
    int signalType = 0;
    double pulseDuration = 0.0;
    bool operator==(const TrackingEventRecord&) const = default;
};

struct CombinationOperand {
    int event = 0;
    int view = 0;
    int type = -1;  // -1 none, 0 tracking event, 1 global combination, 3 combination of one source
    bool operator==(const CombinationOperand&) const = default;
};

struct CombinationRecord {
    int number = 0;
    std::string name;
    std::string shortName;
    RgbValue color;
    bool animate = false;
    int operation = 0;
    CombinationOperand first;
    CombinationOperand second;
    int outputLine = -1;
    int signalType = 0;
    double pulseDuration = 0.0;
    bool operator==(const CombinationRecord&) const = default;
};

struct InputEventRecord {
    int number = 0;
    std::string name;
    RgbValue color;
    bool animate = false;
    int line = -1;
    bool operator==(const InputEventRecord&) const = default;
};

/// One analysis element: the experiment store's element (AnalysisFiles.h).
using AnalysisElementRecord = brennot::AnalysisElement;

/// Per-source items without an engine field.
struct SourceRecords {
    std::vector<ConnectionRecord> ledConnections;
    std::vector<ConnectionRecord> markerConnections;
    /// Fibres of a photometry source, by zone position.
    std::vector<FibreRecord> fibres;
    std::vector<ZoneSequenceRecord> sequences;
    std::vector<TrackingEventRecord> events;
    std::vector<CombinationRecord> combinations;
    /// Camera properties for a camera of the named model connected later.
    CameraSettingsRecord camera;
    /// Clears what a settings load replaces (elements, not options).
    void ClearElements();
};

struct ProgramRecords {
    std::string dataPath;
    ExtSenderRecord sender;
    Reconstruction3DRecord threeD;
    bool groupNameBottomLeft = false;
    bool groupBackgroundWhite = false;
    /// Drawing settings shared by all views.
    float sceneTransparency = 0.5f;
    float contourTransparency = 0.5f;
    float trackTransparency = 0.5f;
    std::vector<CombinationRecord> globalCombinations;
    std::vector<InputEventRecord> inputEvents;
    /// The analysis elements; a load starts again from the whole-arena element.
    /// The program's one analysis element list: the global element, then one
    /// per zone, then one per zone sequence.
    AnalysisElements analysisElements;
    std::array<SourceRecords, kMaxSources> sources{};
    /// Set by the program: clears the included flag of the selected
    /// experiment's sessions with these numbers (nothing without one).
    std::function<void(const std::vector<int>&)> clearSessionFlags;
    void ClearElements();
};

}  // namespace brennot::settings
