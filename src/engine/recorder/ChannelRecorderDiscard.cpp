// Throwing a recording away: close what it opened, then delete exactly those
// files and nothing else.

#include <algorithm>
#include <mutex>

#include "engine/recorder/ChannelRecorder.h"
#include "platform/FileOps.h"

namespace brennot {

namespace {

/// True when `file` names an entry directly inside `folder`.
bool isInsideFolder(const std::filesystem::path& file, const std::filesystem::path& folder)
{
    if (file.empty() || folder.empty()) return false;
    return file.lexically_normal().parent_path() == (folder / "x").lexically_normal().parent_path();
}

}  // namespace

std::vector<std::filesystem::path> ChannelRecorder::Discard()
{
    std::vector<std::filesystem::path> made;
    std::filesystem::path madeFolder;
    bool closeOnWriter = false;
    {
        std::lock_guard<platform::RecursiveLock> l(lock_);
        if (!prepared_ && !writing_ && !videoOpen_.load()) return {};
        const bool wasWriting = writing_;
        recordThisFrame_ = false;
        writing_ = false;
        requested_ = false;
        paused_ = false;
        prepared_ = false;
        rearmWanted_ = false;
        previousFrameRecorded_ = false;
        stopArmed_ = triggerWait_ = triggerFired_ = false;
        // The folder the files were made in; the present folder setting may
        // already name the next recording's.
        madeFolder = writerFolder_.empty() ? folder_ : writerFolder_;
        for (TrackFile* f : {&files_->text, &files_->coords}) {
            if (!f->IsOpen()) continue;
            made.push_back(f->Path());
            f->Close();
        }
        for (BinaryRecordFile* f :
             {static_cast<BinaryRecordFile*>(&files_->data), static_cast<BinaryRecordFile*>(&files_->inputEvents)}) {
            if (!f->IsOpen()) continue;
            made.push_back(f->Path());
            f->Close();  // the count at byte 4 is the records written
        }
        if (videoOpen_.load()) {
            made.push_back(openedVideo_);
            if (wasWriting && writerThread_.Running()) {
                // Frames still queued belong to the writer thread: it closes
                // the video after them.
                closing_ = true;
                closeOnWriter = true;
            } else {
                sink_->Close();
                videoOpen_ = false;
            }
        }
    }
    if (closeOnWriter) {
        {
            std::lock_guard<std::mutex> p(pipeMutex_);
            pipe_.push_back({kCloseVideo, 0});
        }
        pipeCv_.notify_one();
        if (!WaitForVideoClosed()) {
            // The video is still being closed: deleting it now would race
            // the writer; leave it in place rather than lose track of it.
            std::erase(made, openedVideo_);
        }
    }
    std::vector<std::filesystem::path> deleted;
    for (const auto& p : made) {
        if (!isInsideFolder(p, madeFolder)) continue;
        std::error_code ec;
        platform::markWritable(p);
        if (std::filesystem::remove(p, ec)) deleted.push_back(p);
    }
    std::lock_guard<platform::RecursiveLock> l(lock_);
    openedVideo_.clear();
    return deleted;
}

}  // namespace brennot
