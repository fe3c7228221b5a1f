#pragma once
// The recording concern of a channel engine: its recorder and the hand-off
// to it, the trigger-gated and remote recording control, the layout of the
// per-frame data record, and the recording and output settings.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/channel/EngineConcern.h"
#include "platform/ScopedAccess.h"
#include "engine/frames/AlignedBuffer.h"
#include "engine/frames/FileFrameReader.h"
#include "engine/recorder/ChannelRecorder.h"
#include "engine/channel/recording/RecordingParams.h"
#include "engine/channel/source/CameraFrameConversion.h"
#include "engine/channel/SettingsMemoryFile.h"

namespace brennot {

struct OverlayRecorderState;

/// The recording concern of a ChannelEngine (`engine.Recording()`).
///
/// Threading: the operations and the frame path's steps take the engine lock
/// themselves; state is handed out as scoped accesses that hold it. Lock order: engine, then
/// recorder.
class EngineRecording : public EngineConcern {
public:
    EngineRecording(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock)
        : EngineConcern(engine, context, lock)
    {
    }

    bool IsRecorderWriting() const;
    bool IsRecorderPreparedOrWriting() const;
    bool IsRecorderPrepared() const;
    bool IsRecorderPaused() const;
    /// The writer thread still closes the last recording's files or video.
    bool IsRecorderClosing() const;
    /// A recording is requested or being written.
    bool IsRecordingInProgress() const;
    /// The frame threads call this before they take the engine lock for a
    /// frame: while the recorder's writer is behind, it waits (up to the
    /// recorder's commit wait) for room for the frame in its ring, holding
    /// no lock across the wait, so that the frame's commit under the lock
    /// never waits. A thread that holds the engine lock does not wait.
    void WaitForRecorderRoom();
    /// Test only: the video writer of the recorder made by the next Init.
    void SetRecorderSinkForTesting(std::unique_ptr<RecorderVideoSink> sink);

    /// Layout of the per-frame data record, built when a recording starts
    /// from the tracking type, the recorded objects and the event values.
    void BuildDataRecordLayout();
    void BuildPhotometryDataRecordLayout();

    /// Recording control; results as ChannelRecorder::PrepareRecording.
    int PrepareRecordingFiles();
    int StartRecordingAt(std::int64_t mark);
    int StartRecordingNow();
    void PauseRecording();
    void PauseRecordingAt(std::int64_t mark);
    void ResumeRecording();
    void ResumeRecordingAt(std::int64_t mark);
    void StopRecording();
    /// After the recorder reported its video closed: prepare the next one.
    int RearmRecording();
    /// Drops a prepared recording that has not started (its empty files go).
    void DropPreparedRecording();
    /// Throws the recording away, prepared or writing: only the files it made
    /// in its folder are deleted. Returns the paths deleted.
    std::vector<std::filesystem::path> DiscardRecording();
    void SetStartArmedOnTrigger(bool armed);
    bool IsStartArmedOnTrigger() const;
    /// Set by the recording control when a recording from a file goes on
    /// past the file's end; the frame after the last one clears it.
    void SetRecorderContinueFlag(bool on);

    /// Remote requests: noted here, forwarded to the recorder and the main
    /// window by ForwardRemoteRequests.
    void RequestRemoteRecording(bool start, bool stop, bool pause);
    void SetRemoteControlDisabled(bool disabled);
    /// The outside equipment's flags (0 or 3): bit 1 set, the remote start,
    /// stop and pause requests from the source's input signals are ignored,
    /// the recording being started only from the program.
    void SetEquipmentFlags(std::uint32_t flags);
    std::uint32_t EquipmentFlags() const;
    void SetRemoteRequestsDropped(bool dropped);
    void ForwardRemoteRequests();
    /// The recording now written was started by the recording system itself.
    bool IsStandalone() const;
    /// The recording system's time zero as the first camera in use keeps it.
    void SetTimeZero(std::uint64_t ticks);
    std::uint64_t TimeZero() const;
    bool TimeZeroReceived() const;

    /// The recorder checks the volume of the recording folder (the folder
    /// set now, unless a recording is prepared or written); false when it
    /// cannot be queried.
    bool CheckRecordingVolume();
    /// The bytes a recording can use there (above the reserve, within a
    /// small volume's cap). While writing: the space measured last, so the
    /// running recording's start figure is not reset.
    std::uint64_t GetRecordableSpace();

    /// Where and under which names (plain file names) the recording goes.
    void SetRecordingFolder(const std::filesystem::path& folder);
    std::filesystem::path RecordingFolder() const;
    bool SetOutputFileNames(const std::string& videoName, const std::string& dataName,
                            const std::string& inputEventName);
    bool SetTrackFileName(const std::string& name);
    /// The settings record set of the next recording ("ZVST").
    void SetSettingsRecordSet(std::vector<std::uint8_t> block);
    /// A new, empty settings memory file for the next recording's record
    /// set (any earlier one is dropped); Commit hands its bytes to the
    /// recorder as the record set and frees it. The file is written under
    /// the engine lock.
    SettingsMemoryFile& CreateSettingsMemoryFile();
    SettingsMemoryFile* GetSettingsMemoryFile();
    bool CommitSettingsMemoryFile();
    /// Step: the settings memory file dropped (its file was closed).
    void DropSettingsMemoryFile();
    std::size_t SettingsRecordSetSize() const;
    void SetRecordingInputEvents(std::vector<InputEventInfo> events);
    void SetRecordingFibers(std::vector<DataFileFiber> fibers);
    void SetRecorderSpaceSettings(const RecorderSpaceSettings& space);

    // Recording and output settings.
    bool IsRecordTrackingCoords() const;
    void SetRecordTrackingCoords(bool on);
    int GetCoordsFileType() const;
    void SetCoordsFileType(int type);
    int GetMpeg4Quality() const;
    void SetMpeg4Quality(int quality);
    void ResetCompressionDefaults();
    void SetHighBitRate();
    int GetRecordingBitRate() const;
    void SetRecordingRate(int fps);
    int GetRecordingRate() const;
    int GetFramesSkippedBetweenRecorded() const;
    void SetRecording(bool on);
    bool IsRecording() const;
    /// Tells the recorder what the trackers record: the selected LEDs or
    /// markers, or the body with its motion measure when it is on.
    void UpdateRecordedObjects();

    /// The recorder, made at Init and gone at Shutdown (null outside); it
    /// guards its own state, so the pointer is handed out without the
    /// engine lock. Lock order: engine, then recorder.
    ChannelRecorder* Recorder();
    const ChannelRecorder* Recorder() const;

    // Steps of the frame path (they take the engine lock too).
    platform::ScopedAccess<const DynValuesHeader> GetDataRecordLayout() const;
    /// The values of the current frame that fill the data record and the
    /// rows (trackers and event evaluation write them before the hand-off).
    platform::ScopedAccess<RecordingFrameValues> RecordingValues();
    /// The recorder's time of this frame.
    double TimeStamp() const;
    /// IsRecorderWriting, IsRecorderPreparedOrWriting and
    /// IsRecordingInProgress for the frame path.
    bool Writing() const;
    bool PreparedOrWriting() const;
    bool InProgress() const;
    /// The recorder made at Init (the calibration reset with it) and gone at
    /// Shutdown; DestroyRecorder takes the lock only to take the recorder
    /// out, and its caller must not hold it.
    void CreateRecorder();
    void DestroyRecorder();
    /// Live paths: a trigger-armed start (true: start at this frame) and the
    /// gated stop by the trigger bit.
    bool CheckRecordingTrigger(std::uint32_t frameFlags);
    /// Paths without a trigger line: a start armed or asked remotely (true:
    /// start at this frame), remote stop and pause while writing.
    bool CheckRecordingRequest();
    /// File playback recorded in gated mode: an armed start at this frame.
    bool CheckFileRecordingTrigger(double frameTime, int frameIndex);
    void StartRecorder(std::uint32_t frameCounter);
    void RecorderFrameBookkeeping(double timeSeconds, std::int64_t recordedFrameIndex);
    void RecorderPendingRequests();
    /// The recorder's time and file name for the labels.
    OverlayRecorderState RecorderLabelState() const;
    /// The frame, its data record and its rows to the recorder.
    void RecorderWriteFrameData();
    bool RecorderContinueFlag() const;
    void ClearRecorderContinueFlag();
    /// The working frame as the recording frame, while a recording is
    /// requested or written: a copy of its pixels, which the recorder's
    /// writer packs off the engine lock; only the pairs drawn over it are
    /// packed here (PrepareRecorderArea).
    void ConvertToRecorderFrame();
    /// While a recording is requested or written, the rows a colour frame's
    /// B, G, R go to for the recorder (none otherwise, or when the frame
    /// has no pair of rows); TakeColourRecorderRows then makes what was
    /// written there the recording frame, as ConvertToRecorderFrame does
    /// with the working frame's copy.
    BgrRows ColourRecorderRows();
    void TakeColourRecorderRows();
    /// A camera's packed 4:2:2 image of the frame's size as the recorder
    /// frame, while a recording is requested or written.
    void CopyPackedRecorderFrame(const std::uint8_t* packed, std::size_t bytes);
    /// A grey source's image (the frame's size, rows `step` bytes apart) as
    /// the recording frame, while a recording is requested or written: the
    /// recorder's writer makes the video's frame from it, so only the pairs
    /// drawn over it are packed here (PrepareRecorderArea).
    void TakeGreyRecorderFrame(const std::uint8_t* grey, std::size_t step);
    /// A file's grey picture (luma and the colours each value converts to)
    /// as the recording frame, as TakeGreyRecorderFrame takes a grey image,
    /// when its colours are grey themselves (chroma 128: B = G = R): the
    /// same video as packing the colour frame it converts to. False, nothing
    /// taken, otherwise or while nothing records.
    bool TakeGreyFileRecorderFrame(const GreyFrame& grey);
    /// Makes the packed pixels of a rectangle of the recorder frame before
    /// something is drawn there (labels, lines), from the grey image or the
    /// colour copy the recording frame is; nothing when it is packed already.
    void PrepareRecorderArea(int x, int y, int width, int height);
    /// The hook of a FramePlane over the recorder frame.
    static void PrepareRecorderAreaHook(void* recording, int x, int y, int width, int height);
    /// Remote requests while not writing go to the main window.
    void ForwardIdleRemoteRequests();
    /// The full path's remote commands: while the engine is not armed, the
    /// first camera in use tells the main window of them (the others drop
    /// them); while armed the engine carries them out: a start of the
    /// prepared recording (a standalone one), a stop, a pause or resume.
    void ApplyRemoteRequests();

private:
    /// Remote control off drops the commands that wait.
    void SetRemoteControlDisabledLocked(bool disabled);
    /// Gated mode while writing: a pause and resume are noted, a stop request
    /// arms the gated stop.
    void ArmGatedStopWhenAsked(ChannelRecorder& recorder);
    void ApplyRecordingSettings();
    void FillDataRecord();
    /// The frame's values to the recorder's rows: the text row in mode 0,
    /// the binary row (and the coordinates row when asked) in modes 6 and 7,
    /// then the input-event row.
    void SendResultRow();
    /// The recorder's folder and space rules set now, unless it is busy.
    void UseCurrentFolder();
    /// A grey or colour recording frame taken at the frame's present size.
    bool UnpackedFrameFits() const;
    /// Packs `count` pixels from x of row y of the grey or colour recording
    /// frame into the recorder frame.
    void PackRecorderPixels(int y, int x, int count);

    /// What the recording frame is made from: the packed recorder frame
    /// itself, or the grey image or the colour copy with the pairs packed
    /// over them.
    enum class RecorderFrameKind { kPacked, kGrey, kColour };

    RecordingState rec_;
    // A grey or colour recording frame: its image, and per row the pixels
    // [first, second) of the packed recorder frame drawn over it since.
    RecorderFrameKind frameKind_ = RecorderFrameKind::kPacked;
    AlignedBuffer greyImage_;
    // The colour copy: the working frame's upper rows and the others, as the
    // recorder takes them (it hands back other buffers of the same size).
    std::vector<std::uint8_t> colourUpper_, colourLower_;
    /// The colour copy went to the recorder: committed again, the recorder
    /// repeats the frame it took.
    bool colourTaken_ = false;
    std::vector<std::pair<int, int>> greySpans_;
    std::vector<RecorderPatchRow> patchRows_;
    std::vector<std::uint8_t> patchBytes_;
    int mpeg4Quality_ = 4;
    std::unique_ptr<RecorderVideoSink> pendingRecorderSink_;
    std::unique_ptr<SettingsMemoryFile> settingsMemoryFile_;
};

}  // namespace brennot
