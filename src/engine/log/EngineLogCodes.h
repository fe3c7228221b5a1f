#pragma once
// Numbered log messages of the engine and its sources: what a frame or
// capture thread meets with no caller to tell.

namespace brennot::enginelog {

inline constexpr const char* kCameraCallFailed = "C501";     // a camera call that failed; its step is skipped
inline constexpr const char* kCameraConnectFailed = "C502";  // a camera that could not be connected
inline constexpr const char* kCameraLacksFeature = "C503";   // a camera without a feature the program sets
inline constexpr const char* kCameraSizeRefused = "C504";    // a camera that runs at another frame size
inline constexpr const char* kCameraRunsFree = "C505";       // a camera without a trigger, running free
inline constexpr const char* kImageDoesNotFit = "C506";      // a camera image larger than its frame
inline constexpr const char* kKernelDisagrees = "C507";      // a fast picture kernel that differs from the plain one
inline constexpr const char* kPlaybackNotStarted = "C508";   // the file playback threads or timer could not start

}  // namespace brennot::enginelog
