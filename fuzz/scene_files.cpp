// A session's scene file as the scene reader and the copiers take it, and
// the same bytes as an excluded-sessions list.
#include <cstddef>
#include <cstdint>

#include "experiments/SceneFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brennot::SceneData scene;
    if (brennot::DecodeScene({data, size}, scene)) (void)brennot::EncodeScene(scene);
    brennot::platform::ByteReader r(data, size);
    brennot::platform::ByteWriter w;
    if (brennot::CopySceneHead(r, w)) brennot::CopySceneZoneList(r, w);
    std::vector<std::int32_t> ids;
    brennot::DecodeExcludedSessions({data, size}, ids);
    return 0;
}
