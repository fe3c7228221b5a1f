/*
 * Writes timecode, frame tag, file name and countdown into video frames. Each draw method makes
 * its text, renders it into a label held in labels_, and blit copies that label to its place in
 * the frame, using 4-byte pixels for display and 2-byte pixels for recording. setupLabels has to
 * build the labels first; a draw method that finds its label empty does nothing. Timecode, tag and
 * countdown are rendered on every draw, while the file name image is kept and rendered again only
 * when its name, corner or colour changes. The countdown goes to the display frame only.
 */
#include "engine/channel/FrameOverlay.h"

#include <charconv>
#include <cstdio>

namespace brennot {

namespace overlay_text {

std::string frameNumberSuffix(bool frameNumberShown, const OverlayFrameInfo& info)
{
    if (!frameNumberShown) return {};
    std::uint32_t number = 0;
    // Input kind 0 takes its number from the file. Other kinds use the running counter, but only
    // in modes 0, 6 and 7; in the remaining modes the suffix is empty.
    if (info.inputKind == 0) {
        number = info.fileFrameNumber;
    } else {
        const int m = info.processingMode;
        if (m != 0 && m != 6 && m != 7) return {};
        number = info.frameCounter;
    }
    return " FN=" + std::to_string(number);
}

std::string timecode(double seconds, int storedFormat, std::string_view suffix)
{
    // Written as a negated comparison because every comparison with NaN is false. Converting a
    // negative or NaN double to an unsigned integer below would be undefined.
    if (!(seconds > 0.0)) seconds = 0.0;  // negative and NaN
    char buf[96];
    if (storedFormat == kTimecodeHoursMinutes) {
        // Cuts to whole milliseconds once and splits that integer, so the fields cannot disagree
        // through rounding. 3661.5 s gives 3661500 ms and prints 01:01:01.500. Hours are not
        // wrapped at 24.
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
    // A very large time can need more than the 96 characters of buf in fixed notation; the frame
    // number suffix is then still shown alone.
    if (res.ec != std::errc()) return std::string(suffix);
    // to_chars writes no terminating zero, so the string is built from the end pointer it returns.
    return std::string(buf, res.ptr) + std::string(suffix);
}

std::string countdown(int seconds)
{
    if (seconds < 0) seconds = 0;
    // 3725 seconds give 1, 2 and 5, shown as 01:02:05.
    const int h = seconds / 3600;
    const int m = (seconds / 60) % 60;
    const int s = seconds % 60;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s);
    return buf;
}

std::string nthFrameTag(int processingMode) { return (processingMode == 6 || processingMode == 7) ? "N" : ""; }

}  // namespace overlay_text

// Returns the label's top left point so that it sits flush in the corner. A 200x20 label in a
// 640x480 frame goes to (440, 460) at the lower right. Unknown corner values fall back to the
// upper left.
cv::Point labelCornerPosition(int corner, cv::Size frame, cv::Size label)
{
    switch (corner) {
    case kCornerUpperRight: return {frame.width - label.width, 0};
    case kCornerLowerRight: return {frame.width - label.width, frame.height - label.height};
    case kCornerLowerLeft: return {0, frame.height - label.height};
    default: return {0, 0};
    }
}

double FrameOverlay::timecodeFontScale(const LabelGeometry& g)
{
    return OverlayLabels::isSmallFrame(g.frameWidth, g.cameraKind) ? 0.4 : 0.6;
}

double FrameOverlay::nthFrameTagFontScale(const LabelGeometry& g)
{
    // The limit depends on the mode: a 352-pixel frame gets 0.4 in mode 6 but 0.6 in mode 7.
    // drawNthFrameTag uses the same two limits for the text position, so change them together.
    const int limit = g.processingMode == 6 ? 376 : 320;
    return g.frameWidth <= limit ? 0.4 : 0.6;
}

double FrameOverlay::fileNameFontScale(const LabelGeometry& g) { return g.frameWidth < 377 ? 0.4 : 0.6; }

void FrameOverlay::setupLabels(const LabelGeometry& geometry, const DisplayParams& params)
{
    labels_.build(geometry);
    // Needs the labels just built. lastFileName_ survives freeLabels, so a rebuild shows the known
    // name again without waiting for updateFileName.
    renderFileNameImage(params);
}

void FrameOverlay::freeLabels()
{
    labels_.release();
    renderedFileName_ = {};
}

void FrameOverlay::clearLabelState()
{
    // Forgets the name but keeps the labels, unlike freeLabels, which does the opposite.
    lastFileName_.clear();
    renderedFileName_ = {};
}

void FrameOverlay::blit(const FramePlane& frame, bool toDisplay, const FrameLabel& label, cv::Point at) const
{
    if (label.empty() || !frame.valid()) return;
    if (toDisplay) {
        // The label holds a separate image for each target. A frame whose pixel size does not
        // match the chosen one is left untouched, because the bytes would not line up with its
        // pixels.
        if (frame.bytesPerPixel != 4) return;
        blitLabelAt(frame, label.displayBytes(), label.width(), label.height(), at.x, at.y);
    } else {
        if (frame.bytesPerPixel != 2) return;
        blitLabelAt(frame, label.recordingBytes(), label.width(), label.height(), at.x, at.y);
    }
}

void FrameOverlay::drawTimecodeLabel(const FramePlane& frame, bool toDisplay, const DisplayParams& params,
                                     const OverlayFrameInfo& info)
{
    FrameLabel& label = labels_.label(LabelKind::Timecode);
    if (label.empty()) return;
    const std::string text = overlay_text::timecode(info.recorder.currentTimeSeconds, params.timecodeFormat(),
                                                    overlay_text::frameNumberSuffix(params.isShowFrameNumber(), info));
    const double scale = timecodeFontScale(labels_.geometry());
    const cv::Size t = FrameLabel::measureText(text, scale);
    // Centres the text, then moves it 2 pixels left: a 120-pixel text in a 200-pixel label starts
    // at 38. The same origin serves both images.
    const cv::Point origin((label.width() - t.width) / 2 - 2, label.height() - 3);
    label.render(text, scale, origin, origin, params.timecode().color);
    const cv::Point at = labelCornerPosition(params.timecode().corner, {frame.width, frame.height},
                                             {label.width(), label.height()});
    blit(frame, toDisplay, label, at);
}

void FrameOverlay::drawNthFrameTag(const FramePlane& frame, bool toDisplay, const DisplayParams& params,
                                   const OverlayFrameInfo& info)
{
    FrameLabel& label = labels_.label(LabelKind::NthFrameTag);
    if (label.empty()) return;
    const std::string text = overlay_text::nthFrameTag(info.processingMode);
    if (text.empty()) return;  // nothing visible in the other modes
    const LabelGeometry& g = labels_.geometry();
    const double scale = nthFrameTagFontScale(g);
    const cv::Size t = FrameLabel::measureText(text, scale);
    int x = 0;
    const bool mode67 = info.processingMode == 6 || info.processingMode == 7;
    // Only camera kinds 5 and 6 move the tag away from x = 0: to 1 on narrow frames, otherwise to
    // the centre of the label.
    if ((g.cameraKind == 5 || g.cameraKind == 6) && mode67) {
        const int limit = info.processingMode == 6 ? 376 : 320;
        x = g.frameWidth <= limit ? 1 : (label.width() - t.width) / 2 - 2;
    }
    const cv::Point origin(x, label.height() - 3);
    label.render(text, scale, origin, origin, params.nthFrameTag().color);
    const cv::Point at = labelCornerPosition(params.nthFrameTag().corner, {frame.width, frame.height},
                                             {label.width(), label.height()});
    blit(frame, toDisplay, label, at);
}

void FrameOverlay::renderFileNameImage(const DisplayParams& params)
{
    FrameLabel& label = labels_.label(LabelKind::FileName);
    if (label.empty()) return;
    const double scale = fileNameFontScale(labels_.geometry());
    const cv::Size t = FrameLabel::measureText(lastFileName_, scale);
    const int corner = params.fileName().corner;
    // Text hugs the side of the frame its corner is on, with a 2-pixel gap. In a 300-pixel label,
    // a 100-pixel text starts at 198 for a right corner and at 2 for a left one.
    const int x = (corner == kCornerUpperRight || corner == kCornerLowerRight) ? label.width() - t.width - 2 : 2;
    const cv::Point origin(x, label.height() - 3);
    label.render(lastFileName_, scale, origin, origin, params.fileName().color);
    // Remembers the style just rendered; updateFileName compares against it to see whether the
    // image is out of date.
    renderedFileName_ = {corner, params.fileName().color};
}

void FrameOverlay::updateFileName(const DisplayParams& params, const OverlayFrameInfo& info)
{
    const OverlayRecorderState& r = info.recorder;
    // While the recorder writes, the name in the frames stays the one the
    // recording started with.
    const bool mayChange = (!r.writing && !r.paused) || (r.paused && !r.hasWrittenFrame);
    // Changes pass while the recorder is idle, or paused before its first written frame. A new
    // corner or colour waits as well, not only a new name.
    if (!mayChange) return;
    const bool nameChanged = r.currentFileName != lastFileName_;
    const bool styleChanged = renderedFileName_.corner != params.fileName().corner ||
                              !(renderedFileName_.color == params.fileName().color);
    if (!nameChanged && !styleChanged) return;
    // Must come before the render call, which draws lastFileName_ and not the recorder's string.
    lastFileName_.assign(r.currentFileName);
    renderFileNameImage(params);
}

void FrameOverlay::drawFileNameLabel(const FramePlane& frame, bool toDisplay, const DisplayParams& params,
                                     const OverlayFrameInfo& info)
{
    FrameLabel& label = labels_.label(LabelKind::FileName);
    if (label.empty()) return;
    updateFileName(params, info);
    const cv::Size frameSize(frame.width, frame.height);
    cv::Point at = labelCornerPosition(params.fileName().corner, frameSize, {label.width(), label.height()});
    // When both labels share a corner, the name moves inward by the timecode's width. With a
    // 640-pixel frame, a 200-pixel name and a 180-pixel timecode, x goes from 440 to 260 on the
    // right and from 0 to 180 on the left.
    if (params.timecode().shown && params.timecode().corner == params.fileName().corner) {
        const int shift = labels_.label(LabelKind::Timecode).width();
        const int c = params.fileName().corner;
        at.x += (c == kCornerUpperRight || c == kCornerLowerRight) ? -shift : shift;
    }
    blit(frame, toDisplay, label, at);
}

void FrameOverlay::drawCountdownLabel(const FramePlane& frame, bool toDisplay, const DisplayParams& params)
{
    FrameLabel& label = labels_.label(LabelKind::Countdown);
    if (label.empty()) return;
    const std::string text = overlay_text::countdown(params.getCountdownSeconds());
    const cv::Size t = FrameLabel::measureText(text, kCountdownFontScale);
    const cv::Point displayOrigin((label.width() - t.width) / 2, (label.height() - t.height) / 2);
    // The countdown is the one label with two different origins: the display image centres the
    // text vertically too, while the recording image uses the low position of the other labels.
    const cv::Point recordingOrigin((label.width() - t.width) / 2 - 2, label.height() - 3);
    label.render(text, kCountdownFontScale, displayOrigin, recordingOrigin, params.countdownColor());
    const cv::Point at((frame.width - label.width()) / 2, (frame.height - label.height()) / 2);
    blit(frame, toDisplay, label, at);
}

bool FrameOverlay::nthFrameTagDue(const DisplayParams& params, const OverlayFrameInfo& info) const
{
    // The tag appears only on frames marked as pulse frames, and an interval of 0 turns it off.
    return params.isShowNthFrameTag() && params.getSyncPulseInterval() > 0 && info.pulseFrame;
}

void FrameOverlay::drawRecordingLabels(const FramePlane& recording, const DisplayParams& params,
                                       const OverlayFrameInfo& info)
{
    // Timecode, tag and name are drawn in this order, so where labels overlap the later one is
    // copied last.
    if (params.isShowTimecode()) drawTimecodeLabel(recording, false, params, info);
    if (nthFrameTagDue(params, info)) drawNthFrameTag(recording, false, params, info);
    if (params.isFileNameVisible()) drawFileNameLabel(recording, false, params, info);
}

void FrameOverlay::drawDisplayLabels(const FramePlane& display, const DisplayParams& params,
                                     const OverlayFrameInfo& info)
{
    if (params.isShowTimecode()) drawTimecodeLabel(display, true, params, info);
    if (nthFrameTagDue(params, info)) drawNthFrameTag(display, true, params, info);
    if (params.isFileNameVisible()) drawFileNameLabel(display, true, params, info);
}

void FrameOverlay::drawLabelsIntoBoth(const FramePlane& display, const FramePlane& recording,
                                      const DisplayParams& params, const OverlayFrameInfo& info)
{
    if (params.isShowTimecode()) {
        drawTimecodeLabel(display, true, params, info);
        drawTimecodeLabel(recording, false, params, info);
    }
    if (nthFrameTagDue(params, info)) {
        drawNthFrameTag(display, true, params, info);
        drawNthFrameTag(recording, false, params, info);
    }
    if (params.isFileNameVisible()) {
        drawFileNameLabel(display, true, params, info);
        drawFileNameLabel(recording, false, params, info);
    }
}

void FrameOverlay::drawCountdownIfActive(const FramePlane& display, const DisplayParams& params,
                                         const OverlayFrameInfo& info)
{
    if (!params.isCountdownActive() || !OverlayLabels::hasCountdown(info.processingMode)) return;
    drawCountdownLabel(display, true, params);
}

}  // namespace brennot
