/*
 * Tests the overlay's text formatting, label sizes and corner positions, then draws labels into
 * synthetic video and compares buffers. One BGR picture is converted into a 4-byte-per-pixel
 * display frame and a 2-byte-per-pixel recording frame, and the fixture keeps an untouched copy of
 * both, so the effect of a draw call is found by byte comparison. setUpFrames has to run before a
 * draw, because it fills the buffers and prepares the labels for that size and mode. Drawn pixels
 * and the overlay's remembered file name last through a test, so a second draw that needs clean
 * video must first restore the buffer from its copy.
 */
#include "engine/channel/display/FrameOverlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace brennot {
namespace {

// --- frames for the tests -------------------------------------------------

// A colourful background so that labels and kept video are easy to tell.
cv::Mat testBackground(int width, int height)
{
    // The gradients run from 40 to 159 in blue, 60 to 159 in green and 90 to 153 in red. With the
    // disc at 30, no video byte is ever 0, 1 or 255, so label bytes of 1 or 255 always differ from
    // the video and are seen by the comparisons.
    cv::Mat bgr(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bgr.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<std::uint8_t>(40 + (x * 120) / width),
                                                static_cast<std::uint8_t>(60 + (y * 100) / height),
                                                static_cast<std::uint8_t>(90 + ((x + y) % 64)));
        }
    }
    // A thickness of -1 fills the disc. It gives a dark, flat area in the middle, where the
    // countdown is drawn.
    cv::circle(bgr, {width / 2, height / 2}, std::min(width, height) / 4, cv::Scalar(30, 30, 30), -1);
    return bgr;
}

// Packs the picture as blue, green, red and a fourth byte, row after row without padding, which is
// the layout displayPlane() describes.
std::vector<std::uint8_t> toDisplayFrame(const cv::Mat& bgr)
{
    std::vector<std::uint8_t> out(bgr.total() * 4);
    for (int i = 0; i < static_cast<int>(bgr.total()); ++i) {
        const cv::Vec3b p = bgr.at<cv::Vec3b>(i / bgr.cols, i % bgr.cols);
        out[i * 4 + 0] = p[0];
        out[i * 4 + 1] = p[1];
        out[i * 4 + 2] = p[2];
        // A fixed non-zero value, so that a label writing to the fourth byte would be noticed; the
        // pure red test compares it pixel by pixel.
        out[i * 4 + 3] = 0x5A;
    }
    return out;
}

// Rounds first and then limits to 0..255: 76.9 becomes 77, -3.2 becomes 0 and 300.4 becomes 255.
// The bounds are long because std::lround returns long and std::clamp needs one common type.
std::uint8_t clampByte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Packs two neighbouring pixels into four bytes, U Y0 V Y1, each pixel keeping its own luma while
// the pair shares one chroma. The width must be even, since the inner loop also reads column x +
// 1. A white pair becomes 128, 255, 128, 255.
std::vector<std::uint8_t> toRecordingFrame(const cv::Mat& bgr)
{
    std::vector<std::uint8_t> out(bgr.total() * 2);
    for (int y = 0; y < bgr.rows; ++y) {
        for (int x = 0; x < bgr.cols; x += 2) {
            double yy[2], u = 0, v = 0;
            for (int k = 0; k < 2; ++k) {
                const cv::Vec3b p = bgr.at<cv::Vec3b>(y, x + k);
                yy[k] = 0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0];
                // Each pixel adds half of its colour difference and half of the 128 offset, so
                // after both passes u and v hold the pair's mean difference plus 128. For grey the
                // difference is 0 and the sum is 64 + 64 = 128.
                u += 0.492 * (p[0] - yy[k]) / 2 + 64;
                v += 0.877 * (p[2] - yy[k]) / 2 + 64;
            }
            std::uint8_t* o = out.data() + (static_cast<std::size_t>(y) * bgr.cols + x) * 2;
            o[0] = clampByte(u);
            o[1] = clampByte(yy[0]);
            o[2] = clampByte(v);
            o[3] = clampByte(yy[1]);
        }
    }
    return out;
}

// The first Mat only wraps the vector's memory, which is why the const has to be cast away;
// cvtColor just reads it. The returned picture has its own memory and stays valid after the frame
// changes.
cv::Mat displayToBgr(const std::vector<std::uint8_t>& frame, int width, int height)
{
    cv::Mat bgra(height, width, CV_8UC4, const_cast<std::uint8_t*>(frame.data()));
    cv::Mat bgr;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

// Inverse of toRecordingFrame, used for the pictures written to disk. Both pixels of a pair get
// the same chroma, so fine horizontal colour detail does not come back exactly, and no assertion
// compares the result with the background.
cv::Mat recordingToBgr(const std::vector<std::uint8_t>& frame, int width, int height)
{
    cv::Mat bgr(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 2) {
            const std::uint8_t* q = frame.data() + (static_cast<std::size_t>(y) * width + x) * 2;
            const double u = q[0] - 128.0, v = q[2] - 128.0;
            for (int k = 0; k < 2; ++k) {
                // Luma sits at bytes 1 and 3 of the group, for the left and the right pixel.
                const double yy = q[1 + 2 * k];
                bgr.at<cv::Vec3b>(y, x + k) = cv::Vec3b(
                    clampByte(yy + u / 0.492), clampByte(yy - 0.395 * u - 0.581 * v), clampByte(yy + v / 0.877));
            }
        }
    }
    return bgr;
}

// BRENNOT_TEST_OUTPUT_DIR has to be defined by the build. The directory is created here because
// cv::imwrite does not create missing ones; create_directories accepts one that already exists, so
// each test can call this.
std::filesystem::path outputDir()
{
    std::filesystem::path dir = std::filesystem::path(BRENNOT_TEST_OUTPUT_DIR) / "overlay";
    std::filesystem::create_directories(dir);
    return dir;
}

// Describes a frame of input kind 1, for which the frame number comes from frameCounter and not
// from fileFrameNumber. The recorder's writing, paused and hasWrittenFrame flags keep their
// defaults; tests that need them set them afterwards.
OverlayFrameInfo liveInfo(ProcessingMode mode, double seconds, std::uint32_t counter)
{
    OverlayFrameInfo info;
    info.processingMode = mode;
    info.inputKind = 1;
    info.frameCounter = counter;
    info.recorder.currentTimeSeconds = seconds;
    info.recorder.currentFileName = "filename";
    return info;
}

// Bytes of frame a that differ from frame b, as a bounding box in pixels.
cv::Rect changedRegion(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width, int bpp)
{
    // The limits start inverted, so the first differing byte sets all four. With width 640 and 4
    // bytes per pixel, byte 2570 belongs to pixel 642, which is x = 2, y = 1. Both buffers must
    // have the same size.
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        const int px = static_cast<int>(i / bpp);
        const int x = px % width, y = px / width;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    // x1 is still -1 when the buffers are equal; the empty rectangle then has area 0, which
    // callers test for. Otherwise the +1 below turns inclusive limits into a size.
    if (x1 < 0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// --- texts ------------------------------------------------------------------

TEST(FrameOverlayText, TimecodeFormats)
{
    // 3725.0426 s is 1 h, 2 min and 5.0426 s; the milliseconds are cut, not rounded, so 42.6 ms
    // prints as 042. This format ends in a space of its own, so a suffix that starts with a space
    // gives two. The seconds format has six decimals and no trailing space.
    EXPECT_EQ(overlay_text::Timecode(3725.0426, kTimecodeHoursMinutes, ""), "01:02:05.042 ");
    EXPECT_EQ(overlay_text::Timecode(3725.0426, kTimecodeHoursMinutes, " FN=12"), "01:02:05.042  FN=12");
    EXPECT_EQ(overlay_text::Timecode(3725.0426, kTimecodeSeconds, ""), "3725.042600");
    EXPECT_EQ(overlay_text::Timecode(3725.0426, kTimecodeSeconds, " FN=7"), "3725.042600 FN=7");
    EXPECT_EQ(overlay_text::Timecode(0.0, kTimecodeHoursMinutes, ""), "00:00:00.000 ");
    // Negative times print as zero, and hours neither wrap at 24 nor stop at two digits: 360000 /
    // 3600 = 100.
    EXPECT_EQ(overlay_text::Timecode(-2.5, kTimecodeSeconds, ""), "0.000000");
    EXPECT_EQ(overlay_text::Timecode(360000.0, kTimecodeHoursMinutes, ""), "100:00:00.000 ");
}

TEST(FrameOverlayText, TimecodeIgnoresTheProcessLocale)
{
    // A null name only queries the locale. The result is copied into a string because a later
    // setlocale call may overwrite the returned text.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    bool switched = false;
    // Locale names differ between systems, so the first one that is installed is used; a failed
    // setlocale returns null and changes nothing. German and French write a decimal comma, which
    // would turn the expected text into "1,500000" if the formatting followed the locale.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            switched = true;
            break;
        }
    }
    const std::string text = overlay_text::Timecode(1.5, kTimecodeSeconds, "");
    // The locale belongs to the whole process, so it is put back before the check and later tests
    // run with the one they expect.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, "1.500000") << (switched ? "" : "(no other locale installed)");
}

TEST(FrameOverlayText, FrameNumberSuffixRules)
{
    struct Case {
        int inputKind;
        ProcessingMode mode;
        bool flag;
        const char* expected;
    };
    // Input kind 1 shows the running counter, but only in the basic, camera and standard modes.
    // Input kind 0 shows the number within the file, even when the mode is not configured. A
    // cleared flag gives an empty suffix in either case.
    const Case cases[] = {
        {1, ProcessingMode::kBasic, true, " FN=41"},
        {1, ProcessingMode::kCamera, true, " FN=41"},
        {1, ProcessingMode::kStandard, true, " FN=41"},
        {1, ProcessingMode::kNotConfigured, true, ""},
        {0, ProcessingMode::kNotConfigured, true, " FN=9"},
        {0, ProcessingMode::kStandard, true, " FN=9"},
        {1, ProcessingMode::kBasic, false, ""},
        {0, ProcessingMode::kStandard, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "input " << c.inputKind << " mode " << static_cast<int>(c.mode));
        OverlayFrameInfo info;
        info.inputKind = c.inputKind;
        info.processingMode = c.mode;
        // The two numbers differ so that the expected text also proves which of them was used.
        info.frameCounter = 41;
        info.fileFrameNumber = 9;
        EXPECT_EQ(overlay_text::FrameNumberSuffix(c.flag, info), c.expected);
    }
}

TEST(FrameOverlayText, CountdownAndTag)
{
    // 3725 s splits into 1 h, 2 min and 5 s, and a negative rest counts as zero. The tag text
    // exists just for the camera and standard modes; an empty text means there is nothing to draw.
    EXPECT_EQ(overlay_text::Countdown(0), "00:00:00");
    EXPECT_EQ(overlay_text::Countdown(9), "00:00:09");
    EXPECT_EQ(overlay_text::Countdown(3725), "01:02:05");
    EXPECT_EQ(overlay_text::Countdown(36000), "10:00:00");
    EXPECT_EQ(overlay_text::Countdown(-4), "00:00:00");
    EXPECT_EQ(overlay_text::NthFrameTag(ProcessingMode::kCamera), "N");
    EXPECT_EQ(overlay_text::NthFrameTag(ProcessingMode::kStandard), "N");
    EXPECT_EQ(overlay_text::NthFrameTag(ProcessingMode::kBasic), "");
    EXPECT_EQ(overlay_text::NthFrameTag(ProcessingMode::kNotConfigured), "");
}

// --- sizes and placement ------------------------------------------------------

TEST(OverlayLabels, SizesFollowTheFrameWidth)
{
    struct Case {
        int width;
        int cameraKind;
        bool small;
    };
    // The cases sit on both sides of each limit. A frame is small up to 320 pixels wide, but up to
    // 376 for camera kinds 5 and 6; kind 4 at 350 shows that the wider limit does not apply to it.
    const Case cases[] = {{320, 0, true}, {321, 0, false}, {376, 0, false}, {376, 5, true},  {377, 5, false},
                          {376, 6, true}, {377, 6, false}, {160, 0, true},  {640, 0, false}, {350, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " kind " << c.cameraKind);
        // Camera mode is used because the countdown label stays empty in the basic and not
        // configured modes, and its size is checked below too.
        LabelGeometry g{c.width, 240, c.cameraKind, ProcessingMode::kCamera};
        EXPECT_EQ(OverlayLabels::IsSmallFrame(c.width, c.cameraKind), c.small);
        OverlayLabels labels;
        labels.Build(g);
        const auto size = [&](LabelKind k) {
            const FrameLabel& l = labels.Label(k);
            return cv::Size(l.Width(), l.Height());
        };
        // All these widths are multiples of 8, so a label row fills whole 16-byte blocks even at 2
        // bytes per pixel: 40 * 2 = 80 = 5 * 16.
        EXPECT_EQ(size(LabelKind::kTimecode), c.small ? cv::Size(240, 16) : cv::Size(384, 20));
        EXPECT_EQ(size(LabelKind::kFileName), c.small ? cv::Size(240, 16) : cv::Size(240, 20));
        EXPECT_EQ(size(LabelKind::kNthFrameTag), c.small ? cv::Size(32, 16) : cv::Size(40, 20));
        EXPECT_EQ(size(LabelKind::kCountdown), c.small ? cv::Size(320, 160) : cv::Size(640, 320));
    }
}

TEST(OverlayLabels, CountdownOnlyInTheCountdownModes)
{
    const std::pair<ProcessingMode, bool> cases[] = {{ProcessingMode::kBasic, false},
                                                     {ProcessingMode::kNotConfigured, false},
                                                     {ProcessingMode::kCamera, true},
                                                     {ProcessingMode::kStandard, true}};
    for (const auto& [mode, countdown] : cases) {
        OverlayLabels labels;
        labels.Build({640, 480, 0, mode});
        // Empty() must be the opposite of the expected flag. The time code is checked as well, to
        // show that the mode removes only the countdown and not the whole label set.
        EXPECT_EQ(labels.Label(LabelKind::kCountdown).Empty(), !countdown) << static_cast<int>(mode);
        EXPECT_FALSE(labels.Label(LabelKind::kTimecode).Empty());
    }
}

TEST(FrameOverlay, CornerPositions)
{
    // Corners are numbered clockwise from the upper left, starting at 0, while the location
    // settings in DisplayParams start at 1. The right edge gives x = 640 - 384 = 256 and the
    // bottom edge y = 480 - 20 = 460.
    const cv::Size frame(640, 480), label(384, 20);
    EXPECT_EQ(LabelCornerPosition(0, frame, label), cv::Point(0, 0));
    EXPECT_EQ(LabelCornerPosition(1, frame, label), cv::Point(256, 0));
    EXPECT_EQ(LabelCornerPosition(2, frame, label), cv::Point(256, 460));
    EXPECT_EQ(LabelCornerPosition(3, frame, label), cv::Point(0, 460));
}

// --- composition ------------------------------------------------------------

class FrameOverlayComposition : public testing::Test {
protected:
    // Settings that label preparation should see must be made in params before this call. The
    // width must be even for the recording conversion. Calling it again replaces the buffers, but
    // overlay stays the same object and carries its state along.
    void setUpFrames(int width, int height, int cameraKind = 0, ProcessingMode mode = ProcessingMode::kCamera)
    {
        w = width;
        h = height;
        background = testBackground(w, h);
        display = toDisplayFrame(background);
        recording = toRecordingFrame(background);
        // The reference copies are taken before anything is drawn; tests must not draw into them.
        displayVideo = display;
        recordingVideo = recording;
        overlay.SetupLabels({w, h, cameraKind, mode}, params);
    }
    // The planes point into the vectors without owning them, so they are built anew for each draw
    // call instead of being kept across an assignment to display or recording.
    FramePlane displayPlane() { return {display.data(), w, h, 4}; }
    FramePlane recordingPlane() { return {recording.data(), w, h, 2}; }

    int w = 0, h = 0;
    cv::Mat background;
    std::vector<std::uint8_t> display, recording, displayVideo, recordingVideo;
    DisplayParams params;
    FrameOverlay overlay;
};

// The pictures for a person to look at: recording and display frame with the
// time code, the file name beside it and the Nth-frame tag, in each corner
// setting, at a small and a full frame width. The test also checks that the
// video outside the label rectangles is untouched.
TEST_F(FrameOverlayComposition, DumpsLabelledFramesInEveryCorner)
{
    for (auto [width, height] : {std::pair{320, 240}, std::pair{640, 480}}) {
        for (int corner1 = 1; corner1 <= 4; ++corner1) {
            SCOPED_TRACE(testing::Message() << width << " corner " << corner1);
            // params is shared by all passes of the loop, so each one starts again from the
            // defaults.
            params.ResetDefaults();
            params.SetShowTimecode(true);
            params.SetTimecodeFormat(2);
            params.SetShowFrameNumber(true);
            params.SetTimecodeLocation(corner1);
            params.SetShowFileName(true);
            params.SetFileNameLocation(corner1);
            params.SetFileNameColor(255, 255, 255);
            params.SetShowNthFrameTag(true);
            params.SetSyncPulseEveryNthFrame(3);
            // Corner 1 gives 2 % 4 + 1 = 3 and corner 4 gives 5 % 4 + 1 = 2. The tag therefore
            // never lands on the time code.
            params.SetNthFrameTagLocation((corner1 + 1) % 4 + 1);  // the opposite corner
            setUpFrames(width, height);

            OverlayFrameInfo info = liveInfo(ProcessingMode::kCamera, 3725.0426, 111718);
            // The tag appears only on a pulse frame with a non-zero interval, so both this flag
            // and the interval of 3 above are needed.
            info.pulseFrame = true;
            info.recorder.currentFileName = "mouse07_day3";
            overlay.DrawRecordingLabels(recordingPlane(), params, info);
            overlay.DrawDisplayLabels(displayPlane(), params, info);

            const std::string base = "labels_w" + std::to_string(width) + "_corner" + std::to_string(corner1);
            ASSERT_TRUE(cv::imwrite((outputDir() / (base + "_display.png")).string(), displayToBgr(display, w, h)));
            ASSERT_TRUE(
                cv::imwrite((outputDir() / (base + "_recording.png")).string(), recordingToBgr(recording, w, h)));

            // Everything that changed lies inside the three label rectangles.
            const FrameLabel& tc = overlay.Labels().Label(LabelKind::kTimecode);
            const FrameLabel& fn = overlay.Labels().Label(LabelKind::kFileName);
            const FrameLabel& tag = overlay.Labels().Label(LabelKind::kNthFrameTag);
            // From here on corners count from 0, as LabelCornerPosition expects.
            const int c = corner1 - 1;
            const cv::Rect tcRect(LabelCornerPosition(c, {w, h}, {tc.Width(), tc.Height()}),
                                  cv::Size(tc.Width(), tc.Height()));
            cv::Point fnAt = LabelCornerPosition(c, {w, h}, {fn.Width(), fn.Height()});
            // The file name moves inwards by the width of the time code: left at the right-hand
            // corners, right at the others. At width 640, upper right, it starts at 400 - 384 =
            // 16. At width 320 both labels are 240 wide, so it runs past the frame edge, and the
            // check below cuts its rectangle to the frame.
            fnAt.x += (c == 1 || c == 2) ? -tc.Width() : tc.Width();
            const cv::Rect fnRect(fnAt, cv::Size(fn.Width(), fn.Height()));
            const cv::Rect tagRect(LabelCornerPosition((c + 2) % 4, {w, h}, {tag.Width(), tag.Height()}),
                                   cv::Size(tag.Width(), tag.Height()));
            const cv::Rect frameRect(0, 0, w, h);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const cv::Point p(x, y);
                    // All the label edges fall on even columns at both widths, so no UYVY pair
                    // lies across an edge and the recording frame can be checked pixel by pixel as
                    // well.
                    if (tcRect.contains(p) || (fnRect & frameRect).contains(p) || tagRect.contains(p)) continue;
                    const std::size_t i = static_cast<std::size_t>(y) * w + x;
                    for (int k = 0; k < 4; ++k) ASSERT_EQ(display[i * 4 + k], displayVideo[i * 4 + k]) << p;
                    for (int k = 0; k < 2; ++k) ASSERT_EQ(recording[i * 2 + k], recordingVideo[i * 2 + k]) << p;
                }
            }
            // Each label drew something inside its rectangle.
            for (const cv::Rect& r : {tcRect, tagRect}) {
                const cv::Rect changed = changedRegion(display, displayVideo, w, 4) & r;
                EXPECT_GT(changed.area(), 0) << r;
            }
        }
    }
}

// A zero label byte means "keep the video", so the zero green and blue parts of pure red have to
// be stored as 1. Otherwise the background's blue and green would show through the text.
TEST_F(FrameOverlayComposition, PureRedLabelReplacesAllColourBytes)
{
    params.SetShowTimecode(true);
    params.SetTimecodeColor(255, 0, 0);
    setUpFrames(640, 480);
    overlay.DrawDisplayLabels(displayPlane(), params, liveInfo(ProcessingMode::kBasic, 12.5, 1));
    int textPixels = 0;
    for (std::size_t i = 0; i < display.size() / 4; ++i) {
        const std::uint8_t* p = display.data() + i * 4;
        const std::uint8_t* v = displayVideo.data() + i * 4;
        // Text pixels are found by their difference from the video, which cannot miss one here
        // because the background never holds the bytes 1, 1, 255.
        if (p[0] == v[0] && p[1] == v[1] && p[2] == v[2]) continue;
        ++textPixels;
        ASSERT_EQ(p[0], 1);
        ASSERT_EQ(p[1], 1);
        ASSERT_EQ(p[2], 255);
        ASSERT_EQ(p[3], v[3]);  // the fourth byte is not part of the label
    }
    // Without this the loop would also pass if nothing had been drawn.
    EXPECT_GT(textPixels, 50);
}

TEST_F(FrameOverlayComposition, FileNameEndsWhereTheTimecodeBegins)
{
    params.SetShowTimecode(true);
    params.SetTimecodeLocation(2);
    // The time code is switched on but not drawn: the setting alone must shift the file name, and
    // the changed region then holds nothing but the file name.
    params.SetShowFileName(true);
    params.SetFileNameLocation(2);
    setUpFrames(640, 480);
    OverlayFrameInfo info = liveInfo(ProcessingMode::kBasic, 1.0, 1);
    overlay.DrawFileNameLabel(displayPlane(), true, params, info);
    const cv::Rect fileName = changedRegion(display, displayVideo, w, 4);
    ASSERT_GT(fileName.area(), 0);
    // Right-aligned text ends 2 pixels before the label's right edge, which is
    // where the time-code label (384 wide, upper right) begins.
    const int timecodeLeft = 640 - 384;
    // The text should end near column 254, and the two checks allow 252 to 256.
    EXPECT_LE(fileName.x + fileName.width, timecodeLeft);
    EXPECT_GE(fileName.x + fileName.width, timecodeLeft - 4);
    EXPECT_LT(fileName.y + fileName.height, 20);
}

// The show setting, the interval and the pulse flag are all in place, so the mode is the one thing
// that keeps the tag away. Both frames are compared because each has its own draw call.
TEST_F(FrameOverlayComposition, TagDrawsNothingInModeZero)
{
    params.SetShowNthFrameTag(true);
    params.SetSyncPulseEveryNthFrame(2);
    setUpFrames(640, 480, 0, ProcessingMode::kBasic);
    OverlayFrameInfo info = liveInfo(ProcessingMode::kBasic, 1.0, 1);
    info.pulseFrame = true;
    overlay.DrawRecordingLabels(recordingPlane(), params, info);
    overlay.DrawDisplayLabels(displayPlane(), params, info);
    EXPECT_EQ(display, displayVideo);
    EXPECT_EQ(recording, recordingVideo);
}

TEST_F(FrameOverlayComposition, TagNeedsPulseFrameAndInterval)
{
    params.SetShowNthFrameTag(true);
    setUpFrames(640, 480, 0, ProcessingMode::kCamera);
    OverlayFrameInfo info = liveInfo(ProcessingMode::kCamera, 1.0, 1);
    info.pulseFrame = true;
    // The interval has not been set yet. The first two draws must leave the frame as it was, so
    // the buffer needs no reset before the third, where all conditions hold.
    overlay.DrawDisplayLabels(displayPlane(), params, info);  // N = 0
    EXPECT_EQ(display, displayVideo);
    params.SetSyncPulseEveryNthFrame(5);
    info.pulseFrame = false;
    overlay.DrawDisplayLabels(displayPlane(), params, info);
    EXPECT_EQ(display, displayVideo);
    info.pulseFrame = true;
    overlay.DrawDisplayLabels(displayPlane(), params, info);
    EXPECT_NE(display, displayVideo);
}

// Walks through the recorder states in order, each step relying on the name remembered by the one
// before. The checks read that name and not pixels, so text drawn over earlier text does no harm.
TEST_F(FrameOverlayComposition, FileNameStaysWhileTheRecorderWrites)
{
    params.SetShowFileName(true);
    setUpFrames(640, 480);
    OverlayFrameInfo info = liveInfo(ProcessingMode::kBasic, 1.0, 1);
    info.recorder.currentFileName = "first";
    overlay.DrawFileNameLabel(displayPlane(), true, params, info);
    EXPECT_EQ(overlay.LastDrawnFileName(), "first");

    // A recording that has written frames keeps the label on its own name, even though the
    // recorder already reports the next one.
    info.recorder.writing = true;
    info.recorder.hasWrittenFrame = true;
    info.recorder.currentFileName = "second";
    overlay.DrawFileNameLabel(displayPlane(), true, params, info);
    EXPECT_EQ(overlay.LastDrawnFileName(), "first");

    // Paused after frames were written: still the recording's name.
    info.recorder.writing = false;
    info.recorder.paused = true;
    overlay.DrawFileNameLabel(displayPlane(), true, params, info);
    EXPECT_EQ(overlay.LastDrawnFileName(), "first");

    // Paused before the first frame: the new name is taken.
    info.recorder.hasWrittenFrame = false;
    overlay.DrawFileNameLabel(displayPlane(), true, params, info);
    EXPECT_EQ(overlay.LastDrawnFileName(), "second");

    // Neither writing nor paused: the current name is taken at once.
    info.recorder.paused = false;
    info.recorder.currentFileName = "third";
    overlay.DrawFileNameLabel(displayPlane(), true, params, info);
    EXPECT_EQ(overlay.LastDrawnFileName(), "third");
}

TEST_F(FrameOverlayComposition, LiveTimecodeOfAnotherModeHasNoFrameNumber)
{
    params.SetShowTimecode(true);
    params.SetShowFrameNumber(true);
    setUpFrames(640, 480, 0, ProcessingMode::kNotConfigured);
    // Rendering the text with and without the flag gives the same pixels.
    overlay.DrawDisplayLabels(displayPlane(), params, liveInfo(ProcessingMode::kNotConfigured, 5.0, 77));
    const std::vector<std::uint8_t> withFlag = display;
    // Zero label bytes keep what lies below, so without this reset any extra frame number from the
    // first draw would survive the second one and the comparison would pass regardless.
    display = displayVideo;
    params.SetShowFrameNumber(false);
    overlay.DrawDisplayLabels(displayPlane(), params, liveInfo(ProcessingMode::kNotConfigured, 5.0, 77));
    EXPECT_EQ(display, withFlag);
}

TEST_F(FrameOverlayComposition, CountdownIsCentredInTheDisplayFrame)
{
    params.SetCountdownActive(true);
    params.SetCountdownSeconds(65);
    setUpFrames(640, 480, 0, ProcessingMode::kCamera);
    overlay.DrawCountdownIfActive(displayPlane(), params, liveInfo(ProcessingMode::kCamera, 0, 0));
    const cv::Rect changed = changedRegion(display, displayVideo, w, 4);
    ASSERT_GT(changed.area(), 0);
    const int cx = changed.x + changed.width / 2;
    const int cy = changed.y + changed.height / 2;
    // The label is as wide as the frame and 320 high, so centring puts its top at (480 - 320) / 2
    // = 80 and its middle at row 240.
    EXPECT_NEAR(cx, 320, 8);
    // The display text's baseline sits at the label's middle, so the text is
    // centred horizontally and lies just above the frame's middle.
    EXPECT_NEAR(cy, 240, 30);
    EXPECT_LE(changed.y + changed.height, 250);
    EXPECT_EQ(recording, recordingVideo);
    ASSERT_TRUE(cv::imwrite((outputDir() / "countdown_w640_display.png").string(), displayToBgr(display, w, h)));

    // Not in mode 0, and not when inactive.
    display = displayVideo;
    overlay.DrawCountdownIfActive(displayPlane(), params, liveInfo(ProcessingMode::kBasic, 0, 0));
    params.SetCountdownActive(false);
    overlay.DrawCountdownIfActive(displayPlane(), params, liveInfo(ProcessingMode::kCamera, 0, 0));
    EXPECT_EQ(display, displayVideo);
}

// Labels larger than a tiny frame are clipped rather than written past it.
TEST_F(FrameOverlayComposition, LabelsOnATinyFrameStayInside)
{
    params.SetShowTimecode(true);
    params.SetShowFileName(true);
    params.SetTimecodeLocation(2);
    params.SetFileNameLocation(2);
    params.SetCountdownActive(true);
    // At this width the small labels are used, yet the time code (240 x 16) and the countdown (320
    // x 160) exceed the frame in both directions. At the upper right the time code starts at 160 -
    // 240 = -80, so both its left part and its lowest rows have to be cut.
    setUpFrames(160, 12, 0, ProcessingMode::kCamera);
    OverlayFrameInfo info = liveInfo(ProcessingMode::kCamera, 59.9, 3);
    overlay.DrawLabelsIntoBoth(displayPlane(), recordingPlane(), params, info);
    overlay.DrawCountdownIfActive(displayPlane(), params, info);
    EXPECT_NE(display, displayVideo);
}

TEST_F(FrameOverlayComposition, WrongFrameKindIsLeftAlone)
{
    params.SetShowTimecode(true);
    setUpFrames(640, 480);
    // A 2-byte frame passed as the display target, and the reverse.
    overlay.DrawTimecodeLabel(recordingPlane(), true, params, liveInfo(ProcessingMode::kBasic, 1, 1));
    overlay.DrawTimecodeLabel(displayPlane(), false, params, liveInfo(ProcessingMode::kBasic, 1, 1));
    EXPECT_EQ(display, displayVideo);
    EXPECT_EQ(recording, recordingVideo);
}

TEST_F(FrameOverlayComposition, NoTrackingPathLabelsBothFrames)
{
    params.SetShowTimecode(true);
    params.SetTimecodeFormat(2);
    setUpFrames(640, 480);
    overlay.DrawLabelsIntoBoth(displayPlane(), recordingPlane(), params,
                               liveInfo(ProcessingMode::kBasic, 3725.0426, 5));
    const cv::Rect d = changedRegion(display, displayVideo, w, 4);
    const cv::Rect r = changedRegion(recording, recordingVideo, w, 2);
    EXPECT_GT(d.area(), 0);
    EXPECT_GT(r.area(), 0);
    // Same text at the same place in both frames (UYVY pairs may widen it by one).
    EXPECT_NEAR(d.x, r.x, 1);
    EXPECT_EQ(d.y, r.y);
    EXPECT_NEAR(d.width, r.width, 2);
}

}  // namespace
}  // namespace brennot
