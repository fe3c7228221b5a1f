#pragma once
// A session of the current experiment brought back into the sources, as
// the session mode says: View Sessions As Recorded puts its behaviour video
// onto source 0 as recorded, Analyze Session Data puts its videos onto the
// sources that recorded them with its scene, calibration, background,
// input events and photometry events, Add New Sessions loads nothing. Every
// video goes through the frame's one file open; the videos a session
// brings are checked against the other open videos and the experiment's
// frame size. The open input-event file is this concern's state; a new
// session mode, Close Video Files and the next session close it.
//
// Threading: user-interface thread. Engine calls take the engine's lock.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/recorder/DataFileReader.h"

namespace brennot {
class HZN_Experiment;
class HZN_Trial;
}  // namespace brennot

namespace brennot::frame {

class FrameCore;
class AppContext;
class FramePorts;

/// What the compatibility check knows of one open video.
struct OpenedVideo {
    std::string sourceName;
    std::string file;
    bool recordedData = false;
    double rate = 0.0;
    int width = 0, height = 0;
};

/// Why a video just opened cannot stay open: the box to show, and whether
/// the close is logged (C109).
struct VideoRefusal {
    std::string box;
    bool logged = true;
};

/// A video just opened against the other open videos (in source order) and
/// the experiment's frame size: the recorded-data kind (C815, by `review`
/// in the words of the two review modes or of Add New Sessions), the frame
/// rate when both are at least 1 (C956), the frame size (C974); the first
/// difference decides. With none, a frame size other than the experiment's.
std::optional<VideoRefusal> CompareOpenedVideo(const OpenedVideo& video, const std::vector<OpenedVideo>& others,
                                               bool review, int frameWidth, int frameHeight);

inline constexpr const char* kNoSessionVideoText = "No video file has been created for selected session.";
inline constexpr const char* kSessionResolutionText =
    "Cannot load video file for the selected session: frame resolution is different from the frame resolution of "
    "the experiment. It means there is a problem with this experiment and its sessions.";

class FrameSessions {
public:
    FrameSessions(FrameCore& core, AppContext& app, FramePorts& ports) : core_(core), app_(app), ports_(ports) {}

    /// Session `session` of the current experiment into the sources.
    void LoadSession(int session);
    /// The current session's videos ("Open session video").
    void LoadSessionVideos();
    /// The video just opened on `source` checked against the other open
    /// videos; a refused one is closed. False when refused.
    bool CheckOpenedVideoCompatibility(int source);

    /// The session's input-event file opened (with `createEvents` the
    /// program's input events become the file's); a damaged file is said
    /// and changes nothing. False without a file.
    bool LoadSessionInputEvents(int session, bool createEvents);
    void CloseInputEventFile();
    /// The states the loaded session's input-event file holds for `frame`,
    /// one per input event of the program's list (0 for an event the file
    /// lacks); empty past the file's frames, without a file or without
    /// input events. The photometry graphs draw them while a session plays.
    std::vector<std::uint8_t> ReadInputEventStates(int frame);

    /// A new session mode: the loaded session's input-event file goes.
    void ResetSessionOutputState();

private:
    void LoadSessionAsRecorded(int session);
    void LoadSessionForAnalysis(int session);
    void LoadSessionBackground(int session);
    /// One video onto `target`; false when it did not open or was refused.
    bool OpenSessionVideo(const HZN_Trial& s, int session, int target, bool analysis);
    /// The session's photometry videos and their data files; the sources
    /// they went to (-1 each that did not).
    std::vector<int> LoadSessionPhotometryVideos(const HZN_Trial& s, int session);
    int LoadPhotometryVideo(int wavelength, int source, const HZN_Trial& s, int session);
    std::string SourceName(int source) const;
    std::string Folder() const;
    void SetReviewFlags(bool on);
    void PauseAtStart();

    FrameCore& core_;
    AppContext& app_;
    FramePorts& ports_;
    DataFileReader inputEvents_;
};

}  // namespace brennot::frame
