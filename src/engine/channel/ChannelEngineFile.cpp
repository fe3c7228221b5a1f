// Video files of the channel engine: open, close, read and playback state.

#include <algorithm>

#include "engine/channel/ChannelEngine.h"
#include "engine/frames/FileFrameReader.h"

namespace brennot {

// Keeps the channel's video file as one unit: the reader and the playback fields that describe it
// are set and cleared together under the engine's lock. Opening by path closes the old file, lets
// the context's factory build a reader and hands it to the overload that checks and adopts it.
// Reading decodes into the working buffer and converts the picture at once. A last or decoded
// frame of -1 stands for none, so the next frame counts as new.
bool ChannelEngine::OpenVideoFile()
{
    std::lock_guard<ChannelEngine> guard(*this);
    // The source plays the file its path names, or none.
    CloseVideoFile();
    const FileFrameReaderFactory& factory = context_.FileReaderFactory();
    // The old file is already closed here, so an empty path is also the way to leave the channel
    // without a file.
    if (videoFilePath_.empty() || !factory) return false;
    std::string error;
    std::unique_ptr<FileFrameReader> reader = factory(videoFilePath_, channelIndex_, &error);
    if (!reader) return false;
    return OpenVideoFile(std::move(reader));
}

bool ChannelEngine::OpenVideoFile(std::unique_ptr<FileFrameReader> reader)
{
    std::lock_guard<ChannelEngine> guard(*this);
    CloseVideoFile();
    // A refused reader is destroyed on return and the channel stays closed; a frame count of 0 is
    // accepted.
    if (!reader || reader->Width() < 2 || reader->Height() < 2 || reader->FrameCount() < 0) return false;
    reader_ = std::move(reader);
    fileFrameCount_ = reader_->FrameCount();
    // A broken header may state a rate of 0; playback needs at least 1.
    fileFrameRate_ = std::max(1.0, reader_->FrameRate());
    // Seconds per frame: a rate of 25 gives 0.04, and a stated 0, raised to 1, gives 1.
    fileFramePeriod_ = 1.0 / fileFrameRate_;
    filePosition_ = 0;
    lastFileFrame_ = -1;
    decodedFileFrame_ = -1;
    endOfPlayback_ = false;
    fileOpen_ = true;
    SetupFrameBuffers(true);
    // TODO(display): tell the display window that the channel opened a file.
    return true;
}

void ChannelEngine::CloseVideoFile()
{
    std::lock_guard<ChannelEngine> guard(*this);
    fileOpen_ = false;
    reader_.reset();
    fileFrameCount_ = 0;
    filePosition_ = 0;
    lastFileFrame_ = -1;
    decodedFileFrame_ = -1;
    fileRunning_ = false;
}

bool ChannelEngine::HasRecordedFileData() const { return reader_ && reader_->HasRecordedData(); }

bool ChannelEngine::ReadFileFrame(int frameIndex)
{
    if (!reader_ || decodeWorking_ == nullptr) return false;
    if (!reader_->ReadFrame(frameIndex, decodeWorking_, static_cast<std::size_t>(frame_.colourStep))) return false;
    // Noted only after a successful read, so a failed frame is not taken for decoded.
    decodedFileFrame_ = frameIndex;
    ConvertFileFrame();
    return true;
}

void ChannelEngine::SetFileBrightness(float value)
{
    std::lock_guard<ChannelEngine> guard(*this);
    fileBrightness_ = value;
    // The frame path decides by the last frame whether to decode a recorded file again, and by the
    // decoded frame for a plain one. Forgetting both lets a held recorded picture show the new
    // value.
    if (fileOpen_ && HasRecordedFileData()) lastFileFrame_ = -1;
    decodedFileFrame_ = -1;
}

void ChannelEngine::SetFileContrast(float value)
{
    std::lock_guard<ChannelEngine> guard(*this);
    fileContrast_ = value;
    if (fileOpen_ && HasRecordedFileData()) lastFileFrame_ = -1;
    decodedFileFrame_ = -1;
}

void ChannelEngine::ResetFilePlayback()
{
    std::lock_guard<ChannelEngine> guard(*this);
    filePosition_ = 0;
    lastFileFrame_ = -1;
    fileRunning_ = false;
    SetFileBrightness(1.0f);
    SetFileContrast(1.0f);
    playState_ = kPlayStopped;
    endOfPlayback_ = false;
    if (fileOpen_ && reader_) {
        // The rate is cut to whole frames here, unlike on opening: 29.97 becomes 29, and 0.5
        // becomes 0 and is raised to 1.
        fileFrameRate_ = std::max(1.0, static_cast<double>(static_cast<int>(reader_->FrameRate())));
        fileFramePeriod_ = 1.0 / fileFrameRate_;
    }
}

void ChannelEngine::SetEndOfPlaybackMarks()
{
    endOfPlayback_ = true;
    redrawRequest_ = true;
    // TODO(overlay): set the overlay's end-of-playback flag.
}

}  // namespace brennot
