// The main frame's side of the recording system's link: the final file
// name and the time zero the recording system sends, and the link's notes.
// The blocks go on to the recording controller as they came.

#include "app/frame/FrameCore.h"
#include "app/frame/AppContext.h"
#include "app/frame/FrameRecordingControl.h"
#include "app/frame/FrameRemoteControl.h"
#include "engine/channel/ChannelEngine.h"
#include "recording/remote/RecordingLink.h"

namespace brennot::frame {

void FrameRecordingControl::OnRecordingLink()
{
    for (const recording::LinkNote& n : app_.recordingLink.TakeNotes())
        core_.LogBoth(n.code.c_str(), "%s", n.text.c_str());
    for (const recording::ServerBlock& b : app_.recordingLink.TakeBlocks()) OnServerBlock(b);
}

void FrameRecordingControl::OnServerBlock(const recording::ServerBlock& block)
{
    using Kind = recording::ServerBlock::Kind;
    const bool notice = block.kind == Kind::kFileNameNotice || block.kind == Kind::kTimeZeroNotice;
    if (block.kind == Kind::kFileName || block.kind == Kind::kFileNameNotice) {
        // The name becomes the files' names in the data folder: a plain file
        // name only, never a path. A refused name changes nothing.
        std::string reason;
        if (!recording::link::IsPlainFileName(block.name, &reason)) {
            core_.LogBoth(recording::linklog::kNameRefused, "File name \"%s\" received from %s Server refused: %s",
                          recording::link::NameForLog(block.name).c_str(), notice ? "Pelmar" : "Vantor",
                          reason.c_str());
            return;
        }
        // The sources that take it as their final names wait to be renamed
        // (`SetRenamePending`, through the naming).
        remoteLink_.serverFileName = block.name;
        if (notice)
            Controller().OnServerFileNameNotice();
        else
            OnServerBlock('<', block.bytes);
        return;
    }
    if (notice) {
        // The notice says the time zero of the last block is in effect.
        Controller().OnServerTimeZeroNotice();
        return;
    }
    remoteLink_.timeZero = block.timeZero;
    // The first camera in use keeps the time zero; the event words count
    // their time stamps from it.
    const int first = app_.channels.FirstCameraSourceIndex();
    if (first >= 0) {
        app_.engine.WithEngine(first, [&](ChannelEngine* e) {
            if (e) e->Recording().SetTimeZero(block.timeZero);
        });
    }
    app_.eventWords.SetBaseTimestamp(block.timeZero);
    OnServerBlock('=', block.bytes);
}

void FrameRecordingControl::SetRenamePending(int source, bool pending)
{
    if (source < 0 || source >= FrameCore::kSourceCount) return;
    remoteLink_.renamePending[static_cast<std::size_t>(source)] = pending;
    if (FrameRemoteControl* remote = core_.RemoteControl()) remote->Control().SetRenamePending(source, pending);
}

}  // namespace brennot::frame
