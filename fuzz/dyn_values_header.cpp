// The per-frame values header ("ZVDN") of a recording, and reading records
// through the layout it decodes to.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/video/DynValuesHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> block(data, size);
    brennot::DynValuesHeader d;
    d.DecodeDynHeader(block);
    const std::size_t decoded = d.FrameRecordSize();
    if (decoded > brennot::DynValuesHeader::kMaxRecordSize) std::abort();
    if (d.Errors().size() > brennot::DynValuesHeader::kMaxErrors + 1) std::abort();
    d.MakeBuffers4DynValues();
    // Playback reads each value where the decoded header put it.
    if (d.FrameRecordSize() != decoded) std::abort();
    d.LoadFrameValues(block);
    d.GetTimestamp();
    d.GetFrameNumber();
    for (int i = 0; i < d.PointCount() && i < 64; ++i) d.GetPoint(i);
    d.GetMotionMeasure();
    d.GetInputState();
    for (std::int32_t id = brennot::dynid::kFirstEvent; id <= brennot::dynid::kLastEvent; ++id) {
        for (int i = 0; i < d.EventCount(id) && i < 64; ++i) d.GetEventItem(id, i);
    }
    return 0;
}
