#pragma once

// The text-label settings of one source: which labels are burnt into its
// frames, in which corner, in which colour and format.
//
// Threading: a DisplayParams belongs to one channel engine and is read and
// written only with that engine's lock held (the accessors of the engine are
// called under it, and so are the frame paths that read the values).

#include <cstdint>

namespace brennot {

/// A colour as the engine stores it: blue, green, red, alpha bytes.
struct BgraColor {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t alpha = 0;

    friend bool operator==(const BgraColor&, const BgraColor&) = default;
};

/// Red, green and blue bytes as the accessors hand them out.
struct RgbBytes {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const RgbBytes&, const RgbBytes&) = default;
};

/// Colour rule of labels and tracks: every zero component becomes 1, so a
/// drawn pixel replaces all bytes of the video pixel; alpha 255.
BgraColor NoZeroComponentColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

/// Colour rule of centre-of-gravity, contour and fill colours: only all-black
/// is changed (to red 1), alpha 255.
BgraColor NotBlackColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

inline RgbBytes ToRgb(const BgraColor& c) { return {c.red, c.green, c.blue}; }

/// Frame corners as stored (0-based).
enum LabelCorner : int {
    kCornerUpperLeft = 0,
    kCornerUpperRight = 1,
    kCornerLowerRight = 2,
    kCornerLowerLeft = 3,
};

/// Time-code formats as stored (0-based).
enum TimecodeFormat : int {
    kTimecodeSeconds = 0,       // "SSSSS.SSSSSS"
    kTimecodeHoursMinutes = 1,  // "HH:MM:SS.SSS"
};

/// Settings of one text label. Corners and formats are stored 0-based.
struct LabelSettings {
    bool shown = false;
    int corner = kCornerUpperLeft;
    BgraColor color;
};

/// The label settings of one source, with the accessors' rules: corners and
/// the time-code format are exchanged 1-based (a getter returns the stored
/// value + 1, a setter stores its argument - 1); values out of range, as a
/// damaged settings file may hold, are clamped to the nearest valid one.
class DisplayParams {
public:
    DisplayParams() { ResetDefaults(); }

    /// Hidden labels, corner 0, format 0, the default colours (time code and
    /// file name green, Nth-frame tag red), no frame number, no sync pulses,
    /// no countdown.
    void ResetDefaults();
    /// The Nth-frame tag hidden in corner 0 in its default colour, no pulses.
    void ResetNthFrameTag();
    /// The default colours of all labels.
    void ResetLabelColors();

    // Time code.
    bool IsShowTimecode() const { return timecode_.shown; }
    void SetShowTimecode(bool shown) { timecode_.shown = shown; }
    int GetTimecodeLocation() const { return timecode_.corner + 1; }
    void SetTimecodeLocation(int corner1Based) { timecode_.corner = StoredCorner(corner1Based); }
    int GetTimecodeFormat() const { return timecodeFormat_ + 1; }
    void SetTimecodeFormat(int format1Based);
    RgbBytes GetTimecodeColor() const { return ToRgb(timecode_.color); }
    void SetTimecodeColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    {
        timecode_.color = NoZeroComponentColor(red, green, blue);
    }

    // Frame number appended to the time code (" FN=...").
    bool IsShowFrameNumber() const { return frameNumberShown_; }
    void SetShowFrameNumber(bool shown) { frameNumberShown_ = shown; }

    // File name.
    bool IsFileNameVisible() const { return fileName_.shown; }
    void SetShowFileName(bool shown) { fileName_.shown = shown; }
    int GetFileNameLocation() const { return fileName_.corner + 1; }
    void SetFileNameLocation(int corner1Based) { fileName_.corner = StoredCorner(corner1Based); }
    RgbBytes GetFileNameColor() const { return ToRgb(fileName_.color); }
    void SetFileNameColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    {
        fileName_.color = NoZeroComponentColor(red, green, blue);
    }

    // Nth-frame (sync pulse) tag.
    bool IsShowNthFrameTag() const { return nthFrameTag_.shown; }
    void SetShowNthFrameTag(bool shown) { nthFrameTag_.shown = shown; }
    int GetNthFrameTagLocation() const { return nthFrameTag_.corner + 1; }
    void SetNthFrameTagLocation(int corner1Based) { nthFrameTag_.corner = StoredCorner(corner1Based); }
    RgbBytes GetNthFrameTagColor() const { return ToRgb(nthFrameTag_.color); }
    void SetNthFrameTagColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    {
        nthFrameTag_.color = NoZeroComponentColor(red, green, blue);
    }
    /// N of "Pulse every Nth Frame"; 0 means no pulses. Negative values are
    /// stored as 0.
    int GetSyncPulseInterval() const { return pulseEveryNthFrame_; }
    void SetSyncPulseEveryNthFrame(int n) { pulseEveryNthFrame_ = n < 0 ? 0 : n; }

    // Start countdown, set once per second by the main frame's countdown timer.
    bool IsCountdownActive() const { return countdownActive_; }
    void SetCountdownActive(bool active) { countdownActive_ = active; }
    int GetCountdownSeconds() const { return countdownSeconds_; }
    void SetCountdownSeconds(int seconds) { countdownSeconds_ = seconds < 0 ? 0 : seconds; }
    RgbBytes GetCountdownColor() const { return ToRgb(countdownColor_); }
    void SetCountdownColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    {
        countdownColor_ = NoZeroComponentColor(red, green, blue);
    }

    // Stored (0-based) values, for the overlay composition.
    const LabelSettings& Timecode() const { return timecode_; }
    int TimecodeFormat() const { return timecodeFormat_; }
    const LabelSettings& FileName() const { return fileName_; }
    const LabelSettings& NthFrameTag() const { return nthFrameTag_; }
    BgraColor CountdownColor() const { return countdownColor_; }

    /// Stored corner for a 1-based corner argument, clamped to 0..3.
    static int StoredCorner(int corner1Based);

private:
    LabelSettings timecode_;
    int timecodeFormat_ = kTimecodeSeconds;
    bool frameNumberShown_ = false;
    LabelSettings fileName_;
    LabelSettings nthFrameTag_;
    int pulseEveryNthFrame_ = 0;
    bool countdownActive_ = false;
    int countdownSeconds_ = 0;
    BgraColor countdownColor_;
};

}  // namespace brennot
