#pragma once

// Composition of the text labels into a source's two outgoing frames: the
// display frame (4 bytes per pixel, B, G, R, fourth byte) and the recording
// frame (UYVY, 2 bytes per pixel). The labels are part of the recorded
// video; the trackers' drawings never enter the recording frame and reach
// the screen as separate layers (see ViewCompositor).
//
// Threading: a FrameOverlay belongs to one channel engine and is used only
// with that engine's lock held, on the thread that processes the channel's
// frames (or by the engine's control operations).

#include <cstdint>
#include <string>
#include <string_view>

#include <opencv2/core.hpp>

#include "engine/channel/display/DisplayParams.h"
#include "engine/channel/display/FrameOverlayKernels.h"
#include "engine/channel/display/OverlayLabels.h"

namespace brennot {

/// What the recorder tells the overlay about itself on this frame.
struct OverlayRecorderState {
    double currentTimeSeconds = 0.0;   // time code value
    std::string_view currentFileName;  // "filename" until a recording is prepared
    bool writing = false;
    bool paused = false;
    bool hasWrittenFrame = false;
};

/// Per-frame values of the engine that the label texts depend on.
struct OverlayFrameInfo {
    ProcessingMode processingMode = ProcessingMode::kBasic;
    int cameraKind = 0;
    int inputKind = 1;                  // 1 live camera, 0 video file
    std::uint32_t frameCounter = 0;     // live frames counted by the engine
    std::uint32_t fileFrameNumber = 0;  // frame number of the shown file frame
    bool pulseFrame = false;            // a sync pulse is output on this frame
    OverlayRecorderState recorder;
};

/// Label texts, built in the C locale whatever the process locale is.
namespace overlay_text {
/// " FN=<n>" or empty: live camera in modes 0, 6 and 7 the engine's frame
/// counter, a video file its shown frame number, a live camera in modes 1 to
/// 5 nothing; always empty while the frame-number flag is off.
std::string FrameNumberSuffix(bool frameNumberShown, const OverlayFrameInfo& info);
/// Format 1 "HH:MM:SS.mmm <suffix>" from the truncated milliseconds; format 0
/// "<seconds with 6 decimals><suffix>". Negative times count as 0.
std::string Timecode(double seconds, int storedFormat, std::string_view suffix);
/// "HH:MM:SS" of the remaining whole seconds (negative counts as 0).
std::string Countdown(int seconds);
/// "N" in processing modes 6 and 7, empty (nothing visible) otherwise.
std::string NthFrameTag(ProcessingMode processingMode);
}  // namespace overlay_text

/// Top left corner of a label of size label in a frame of size frame for a
/// stored corner (0 upper left, 1 upper right, 2 lower right, 3 lower left).
cv::Point LabelCornerPosition(int corner, cv::Size frame, cv::Size label);

class FrameOverlay {
public:
    /// Rebuilds the label images for the frame geometry and renders the file
    /// name once (with the last drawn name). Called whenever the frame buffers
    /// are set up again.
    void SetupLabels(const LabelGeometry& geometry, const DisplayParams& params);
    void FreeLabels();
    /// Forgets the last drawn file name, so the next drawing renders it anew.
    void ClearLabelState();

    const OverlayLabels& Labels() const { return labels_; }
    const std::string& LastDrawnFileName() const { return lastFileName_; }

    // One label into one frame: toDisplay selects the display frame (4 bytes
    // per pixel) or the recording frame (2 bytes per pixel). A frame whose
    // bytes per pixel do not fit the choice is left alone. These draw
    // unconditionally; the shown flags are the callers' (see below).
    void DrawTimecodeLabel(const FramePlane& frame, bool toDisplay, const DisplayParams& params,
                           const OverlayFrameInfo& info);
    void DrawNthFrameTag(const FramePlane& frame, bool toDisplay, const DisplayParams& params,
                         const OverlayFrameInfo& info);
    void DrawFileNameLabel(const FramePlane& frame, bool toDisplay, const DisplayParams& params,
                           const OverlayFrameInfo& info);
    void DrawCountdownLabel(const FramePlane& frame, bool toDisplay, const DisplayParams& params);
    /// Renders the last drawn file name into both file-name images; nothing
    /// when the label does not exist.
    void RenderFileNameImage(const DisplayParams& params);

    // The per-frame steps, each label under its shown condition.
    /// Time code, Nth-frame tag (shown, N > 0, pulse frame) and file name into
    /// the recording frame, before the recorder takes it.
    void DrawRecordingLabels(const FramePlane& recording, const DisplayParams& params, const OverlayFrameInfo& info);
    /// The same labels into the display frame (on refreshed frames).
    void DrawDisplayLabels(const FramePlane& display, const DisplayParams& params, const OverlayFrameInfo& info);
    /// The path without tracking: label by label, display frame first, then
    /// the recording frame.
    void DrawLabelsIntoBoth(const FramePlane& display, const FramePlane& recording, const DisplayParams& params,
                            const OverlayFrameInfo& info);
    /// The start countdown into the display frame in processing modes 5 to 7
    /// while it is active.
    void DrawCountdownIfActive(const FramePlane& display, const DisplayParams& params, const OverlayFrameInfo& info);

    /// Font scales and the small-frame rules of the texts.
    static double TimecodeFontScale(const LabelGeometry& geometry);
    static double NthFrameTagFontScale(const LabelGeometry& geometry);
    static double FileNameFontScale(const LabelGeometry& geometry);
    static constexpr double kCountdownFontScale = 1.0;

private:
    bool NthFrameTagDue(const DisplayParams& params, const OverlayFrameInfo& info) const;
    void UpdateFileName(const DisplayParams& params, const OverlayFrameInfo& info);
    void Blit(const FramePlane& frame, bool toDisplay, const FrameLabel& label, cv::Point at) const;

    struct RenderedFileName {
        int corner = -1;
        BgraColor color;
    };

    OverlayLabels labels_;
    std::string lastFileName_;
    RenderedFileName renderedFileName_;
};

}  // namespace brennot
