#pragma once
// The processing mode of a source: which per-frame path its frames take.

namespace brennot {

/// Processing modes, by the numbers the engine has always used for them.
/// Live frames are ignored until the source sets a real mode; every source
/// is opened in kStandard.
enum class ProcessingMode : int {
    /// The simplest live path: no trigger-box polling, no recording start or
    /// stop conditions, no result-ready signal.
    kBasic = 0,
    kNotConfigured = 1,
    /// The full path, with the trigger box polled by the first camera source.
    kCamera = 6,
    /// The full path, with the trigger box polled by source 0 and per-source
    /// photometry naming.
    kStandard = 7,
};

/// Modes 6 and 7: the full path, with the trigger-box inputs, the recording
/// start and stop conditions, the motion measure, the countdown and the
/// result-ready signal.
constexpr bool IsFullPath(ProcessingMode mode)
{
    return mode == ProcessingMode::kCamera || mode == ProcessingMode::kStandard;
}

}  // namespace brennot
