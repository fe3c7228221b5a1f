#pragma once
// A file source set up the way the program opens a video file on a source
// slot, for tests that play a file through the source layer. Header-only.

#include <filesystem>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"

namespace brennot::test {

/// Creates source `index` at the given frame size as a file source in
/// `role`, names `file` as its video and opens it. The slot, or nullptr when
/// it cannot be created or the file does not open.
inline SourceChannel* OpenFileOnSource(SourceChannels& channels, const std::filesystem::path& file, int index = 0,
                                       int width = 640, int height = 480, int role = kRoleBehavior)
{
    SourceChannel* slot = channels.CreateSource(index, width, height);
    if (slot == nullptr) return nullptr;
    slot->SetSourceKind(kInputFile);
    slot->SetSourceRole(role);
    slot->Engine()->Files().SetVideoFileName(file.string());
    return slot->OpenFileSource() ? slot : nullptr;
}

}  // namespace brennot::test
