/*
 * Turns the frame's time, number, file name and countdown into text, renders each into a label
 * image and copies that image into the display frame or the recording frame. SetupLabels has to
 * build the images for a geometry first; until then the draw methods find empty labels and return.
 * Time code, frame tag and countdown are rendered anew on every draw, while the file name image is
 * kept and rendered again only when its name, corner or colour changes. The public draw calls
 * choose which labels are due, and every copy ends in Blit, which checks the target's pixel size.
 */
#include "engine/channel/display/FrameOverlay.h"

#include <charconv>
#include <cstdio>

namespace brennot {

namespace overlay_text {

// A file source gets its number in every mode; a camera gets one only in the basic and full-path
// modes, and an empty suffix otherwise. The text begins with a space so that it can follow the
// time directly.
std::string FrameNumberSuffix(bool frameNumberShown, const OverlayFrameInfo& info)
{
    if (!frameNumberShown) return {};
    std::uint32_t number = 0;
    if (info.inputKind == 0) {
        number = info.fileFrameNumber;
    } else {
        const ProcessingMode m = info.processingMode;
        if (m != ProcessingMode::kBasic && !IsFullPath(m)) return {};
        number = info.frameCounter;
    }
    return " FN=" + std::to_string(number);
}

std::string Timecode(double seconds, int storedFormat, std::string_view suffix)
{
    // Written as a negated comparison because NaN fails every comparison; a plain test for less
    // than zero would let it through to the integer conversion below.
    if (!(seconds > 0.0)) seconds = 0.0;  // negative and NaN
    char buf[96];
    if (storedFormat == kTimecodeHoursMinutes) {
        // Cuts to whole milliseconds first and derives all parts from that one integer, so they
        // cannot disagree. 3725.5 s gives 3725500 ms, hence 1 h, 62 % 60 = 2 min, 5 s and 500 ms:
        // "01:02:05.500 ".
        const auto ms = static_cast<std::uint64_t>(seconds * 1000.0);
        const unsigned hours = static_cast<unsigned>(ms / 3600000u);
        const unsigned minutes = static_cast<unsigned>((ms / 60000u) % 60u);
        const unsigned secs = static_cast<unsigned>((ms / 1000u) % 60u);
        const unsigned millis = static_cast<unsigned>(ms % 1000u);
        // Integers only: snprintf's %u does not depend on the locale.
        std::snprintf(buf, sizeof buf, "%02u:%02u:%02u.%03u ", hours, minutes, secs, millis);
        return std::string(buf) + std::string(suffix);
    }
    // to_chars is locale-independent: the decimal point is always '.'.
    const auto res = std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::fixed, 6);
    // A value too long for the buffer leaves no usable digits, so only the suffix is returned.
    // Normally 12.5 becomes "12.500000" with the suffix behind it.
    if (res.ec != std::errc()) return std::string(suffix);
    return std::string(buf, res.ptr) + std::string(suffix);
}

std::string Countdown(int seconds)
{
    // An overrun countdown stays at 00:00:00 instead of showing negative parts. Hours are not
    // wrapped at a day: 360000 seconds read "100:00:00".
    if (seconds < 0) seconds = 0;
    const int h = seconds / 3600;
    const int m = (seconds / 60) % 60;
    const int s = seconds % 60;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s);
    return buf;
}

std::string NthFrameTag(ProcessingMode processingMode) { return IsFullPath(processingMode) ? "N" : ""; }

}  // namespace overlay_text

// Gives the label's top left point in the frame. A 200 x 20 label in a 640 x 480 frame goes to
// (440, 460) in the lower right corner. Any corner value without its own case means upper left.
cv::Point LabelCornerPosition(int corner, cv::Size frame, cv::Size label)
{
    switch (corner) {
    case kCornerUpperRight: return {frame.width - label.width, 0};
    case kCornerLowerRight: return {frame.width - label.width, frame.height - label.height};
    case kCornerLowerLeft: return {0, frame.height - label.height};
    default: return {0, 0};
    }
}

double FrameOverlay::TimecodeFontScale(const LabelGeometry& g)
{
    return OverlayLabels::IsSmallFrame(g.frameWidth, g.cameraKind) ? 0.4 : 0.6;
}

double FrameOverlay::NthFrameTagFontScale(const LabelGeometry& g)
{
    // The width limit depends on the mode: a frame 352 wide gets the small font in kCamera mode,
    // but the large one in the others.
    const int limit = g.processingMode == ProcessingMode::kCamera ? 376 : 320;
    return g.frameWidth <= limit ? 0.4 : 0.6;
}

double FrameOverlay::FileNameFontScale(const LabelGeometry& g) { return g.frameWidth < 377 ? 0.4 : 0.6; }

void FrameOverlay::SetupLabels(const LabelGeometry& geometry, const DisplayParams& params)
{
    // Build comes first because the file name is rendered into one of the labels it makes, at a
    // scale taken from its geometry. The last name is kept in lastFileName_ and so survives a
    // rebuild.
    labels_.Build(geometry);
    RenderFileNameImage(params);
}

void FrameOverlay::FreeLabels()
{
    labels_.Release();
    renderedFileName_ = {};
}

// Forgets the name and the style it was rendered with. The label image keeps its pixels until
// RenderFileNameImage runs again.
void FrameOverlay::ClearLabelState()
{
    lastFileName_.clear();
    renderedFileName_ = {};
}

// Each label holds one image per target: 4 bytes per pixel for the display, 2 for the recording. A
// plane of the other pixel size is left untouched, as copying would misread the rows.
void FrameOverlay::Blit(const FramePlane& frame, bool toDisplay, const FrameLabel& label, cv::Point at) const
{
    if (label.Empty() || !frame.Valid()) return;
    if (toDisplay) {
        if (frame.bytesPerPixel != 4) return;
        BlitLabelAt(frame, label.DisplayBytes(), label.Width(), label.Height(), at.x, at.y);
    } else {
        if (frame.bytesPerPixel != 2) return;
        BlitLabelAt(frame, label.RecordingBytes(), label.Width(), label.Height(), at.x, at.y);
    }
}

void FrameOverlay::DrawTimecodeLabel(const FramePlane& frame, bool toDisplay, const DisplayParams& params,
                                     const OverlayFrameInfo& info)
{
    FrameLabel& label = labels_.Label(LabelKind::kTimecode);
    if (label.Empty()) return;
    const std::string text = overlay_text::Timecode(info.recorder.currentTimeSeconds, params.TimecodeFormat(),
                                                    overlay_text::FrameNumberSuffix(params.IsShowFrameNumber(), info));
    const double scale = TimecodeFontScale(labels_.Geometry());
    const cv::Size t = FrameLabel::MeasureText(text, scale);
    // Centres the text, shifted 2 pixels left, with the baseline 3 pixels above the label's lower
    // edge: a text 150 wide in a 200 label starts at 50 / 2 - 2 = 23.
    const cv::Point origin((label.Width() - t.width) / 2 - 2, label.Height() - 3);
    // The origin is given twice, once for the display image and once for the recording image; only
    // the countdown uses two different ones.
    label.Render(text, scale, origin, origin, params.Timecode().color);
    const cv::Point at = LabelCornerPosition(params.Timecode().corner, {frame.width, frame.height},
                                             {label.Width(), label.Height()});
    Blit(frame, toDisplay, label, at);
}

void FrameOverlay::DrawNthFrameTag(const FramePlane& frame, bool toDisplay, const DisplayParams& params,
                                   const OverlayFrameInfo& info)
{
    FrameLabel& label = labels_.Label(LabelKind::kNthFrameTag);
    if (label.Empty()) return;
    const std::string text = overlay_text::NthFrameTag(info.processingMode);
    // An empty text also skips the copy, otherwise an image rendered for an earlier mode could
    // appear in the frame.
    if (text.empty()) return;  // nothing visible in the other modes
    const LabelGeometry& g = labels_.Geometry();
    const double scale = NthFrameTagFontScale(g);
    const cv::Size t = FrameLabel::MeasureText(text, scale);
    int x = 0;
    const bool mode67 = IsFullPath(info.processingMode);
    // The tag starts at the label's left edge, except for camera kinds 5 and 6: there it starts at
    // 1 in frames up to the width limit and is centred in wider ones.
    if ((g.cameraKind == 5 || g.cameraKind == 6) && mode67) {
        const int limit = info.processingMode == ProcessingMode::kCamera ? 376 : 320;
        x = g.frameWidth <= limit ? 1 : (label.Width() - t.width) / 2 - 2;
    }
    const cv::Point origin(x, label.Height() - 3);
    label.Render(text, scale, origin, origin, params.NthFrameTag().color);
    const cv::Point at = LabelCornerPosition(params.NthFrameTag().corner, {frame.width, frame.height},
                                             {label.Width(), label.Height()});
    Blit(frame, toDisplay, label, at);
}

void FrameOverlay::RenderFileNameImage(const DisplayParams& params)
{
    FrameLabel& label = labels_.Label(LabelKind::kFileName);
    if (label.Empty()) return;
    const double scale = FileNameFontScale(labels_.Geometry());
    const cv::Size t = FrameLabel::MeasureText(lastFileName_, scale);
    const int corner = params.FileName().corner;
    // The text leans towards the frame's border: in a right-hand corner it ends 2 pixels before
    // the label's edge, so a text 150 wide in a 200 label starts at 48; on the left it starts at
    // 2.
    const int x = (corner == kCornerUpperRight || corner == kCornerLowerRight) ? label.Width() - t.width - 2 : 2;
    const cv::Point origin(x, label.Height() - 3);
    label.Render(lastFileName_, scale, origin, origin, params.FileName().color);
    // Records the corner and colour just used, which UpdateFileName compares with the settings.
    // Leaving this out would render the image again on each frame.
    renderedFileName_ = {corner, params.FileName().color};
}

void FrameOverlay::UpdateFileName(const DisplayParams& params, const OverlayFrameInfo& info)
{
    const OverlayRecorderState& r = info.recorder;
    // While the recorder writes, the name in the frames stays the one the
    // recording started with.
    const bool mayChange = (!r.writing && !r.paused) || (r.paused && !r.hasWrittenFrame);
    // A change is allowed while the recorder is idle, or paused before its first written frame. In
    // a pause after that the old name stays, and a new corner or colour does not render the image
    // again either.
    if (!mayChange) return;
    const bool nameChanged = r.currentFileName != lastFileName_;
    const bool styleChanged = renderedFileName_.corner != params.FileName().corner ||
                              !(renderedFileName_.color == params.FileName().color);
    if (!nameChanged && !styleChanged) return;
    // The name has to be stored before the call, since RenderFileNameImage takes its text from
    // lastFileName_.
    lastFileName_.assign(r.currentFileName);
    RenderFileNameImage(params);
}

void FrameOverlay::DrawFileNameLabel(const FramePlane& frame, bool toDisplay, const DisplayParams& params,
                                     const OverlayFrameInfo& info)
{
    FrameLabel& label = labels_.Label(LabelKind::kFileName);
    if (label.Empty()) return;
    // When both targets are drawn for one frame, the second call finds nothing changed and reuses
    // the image.
    UpdateFileName(params, info);
    const cv::Size frameSize(frame.width, frame.height);
    cv::Point at = LabelCornerPosition(params.FileName().corner, frameSize, {label.Width(), label.Height()});
    // If the time code sits in the same corner, the name moves inwards by that label's width. In a
    // 640 frame at the right, a 150 wide name goes from 490 to 290 beside a 200 wide time code; at
    // the left it goes from 0 to 200.
    if (params.Timecode().shown && params.Timecode().corner == params.FileName().corner) {
        const int shift = labels_.Label(LabelKind::kTimecode).Width();
        const int c = params.FileName().corner;
        at.x += (c == kCornerUpperRight || c == kCornerLowerRight) ? -shift : shift;
    }
    Blit(frame, toDisplay, label, at);
}

void FrameOverlay::DrawCountdownLabel(const FramePlane& frame, bool toDisplay, const DisplayParams& params)
{
    FrameLabel& label = labels_.Label(LabelKind::kCountdown);
    if (label.Empty()) return;
    const std::string text = overlay_text::Countdown(params.GetCountdownSeconds());
    const cv::Size t = FrameLabel::MeasureText(text, kCountdownFontScale);
    // The two images place their text differently: the display origin halves the free height, the
    // recording origin puts the baseline 3 pixels above the lower edge.
    const cv::Point displayOrigin((label.Width() - t.width) / 2, (label.Height() - t.height) / 2);
    const cv::Point recordingOrigin((label.Width() - t.width) / 2 - 2, label.Height() - 3);
    label.Render(text, kCountdownFontScale, displayOrigin, recordingOrigin, params.CountdownColor());
    const cv::Point at((frame.width - label.Width()) / 2, (frame.height - label.Height()) / 2);
    Blit(frame, toDisplay, label, at);
}

// The tag needs its setting, a positive pulse interval and a frame that is itself a pulse frame,
// so it shows on those frames alone.
bool FrameOverlay::NthFrameTagDue(const DisplayParams& params, const OverlayFrameInfo& info) const
{
    return params.IsShowNthFrameTag() && params.GetSyncPulseInterval() > 0 && info.pulseFrame;
}

// The order matters where labels share a corner: the later one is copied over the earlier one.
// Only the file name makes room, and only for the time code.
void FrameOverlay::DrawRecordingLabels(const FramePlane& recording, const DisplayParams& params,
                                       const OverlayFrameInfo& info)
{
    if (params.IsShowTimecode()) DrawTimecodeLabel(recording, false, params, info);
    if (NthFrameTagDue(params, info)) DrawNthFrameTag(recording, false, params, info);
    if (params.IsFileNameVisible()) DrawFileNameLabel(recording, false, params, info);
}

void FrameOverlay::DrawDisplayLabels(const FramePlane& display, const DisplayParams& params,
                                     const OverlayFrameInfo& info)
{
    if (params.IsShowTimecode()) DrawTimecodeLabel(display, true, params, info);
    if (NthFrameTagDue(params, info)) DrawNthFrameTag(display, true, params, info);
    if (params.IsFileNameVisible()) DrawFileNameLabel(display, true, params, info);
}

// Follows the same order and conditions as the two single-target methods, so a label added to one
// of the three belongs in the others too.
void FrameOverlay::DrawLabelsIntoBoth(const FramePlane& display, const FramePlane& recording,
                                      const DisplayParams& params, const OverlayFrameInfo& info)
{
    if (params.IsShowTimecode()) {
        DrawTimecodeLabel(display, true, params, info);
        DrawTimecodeLabel(recording, false, params, info);
    }
    if (NthFrameTagDue(params, info)) {
        DrawNthFrameTag(display, true, params, info);
        DrawNthFrameTag(recording, false, params, info);
    }
    if (params.IsFileNameVisible()) {
        DrawFileNameLabel(display, true, params, info);
        DrawFileNameLabel(recording, false, params, info);
    }
}

void FrameOverlay::DrawCountdownIfActive(const FramePlane& display, const DisplayParams& params,
                                         const OverlayFrameInfo& info)
{
    // Needs both a running countdown and a mode that has one. It draws to the display only, so
    // recorded frames stay free of it.
    if (!params.IsCountdownActive() || !OverlayLabels::HasCountdown(info.processingMode)) return;
    DrawCountdownLabel(display, true, params);
}

}  // namespace brennot
