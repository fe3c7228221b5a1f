#pragma once
// Values shared by the channel engine and its callers: processing modes,
// tracking types, source roles and kinds, camera model codes and posted messages.

#include <cstdint>

#include "engine/frames/ProcessingMode.h"
#include "engine/frames/SourceRole.h"
#include "engine/frames/TrackingType.h"
#include "engine/recorder/RecorderMessages.h"
#include "platform/PostedMessages.h"

namespace brennot {

/// Input kinds of a source.
enum InputKind : int { kInputNone = -1, kInputFile = 0, kInputCamera = 1 };

/// Camera model codes given to the engine when a camera source opens.
enum CameraModelCode : int {
    kCameraNone = 0,
    /// Packed 4:2:2 colour, 2 bytes per pixel (U Y0 V Y1, the recording
    /// frame's own layout).
    kCameraPackedColour = 2,
    /// A raw colour pattern at the frame size (or twice it).
    kCameraColourPattern = 3,
    /// A raw colour pattern of the camera's full size, resized to the frame.
    kCameraColourPatternFullSize = 4,
    kCameraFireflyMvColor = 5,
    kCameraFireflyMvMono = 6,
    kCameraGrasshopper3 = 7,
    kCameraVirtualGrasshopper3 = 8,
    /// A grey GenICam camera of another model, of any size (its colour
    /// cameras take codes 2 to 4).
    kCameraGenICam = 9,
};

/// File playback speeds: 0-4 are x1 to x16 of the file's rate, 5 is 200 fps.
inline constexpr int kPlaybackSpeedCount = 6;

/// GPIO bits of a live frame's flags.
inline constexpr std::uint32_t kGpioStrobeBit = 0x10000000u;   // bit 28
inline constexpr std::uint32_t kGpioTriggerBit = 0x20000000u;  // bit 29

/// Messages the engines post to the main window. Every payload is a value;
/// where a channel index is sent it is the index itself. The recording
/// notices go as recorder_message::kRecorderEvent (1025) with its codes.
namespace engine_message {
inline constexpr std::uint32_t kBackgroundReady = platform::kUserMessage + 2;   // 1026
inline constexpr std::uint32_t kRecordingAllowed = platform::kUserMessage + 3;  // 1027
/// A remote recording request (wParam a RemoteRequest).
inline constexpr std::uint32_t kRemoteRequest = platform::kUserMessage + 4;  // 1028
/// The current source has new results: the event statistics refresh.
inline constexpr std::uint32_t kResultsReady = platform::kUserMessage + 6;  // 1030
inline constexpr std::uint32_t kEventEnded = platform::kUserMessage + 7;    // 1031
/// A zone-sequence run completed as the animal left its last zone (wParam event index).
inline constexpr std::uint32_t kSequenceCompletedAtExit = platform::kUserMessage + 8;  // 1032
inline constexpr std::uint32_t kBackgroundFrameUsed = platform::kUserMessage + 19;     // 1043
inline constexpr std::uint32_t kPhotometryGraph = platform::kUserMessage + 23;         // 1047
/// A camera has stopped delivering frames (wParam channel index).
inline constexpr std::uint32_t kCameraSilent = platform::kUserMessage + 60;  // 1084
/// A recording of this program could not be decoded (wParam channel index):
/// the main window shows kCorruptedFileText in a box titled with the
/// program's name.
inline constexpr std::uint32_t kFileCorrupted = platform::kUserMessage + 61;  // 1085
inline constexpr const char* kCorruptedFileText = "Cannot open selected file, since it is corrupted";

/// wParam of kRemoteRequest, the same for its sender and its handler.
enum RemoteRequest : std::uint64_t { kRemoteStart = 0, kRemotePause = 1, kRemoteStop = 2 };
// wParam of kPhotometryGraph when a recording started on the photometry path.
inline constexpr std::uint64_t kPhotometryRecordingStarted = 3;
}  // namespace engine_message

}  // namespace brennot
