// The small per-overlay files read when an experiment is selected: the
// analysis parameters, a session's calibration and the excluded-sessions
// list, all from the same bytes.
#include <cstddef>
#include <cstdint>

#include "experiments/AnalysisFiles.h"
#include "experiments/SceneFiles.h"
#include "experiments/SessionCalibration.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    brennot::AnalysisElements elements;
    elements.AddZoneElement(0);
    elements.AddZoneElement(1);
    elements.AddSequenceElement(0);
    brennot::ApplyAnalysisParameters({data, size}, elements);
    brennot::SessionCalibration calibration;
    if (brennot::SessionCalibration::Decode({data, size}, calibration)) (void)calibration.UnitsPerPixel();
    std::vector<std::int32_t> ids;
    brennot::DecodeExcludedSessions({data, size}, ids);
    return 0;
}
