#pragma once
// Frame geometry of a channel: the stored width and height and every size
// derived from them. The engine keeps one for the full frame and one for the
// half-size copy; the trackers read them through pointers.

namespace brennot {

struct HZN_Frame {
    int width = 0;
    int height = 0;
    int colourBytesPerPixel = 3;
    int workingBytesPerPixel = 4;
    int recorderBytesPerPixel = 2;

    int pixelCount = 0;          ///< w x h
    int colourPlaneBytes = 0;    ///< 3 w h
    int workingFrameBytes = 0;   ///< 4 w h
    int recorderFrameBytes = 0;  ///< 2 w h
    int colourStep = 0;          ///< 3 w
    int workingStep = 0;         ///< 4 w
    int recorderStep = 0;        ///< 2 w
    int recorderBytesDiv16 = 0;  ///< 2 w h / 16
    int pixelsDiv4 = 0;
    int pixelsDiv16 = 0;
    int pixelsDiv64 = 0;
    int pixelsDiv256 = 0;
    int largeObjectLimit = 0;  ///< pixel count, or pixels / 64 after a live camera's first frame
    int widthDiv2 = 0;
    int widthDiv4 = 0;
    int widthDiv8 = 0;

    HZN_Frame() = default;
    HZN_Frame(int w, int h) : width(w), height(h) { ComputeFrameSizes(); }

    /// Recomputes every derived size from width and height (negative sizes
    /// count as 0). The large-object limit becomes the pixel count.
    void ComputeFrameSizes();
};

}  // namespace brennot
