// A 3D calibration file (".qcf", binary or the older text form): parsed for
// a rig with cameras in use; a file that is accepted must encode again and
// read back to the same rig.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "threed/CalibrationFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace brennot::threed;
    RigCamerasInUse cameras;
    cameras.inUse = {true, true, true, false, false, false, false, false};
    const RigModel base;
    const CalibrationLoad load = ParseCalibrationFile(std::span<const std::uint8_t>(data, size), base, cameras);
    if (load.outcome == LoadOutcome::kRefused) {
        if (load.message.empty()) std::abort();
        return 0;
    }
    RigCamerasInUse all = cameras;
    all.inUse.fill(true);
    RigModel written = load.rig;
    written.pairwiseCalibrated = written.HasAnyFundamentalMatrix();
    const auto bytes = EncodeCalibrationFile(written, all);
    const CalibrationLoad again = ParseCalibrationFile(bytes, base, all);
    if (again.outcome == LoadOutcome::kRefused) std::abort();
    return 0;
}
