/*
 * Derives the byte counts, row steps and reduced pixel counts of a frame from its width and
 * height.
 */
#include "engine/tracking/HZN_Frame.h"

namespace brennot {

void HZN_Frame::ComputeFrameSizes()
{
    // Clamped first, since the sizes below build on these two.
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    colourBytesPerPixel = 3;
    workingBytesPerPixel = 4;
    recorderBytesPerPixel = 2;
    pixelCount = width * height;
    colourPlaneBytes = 3 * pixelCount;
    workingFrameBytes = 4 * pixelCount;
    recorderFrameBytes = 2 * pixelCount;
    colourStep = 3 * width;
    workingStep = 4 * width;
    recorderStep = 2 * width;
    recorderBytesDiv16 = recorderFrameBytes / 16;
    pixelsDiv4 = pixelCount / 4;
    pixelsDiv16 = pixelCount / 16;
    pixelsDiv64 = pixelCount / 64;
    pixelsDiv256 = pixelCount / 256;
    // Replaces a smaller limit set earlier, so a caller that needs one sets it again afterwards.
    largeObjectLimit = pixelCount;
    widthDiv2 = width / 2;
    widthDiv4 = width / 4;
    widthDiv8 = width / 8;
}

}  // namespace brennot
