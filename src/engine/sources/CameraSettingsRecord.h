#pragma once
// The camera settings a settings file keeps for a source.

namespace brennot {

/// The camera settings a settings file supplies for a source.
struct CameraSettingsRecord {
    int frameRate = 30;
    int gain = 0;
    bool autoBrightness = false;
    int brightness = 0;
    int whiteBalanceRed = 0;
    int whiteBalanceBlue = 0;
    float shutterMs = 0.0f;
};

}  // namespace brennot
