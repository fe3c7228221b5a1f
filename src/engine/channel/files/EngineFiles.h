#pragma once
// The video-file playback of a channel engine: the file it plays, opening
// and closing it, the play state and position, the brightness and contrast
// of its frames, the recording data the file carries (its data-record
// description, settings set and a binary data file), the decoder threads,
// the playback speed and the end-of-playback marks. Sources: EngineFiles.cpp,
// EngineFileData.cpp (the recording data), EngineReplay.cpp (replaying the
// recorded positions).

#include <atomic>
#include <cstdint>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/channel/EngineConcern.h"
#include "engine/frames/AlignedBuffer.h"
#include "engine/frames/FileFrameReader.h"
#include "platform/ScopedAccess.h"

namespace brennot {

class DataFileReader;
class DynValuesHeader;
class FileFrameReader;
class StructSet;
struct RecordedFrameValues;

/// The file-playback concern of a ChannelEngine (`engine.Files()`).
///
/// Threading: the operations and the frame path's steps take the engine lock
/// themselves; state is handed out as scoped accesses that hold it. Read without the lock, as
/// atomics: whether a file is open, its frame count, the position and the
/// play state (the playback clock and the windows poll them while a frame
/// thread holds the lock), and the shared playback speed. The position and
/// the play state are also set without the lock.
class EngineFiles : public EngineConcern {
public:
    EngineFiles(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock);
    ~EngineFiles();

    void SetVideoFileName(const std::string& path);
    std::string GetVideoFileName() const;
    /// Opens the file at the stored path through the program's reader
    /// factory; false when it cannot be opened.
    bool OpenVideoFile();
    /// Takes an already opened reader as the source's file.
    bool OpenVideoFile(std::unique_ptr<FileFrameReader> reader);
    void CloseVideoFile();
    /// Without the lock.
    bool IsFileOpen() const { return fileOpen_.load(); }
    bool HasRecordedFileData() const;
    /// File playback shows what the recording stored instead of tracking:
    /// the basic mode without retracking, the other modes while viewing
    /// sessions as recorded.
    bool IsReplayingAsRecorded() const;
    /// Without the lock.
    int GetFileFrameCount() const { return fileFrameCount_.load(); }
    double GetFileFrameRate() const;
    /// The next frame file playback processes (the frame count when ended).
    /// Read and set without the lock.
    int GetFilePosition() const { return filePosition_.load(); }
    void SetFilePosition(int frame) { filePosition_.store(frame < 0 ? 0 : frame); }
    /// The frame processed last (-1: the current frame is processed again).
    void SetLastFileFrame(int frame);
    /// A label setting changed: with a recorded file open, its frame is
    /// processed (and drawn) again.
    void RequestFrameReprocess();
    /// A FilePlayState; read and set without the lock.
    int GetFilePlayState() const { return playState_.load(); }
    void SetFilePlayState(int state) { playState_.store(state); }
    void SetFileRunning(bool running);
    bool IsFileRunning() const;
    float GetFileBrightness() const;
    float GetFileContrast() const;
    void SetFileBrightness(float value);
    void SetFileContrast(float value);
    /// Pass the decoded file frame (held in the working frame) through the
    /// brightness or the contrast row of the file setting; 1.0 leaves it as it
    /// is. A stopped file's frame takes the one that differs from 1.0, or both
    /// in one pass through the composed row (ApplyFileTones).
    void ApplyFileBrightness();
    void ApplyFileContrast();

    // The recording data of the open file (EngineFileData.cpp).
    /// Decodes the file's data-record description into the engine's own
    /// header with one record buffer of its size; false (and none) when the
    /// file has none or it cannot be decoded.
    bool LoadDynValuesHeader();
    /// Copies the file's settings block and reads it into a record set;
    /// false (and none) when the file has none. A damaged block keeps the
    /// records before the damage.
    bool LoadFileSettingsSet();
    /// Opens a binary tracking data file for reading, closing the one open
    /// before; false with a message when it is not a readable data file.
    bool OpenDataFile(const std::filesystem::path& path, std::string* error = nullptr);
    void CloseDataFile();
    /// True when the open file lacks its frame index (a recording whose
    /// writer never closed it; its frames were found by walking it).
    bool IsFileIndexMissing() const;

    /// Decoder threads of the file: -1 (the default) gives a single playing
    /// file and each of several one thread; 1 or more (0: FFmpeg's choice)
    /// fixes the number, and any but 1 also reads the file one frame ahead on
    /// its reader's own thread.
    void SetFileDecoderThreads(int threads);
    bool IsRetrackMode() const;
    void SetRetrackMode(bool on);
    /// The current file frame is tracked again at the next tick.
    void SetRefreshRequest();
    /// Back to the start: position 0, nothing processed, stopped, tones 1.0,
    /// speed x1, the file's own rate.
    void ResetFilePlayback();
    /// The same, keeping the position and the shared playback frame.
    void ResetFilePlaybackSettings();
    /// Playback speed shared by all file sources: 0-4 play at 1, 2, 4, 8 or
    /// 16 times the file's rate, 5 at 200 frames per second (the program's
    /// value is the file play speed setting, which holds it in the shared
    /// context too); ApplyPlaybackSpeed makes it this source's rate. Read
    /// without the lock.
    void SetPlaybackSpeed(int speed);
    int GetPlaybackSpeed() const;
    void ApplyPlaybackSpeed();
    /// Frames per second this source plays at (after ApplyPlaybackSpeed).
    double GetPlaybackRate() const;
    /// The experiment trial the open file belongs to (-1 none).
    int GetFileTrialIndex() const;
    void SetFileTrialIndex(int trial);
    /// Sets the end-of-playback marks (the last active source, when all
    /// files have ended).
    void SetEndOfPlaybackMarks();
    bool IsEndOfPlayback() const;
    /// Recording from a file: set at the file's last frame while the
    /// recording goes on past it, cleared at the next frame.
    bool IsEndOfFileRecording() const;

    // The open file's recorded data, each with the engine lock held while
    // the access lives (null inside when the file has none).
    platform::ScopedAccess<const DynValuesHeader> GetFileDynValuesHeader() const
    {
        return platform::ScopedAccess<const DynValuesHeader>(lock_, [this] { return fileDynHeader_.get(); });
    }
    /// The current frame's per-frame values as read from the file.
    platform::ScopedAccess<std::vector<std::uint8_t>> FileDynRecord()
    {
        return platform::ScopedAccess<std::vector<std::uint8_t>>(lock_, [this] { return &fileDynRecord_; });
    }
    platform::ScopedAccess<const StructSet> GetFileSettingsSet() const
    {
        return platform::ScopedAccess<const StructSet>(lock_, [this] { return fileSettingsSet_.get(); });
    }
    /// A copy of the settings block the file carries (empty: none).
    std::vector<std::uint8_t> GetFileSettingsBytes() const;
    platform::ScopedAccess<const DataFileReader> GetDataFile() const
    {
        return platform::ScopedAccess<const DataFileReader>(lock_, [this] { return dataFile_.get(); });
    }
    /// The open file's reader (null inside: none), as the accesses above.
    platform::ScopedAccess<FileFrameReader> Reader() const
    {
        return platform::ScopedAccess<FileFrameReader>(lock_, [this] { return reader_.get(); });
    }
    std::string Path() const;
    /// HasRecordedFileData and IsReplayingAsRecorded for the frame path.
    bool RecordedData() const;
    bool ReplayingAsRecorded() const;
    /// Copies the positions recorded with the current frame into the tracked
    /// objects: the body (and its motion measure when on), or each selected
    /// LED or marker in turn.
    void LoadRecordedPositions(const RecordedFrameValues& values);
    /// Decodes file frame `frameIndex` into the working frame (and the
    /// recorder's copy); false when it cannot be read. A recording of this
    /// program that does not decode is reported once per file. With
    /// `greyWillDo` a grey frame may be kept as the reader hands it on
    /// (CurrentGreyFrame), or a colour frame held by the reader
    /// (HoldsColourFrame), and the working frame left as it was.
    bool ReadFileFrame(int frameIndex, bool greyWillDo = false);
    /// The frame decoded last when it was kept grey (empty otherwise, and
    /// once the working frame holds it).
    GreyFrame CurrentGreyFrame() const;
    /// Whether the frame decoded last is held by the reader in colour, the
    /// working frame holding only the areas EnsureColourArea converted.
    bool HoldsColourFrame() const;
    /// The area of `width` x `height` pixels at column x, row y of the
    /// colour frame held into the working frame (the whole frame when the
    /// reader cannot convert areas); nothing when none is held.
    void EnsureColourArea(int x, int y, int width, int height);
    /// The samples of pixels 0, 4, 8, ... of row `row` of the colour frame
    /// held, `count` of them at most, gathered unconverted into `out` (3 x
    /// count bytes), and in `toBgr` what makes their B, G, R bytes
    /// (FileFrameReader::GatherHeldRow); false when none is held or the
    /// reader cannot.
    bool GatherColourRow(int row, std::size_t count, std::uint8_t* out, FileFrameReader::GatheredToBgr& toBgr,
                         int fetchRow);
    /// The frame decoded last into the working frame, when it was kept grey
    /// or held in colour.
    void EnsureColourFrame();
    int LastFrame() const;
    void SetLastFrame(int frame);
    /// The frame decoded last (-1: the next read decodes again).
    int DecodedFrame() const;
    void ForgetDecodedFrame();
    bool Running() const;
    void SetRunning(bool running);
    double FrameRate() const;
    double FramePeriod() const;
    float Brightness() const;
    float Contrast() const;
    bool Retrack() const;
    /// Nonzero while frames are exported rather than played.
    int ExportFlag() const;
    /// Whether a refresh was asked for since; the request is used up.
    bool TakeRefreshRequest();
    /// The end-of-file recording flag: set at the last frame, taken (and
    /// cleared) at the next.
    void SetEndOfFileRecording();
    bool TakeEndOfFileRecording();
    /// Init's start: no file, no path, stopped at 0, tones 1.0.
    void ResetForInit();
    /// The file modes of a new engine (no export, no retracking).
    void ResetModes();
    /// The buffer a file frame decodes into (3 bytes per pixel), for a
    /// colour plane of `bytes` (the frame geometry's); the frame decoded last
    /// is forgotten. ReleaseDecodeBuffer frees it.
    void SizeDecodeBuffer(std::size_t bytes);
    void ReleaseDecodeBuffer();

private:
    static int FileRateOf(const FileFrameReader& reader);
    /// The decoded frame (3 bytes per pixel) into the working frame, then
    /// the tones (ApplyFileTones).
    void ConvertDecodedFrame();
    /// Brightness and contrast of the file settings over the working frame
    /// (a stopped file only), then the recorder's copy.
    void ApplyFileTones();

    std::string videoFilePath_;
    std::unique_ptr<FileFrameReader> reader_;
    std::atomic<bool> fileOpen_{false};
    std::atomic<int> fileFrameCount_{0};
    std::atomic<int> filePosition_{0};
    std::atomic<int> playState_;
    int lastFileFrame_ = -1;
    int decodedFileFrame_ = -1;
    AlignedBuffer decodeBuffer_;
    std::uint8_t* decodeWorking_ = nullptr;  // 8 bytes into the decode buffer
    GreyFrame greyFrame_;                    ///< the frame decoded last, kept grey
    bool colourHeld_ = false;                ///< the frame decoded last is held by the reader in colour
    float fileContrast_ = 1.0f;
    float fileBrightness_ = 1.0f;
    int fileDecoderThreads_ = -1;  ///< asked for; -1 automatic
    int readerThreads_ = 1;        ///< the reader's now
    bool readerAhead_ = false;     ///< the reader reads ahead
    int readerAheadThreads_ = 1;   ///< on so many threads
    bool corruptionReported_ = false;
    bool fileRunning_ = false;
    double fileFrameRate_ = 30.0;
    double fileFramePeriod_ = 1.0 / 30.0;
    double playbackRate_ = 30.0;
    int fileTrialIndex_ = -1;
    bool endOfFileRecording_ = false;
    bool endOfPlayback_ = false;
    // The recording data of the open file, and a data file opened to read.
    std::unique_ptr<DynValuesHeader> fileDynHeader_;
    std::vector<std::uint8_t> fileDynRecord_;
    std::vector<std::uint8_t> fileSettingsBytes_;
    std::unique_ptr<StructSet> fileSettingsSet_;
    std::unique_ptr<DataFileReader> dataFile_;
    // File modes.
    int exportFlag_ = 0;
    bool retrackMode_ = false;
    bool refreshRequest_ = false;
};

}  // namespace brennot
