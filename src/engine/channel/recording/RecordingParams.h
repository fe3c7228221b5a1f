#pragma once
// The recording side of a channel engine: its recorder, the layout of the
// per-frame data record, the per-frame values that fill it, the engine's
// recording-control flags and the recording, output and calibration
// settings the engine keeps.
//
// Threading: held by the engine's recording concern (EngineRecording.h),
// guarded by the engine lock like every other engine state.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/recorder/ChannelRecorder.h"
#include "engine/video/DynValuesHeader.h"

namespace brennot {

/// Values of one frame that the trackers and the event evaluation hand to
/// the recording (positions in image pixels, y downward).
struct RecordingFrameValues {
    struct Point {
        float x = 0.0f;
        float y = 0.0f;
        bool found = false;
    };
    /// One per recorded object: the body, each selected LED or marker, in order.
    std::vector<Point> points;
    float motionMeasure = 0.0f;
    /// Photometry sources: per fibre raw value, baseline, response.
    std::vector<std::array<float, 3>> fiberValues;

    /// A tracking event's state for the data record.
    struct TrackEvent {
        int targetKind = 0;  ///< 0-6
        bool active = false;
        float parameter = 0.0f;  ///< threshold (2), angle in radians (3, 4), value (6)
        float value = 0.0f;      ///< accumulated value
    };
    std::vector<TrackEvent> trackEvents;
    std::vector<std::uint8_t> zoneSequenceStates;       ///< one per zone sequence
    std::vector<std::uint8_t> globalCombinationStates;  ///< one per global combination
    /// One per digital input of the trigger box, when the inputs are recorded.
    std::vector<std::uint8_t> inputStates;
};

/// Everything an engine keeps for recording.
struct RecordingState {
    std::unique_ptr<ChannelRecorder> recorder;
    DynValuesHeader layout;
    bool layoutBuilt = false;
    std::vector<std::uint8_t> record;         ///< the current frame's data record
    std::vector<std::uint8_t> settingsBlock;  ///< "ZVST" of the next recording
    RecordingFrameValues values;
    double timeStamp = 0.0;  ///< the recorder's time of this frame

    // Recording control.
    bool startArmedOnTrigger = false;
    bool remoteControlDisabled = false;
    std::uint32_t equipmentFlags = 0;  ///< the outside equipment's (0 or 3)
    bool remoteRequestsDropped = false;
    bool remoteStartRequest = false;
    bool remoteStopRequest = false;
    bool remotePauseRequest = false;
    /// The recording now written was started by the recording system's
    /// command, not by the program (the recorder's standalone start).
    bool standalone = false;
    /// The recording system's time zero (40 kHz ticks) and whether it came.
    std::uint64_t timeZero = 0;
    bool timeZeroReceived = false;
    std::int64_t startMark = 0, pauseMark = 0, resumeMark = 0, stopMark = 0;
    bool continueFlag = false;

    // Recording and output settings.
    bool recordTrackingCoords = false;
    int coordsFileType = 0;
    int recordingRate = 30;
    int framesSkipped = 0;
    int bitRate = 2'000'000;
    bool recording = false;
    RecordedObjects objects;  ///< what the trackers record, as of the last preparation
    std::filesystem::path folder;
    std::string videoName, dataName, trackName, inputEventName;
    std::vector<InputEventInfo> inputEvents;
    std::vector<DataFileFiber> fibers;
    RecorderSpaceSettings space;
};

/// Bit rate of an MPEG-4 quality setting (1-10): quality x 500,000, at most 5,000,000.
int recordingBitRateForQuality(int quality);

}  // namespace brennot
