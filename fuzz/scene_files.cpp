// A session's scene file as the scene reader and the copiers take it, and
// the same bytes as an excluded-sessions list; a readable scene is also built
// into an arena.
#include <cstddef>
#include <cstdint>

#include "experiments/SceneFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    brennot::SceneData scene;
    if (brennot::DecodeScene({data, size}, scene)) {
        (void)brennot::EncodeScene(scene);
        // The arena a replay builds from the scene, and the scene laid onto it.
        if (scene.zones.size() <= 64 && scene.arenaShapes.size() <= 64) {
            auto arena = brennot::BuildArenaFromScene(scene, 0);
            brennot::ApplySceneToArena(scene, arena.get(), 640, 480);
        }
    }
    brennot::platform::ByteReader r(data, size);
    brennot::platform::ByteWriter w;
    if (brennot::CopySceneHead(r, w)) brennot::CopySceneZoneList(r, w);
    std::vector<std::int32_t> ids;
    brennot::DecodeExcludedSessions({data, size}, ids);
    return 0;
}
