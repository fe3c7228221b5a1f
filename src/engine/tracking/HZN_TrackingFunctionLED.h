#pragma once
// LED tracker: finds the animal's coloured LEDs (at most three) in every
// frame. Bright blobs are searched in each selected LED's window (one shared
// window when all selected LEDs search the same rectangle), measured (centre,
// size, mean colour) and given to the LEDs by the colour angle between the
// blob's mean colour and each LED's target colour. Each LED then carries its
// position, velocity and window from frame to frame, is predicted, widened
// and finally reset while it is lost, moves the dynamic zones that follow it,
// and the found LEDs make the averaged centre of gravity.
//
// The colour frame is read as blue, green, red, x bytes (the engine's working
// frame), so a red LED measures as red whatever the source's byte order was.
//
// Threading: one per channel engine, called under the engine lock from the
// frame thread or from a user-interface thread; the image steps fork the
// parallel image operations' workers inside.

#include <array>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "engine/tracking/ArenaView.h"
#include "engine/tracking/CMrkConnect.h"
#include "engine/tracking/ContourSearch.h"
#include "engine/tracking/HZN_Frame.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/TrackOverlay.h"

namespace brennot {

/// One bright blob found in a frame.
struct LedCandidate {
    std::vector<cv::Point> contour;  ///< in the coordinates of its search window
    int contourSet = -1;
    int contourIndex = -1;
    std::array<float, 3> meanColor{};  ///< red, green, blue
    float colorLength = 0.0f;
    std::array<float, 3> unitColor{};      ///< red, green, blue
    float centreX = 0.0f, centreY = 0.0f;  ///< full-resolution frame pixels
    int size = 0;                          ///< larger side of the bounding rectangle, at its resolution
    double area = 0.0;                     ///< at its resolution
    int originX = 0, originY = 0;
    bool half = false;
    bool ellipseValid = false;
    double ellipseMajor = 0.0, ellipseMinor = 0.0, ellipseAngle = 0.0;
};

class HZN_TrackingFunctionLED {
public:
    static constexpr int kMaxCandidates = 9;
    /// The angle of a colour without direction (black): larger than any real
    /// angle, so such an LED or blob never wins while a real colour can.
    static constexpr float kNoDirectionAngle = 1000.0f;
    static constexpr double kTotalCeiling = 1000.0;

    HZN_TrackingFunctionLED();
    virtual ~HZN_TrackingFunctionLED() = default;

    /// Stores both pointers, selected count 0, and empties the overlay's
    /// contour sets.
    void SetOverlay(TrackOverlay* overlay, const CMrkConnect* connections);
    void SetFrames(const HZN_Frame* frame, const HZN_Frame* halfFrame);
    int CountSelectedLeds(const HZN_OneRat& animal);
    /// Recounts and orders the LED indices of the selected LEDs.
    void UpdateSelection(const HZN_OneRat& animal);
    void ResetToDefaults(const HZN_OneRat& animal);
    /// Length and unit vector of every LED's target colour.
    void UpdateColorVectors(HZN_OneRat& animal);
    bool NeedsHalfResolution(const HZN_OneRat& animal) const;

    /// Finds and follows the LEDs in the current frame. `arena` may be null.
    void TrackFrame(HZN_OneRat& animal, ArenaView* arena = nullptr);
    /// Follows positions already known for the frame (a recorded session).
    void ReplayFrame(HZN_OneRat& animal, ArenaView* arena = nullptr);
    bool IsAnyLedTooLarge(const HZN_OneRat& animal) const;
    bool AreAllLedsWithinSize(const HZN_OneRat& animal) const;

    // Assignment and motion (each step of TrackFrame, callable on its own).
    /// General assignment: one LED, three LEDs, or two LEDs in separate windows.
    void AssignCandidates(HZN_OneRat& animal) { Assign(animal, 3); }
    /// Two LEDs sharing one window: the two largest blobs.
    void AssignCandidatesTwo(HZN_OneRat& animal) { Assign(animal, 2); }
    void AssignCandidateToLed(HZN_OneRat& animal, int led, int candidate);
    void UpdateLeds(HZN_OneRat& animal, ArenaView* arena);
    void UpdateLed(HZN_OneRat& animal, int led, ArenaView* arena);
    void WidenLostLedWindow(HZN_OneRat& animal, int led, int side, const ArenaView* arena);
    void CopyLedPosition(HZN_OneRat& animal, int led, int from);
    void MoveLedZones(HZN_OneRat& animal, int led, ArenaView* arena);
    void UpdateAveragedCentre(HZN_OneRat& animal, const ArenaView* arena);
    /// Colour angle in degrees between a blob's unit colour and an LED's
    /// target; kNoDirectionAngle when either has no direction.
    static float ColorAngle(const LedCandidate& c, const HZN_LED& led);

    std::vector<LedCandidate>& Candidates() { return candidates_; }
    const std::vector<LedCandidate>& Candidates() const { return candidates_; }

    float greyWeights[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    bool pureColors = true;    ///< kept for the settings; not read per frame
    bool singleAnimal = true;  ///< the LEDs belong to one animal and move together
    std::uint8_t filterDetails = 0;
    std::array<int, 3> ledIndices{-1, -1, -1};
    float duplicateTolerance = 5.0f;
    std::array<double, 6> assignmentTotals{};
    int channel = 0;
    int selectedCount = 0;

private:
    bool Drawing() const;
    bool DrawsContours() const;
    HZN_TrackImages* Images(bool half) const;
    void ChooseResolution(HZN_LED& led) const;
    /// Clears, fills and filters the planes of one window; the window region.
    cv::Rect PrepareWindow(HZN_LED& led, HZN_TrackImages& images);
    void Detect(HZN_OneRat& animal, int led, int contourSet, const cv::Rect& window, int keep);
    void Measure(HZN_LED& led, HZN_TrackImages& images, int contourSet, int index, const cv::Rect& window);
    void Assign(HZN_OneRat& animal, int taken);
    void HalfContoursToFrame();
    void DrawLedContours(HZN_OneRat& animal);
    void DrawLedConnections(const HZN_OneRat& animal);

    const HZN_Frame* frame_ = nullptr;
    const HZN_Frame* halfFrame_ = nullptr;
    TrackOverlay* overlay_ = nullptr;
    const CMrkConnect* connections_ = nullptr;
    std::vector<LedCandidate> candidates_;
    std::vector<std::vector<cv::Point>> contours_;
    ContourSearch contourSearch_;
    HZN_LED scratchLed_;  ///< carries a blob's ellipse fit
    int frameTrailLength_ = 0;
    std::array<bool, TrackOverlay::kContourSets> setsUsed_{};
    /// Window origin of a set found at half resolution ((-1, -1) otherwise).
    std::array<cv::Point, TrackOverlay::kContourSets> halfOrigin_{};
};

}  // namespace brennot
