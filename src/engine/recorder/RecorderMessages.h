#pragma once
// Message kRecorderEvent (1025), by which a source's recorder and its engine
// report a recording's state changes to the main window, and its wParam
// codes, kept in one list so that no two senders share a code. lParam is the
// channel index.

#include <cstdint>

#include "platform/PostedMessages.h"

namespace brennot {

namespace recorder_message {
/// The message of every recorder state change (WM_USER + 1).
inline constexpr std::uint32_t kRecorderEvent = platform::kUserMessage + 1;
inline constexpr std::uint64_t kClosed = 0;          ///< recording closed (video closed)
inline constexpr std::uint64_t kWritingStarted = 1;  ///< first frame of a recording
inline constexpr std::uint64_t kSpaceExhausted = 2;  ///< recordable space used up
inline constexpr std::uint64_t kVolumeUnknown = 3;   ///< volume information not readable
inline constexpr std::uint64_t kNoFileName = 4;      ///< no (or no valid) video file name
inline constexpr std::uint64_t kNoSpaceAtStart = 5;  ///< no recordable space at start
/// Posted by the engine: a recording stop time reached, a stop input or a
/// start input seen.
inline constexpr std::uint64_t kStopTimeReached = 7;
inline constexpr std::uint64_t kStopInputSeen = 8;
inline constexpr std::uint64_t kStartInputSeen = 9;
inline constexpr std::uint64_t kStopFinished = 10;  ///< track and data files closed
/// The writer fell behind and frames were dropped (first drop of a run).
inline constexpr std::uint64_t kFramesDropped = 11;
/// The video writer failed (full disk, encoder); the recording stops.
inline constexpr std::uint64_t kWriteFailed = 12;
/// A file of the recording could not be finished or made read-only.
inline constexpr std::uint64_t kCloseFailed = 13;
/// The files of a recording could not be created (the video, or a track or
/// data file beside it): nothing was prepared.
inline constexpr std::uint64_t kFilesNotCreated = 14;
/// The video reached the cap of a volume with a 4 GB file limit.
inline constexpr std::uint64_t kSmallVolumeCapReached = 0xFFFFFFFFu;
}  // namespace recorder_message

}  // namespace brennot
