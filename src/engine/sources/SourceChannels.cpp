/*
 * Holds a fixed table of source slots with shared atomic settings, and answers questions about
 * them for the rest of the engine. Queries typically walk the slots, keep those enabled for the
 * current video configuration, and then ask each slot's engine for its file, role or recorder
 * state. The enabled counts are cached separately from the enable flags, and several index
 * searches give up at once when the cached count is zero. After flags, source count or
 * configuration change, the counts must therefore be refreshed before those searches or
 * SetActiveSources are used.
 */
#include "engine/sources/SourceChannels.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/VideoFileFrameReader.h"

namespace brennot {

std::string SourceTypeName(int type)
{
    switch (type) {
    case 0: return "Behavioral Source";
    case 1: return "465nm Source";
    case 2: return "560nm Source";
    case 3: return "410nm Source";
    default: return {};
    }
}

void WriteVideoSourceConfigList(platform::ByteWriter& out, const std::vector<int>& configs)
{
    out.I32(static_cast<std::int32_t>(configs.size()));
    for (int c : configs) out.I32(c);
}

bool ReadVideoSourceConfigList(platform::ByteReader& in, std::vector<int>* configs)
{
    // The count is checked before the vector is sized, so a negative count or one larger than the
    // remaining input never leads to an allocation.
    const std::int32_t count = in.I32();
    if (!in.Ok() || count < 0 || !in.Fits(static_cast<std::uint64_t>(count), 4)) return false;
    std::vector<int> read(static_cast<std::size_t>(count));
    for (auto& c : read) c = in.I32();
    // Elements go into a local vector first, so a read that fails part way leaves the caller's
    // list untouched.
    if (!in.Ok()) return false;
    *configs = std::move(read);
    return true;
}

SourceChannels::SourceChannels(EngineContext& context) : context_(context)
{
    // File sources play files on disk unless the program chose otherwise.
    if (!context_.FileReaderFactory()) context_.SetFileReaderFactory(MakeVideoFileReaderFactory());
    // One engine evaluates the global combinations: the first camera source
    // with cameras, the first open file source with files.
    context_.events.SetGlobalOwnerQuery([this] {
        // Evaluated anew on each call, so the owner follows later changes of configuration, flags
        // and open files; -1 means no source owns the combinations.
        switch (VideoConfiguration()) {
        case kVideoConfigCameras: return FirstCameraSourceIndex();
        case kVideoConfigFiles: return FindOpenFileSource();
        default: return -1;
        }
    });
}

SourceChannels::~SourceChannels()
{
    // The query captures this object, so it is removed before the slots go; otherwise the context
    // could call into a destroyed table.
    context_.events.SetGlobalOwnerQuery({});
    DestroyAll();
}

SourceChannel* SourceChannels::CreateSource(int index, int frameWidth, int frameHeight)
{
    if (index < 0 || index >= kSlots) return nullptr;
    // An occupied slot also yields null rather than the existing source, so callers must destroy
    // it first or fetch it with Slot.
    if (slots_[static_cast<std::size_t>(index)]) return nullptr;
    auto source = std::make_unique<SourceChannel>();
    // The source enters the table only after Init succeeds. While Init runs, Slot(index) still
    // returns null, and a failed source is freed on return.
    if (!source->Init(*this, frameWidth, frameHeight, index)) return nullptr;
    slots_[static_cast<std::size_t>(index)] = std::move(source);
    return slots_[static_cast<std::size_t>(index)].get();
}

void SourceChannels::DestroySource(int index)
{
    if (index >= 0 && index < kSlots) slots_[static_cast<std::size_t>(index)].reset();
}

void SourceChannels::DestroyAll()
{
    for (auto& s : slots_) s.reset();
}

// The table keeps ownership: the pointer is valid only until the slot is destroyed. An
// out-of-range index and an empty slot both give null.
SourceChannel* SourceChannels::Slot(int index) const
{
    return index >= 0 && index < kSlots ? slots_[static_cast<std::size_t>(index)].get() : nullptr;
}

// Clamping to 1..kSlots keeps loops bounded by SourceCount() inside the table; a request for 0
// sources still leaves 1.
void SourceChannels::SetSourceCount(int count) { sourceCount_ = std::clamp(count, 1, kSlots); }

// Changes the flag alone. The cached camera count stays as it was until CountEnabledSources runs
// in the camera configuration, so with a cached count of 0 FirstCameraSourceIndex still returns -1
// after a slot is enabled here.
void SourceChannels::SetCameraEnabled(int index, bool enabled)
{
    if (index >= 0 && index < kSlots) cameraEnabled_[static_cast<std::size_t>(index)] = enabled;
}

void SourceChannels::SetFileEnabled(int index, bool enabled)
{
    if (index >= 0 && index < kSlots) fileEnabled_[static_cast<std::size_t>(index)] = enabled;
}

bool SourceChannels::IsCameraEnabled(int index) const
{
    return index >= 0 && index < kSlots && cameraEnabled_[static_cast<std::size_t>(index)].load();
}

bool SourceChannels::IsFileEnabled(int index) const
{
    return index >= 0 && index < kSlots && fileEnabled_[static_cast<std::size_t>(index)].load();
}

void SourceChannels::SetActiveSources(int first, int last)
{
    firstActive_ = first;
    lastActive_ = last;
    context_.lastEnabledSourceIndex = last;
    // This is a snapshot built on the cached camera count: recount before calling, and call again
    // after camera flags change, or the context keeps the earlier index.
    context_.firstEnabledCameraSourceIndex = FirstCameraSourceIndex();
}

void SourceChannels::SetCameraWaitTimeoutForRate(int fps)
{
    fps = std::max(fps, 1);
    // The wait spans 24 frame periods: 30 fps gives 800 ms, while 5 fps would give 4800 ms and is
    // cut to 3000 ms. The cap takes effect from 8 fps downwards.
    cameraWaitMs_ = std::min(static_cast<int>(24000.0 / fps), 3000);
}

// Each gate is a separate flag per source, so clearing one reason for holding a source back leaves
// the others in force. Out-of-range gates or indices are ignored.
void SourceChannels::SetGate(int gate, int index, bool set)
{
    if (gate < 0 || gate >= kCaptureGateCount || index < 0 || index >= kSlots) return;
    gates_[static_cast<std::size_t>(gate)][static_cast<std::size_t>(index)] = set;
}

bool SourceChannels::IsGateSet(int gate, int index) const
{
    if (gate < 0 || gate >= kCaptureGateCount || index < 0 || index >= kSlots) return false;
    return gates_[static_cast<std::size_t>(gate)][static_cast<std::size_t>(index)].load();
}

bool SourceChannels::AnyGateSet(int index) const
{
    for (int g = 0; g < kCaptureGateCount; ++g)
        if (IsGateSet(g, index)) return true;
    return false;
}

// Covers all slots, including empty ones and those beyond SourceCount(). It only raises flags and
// does not wait for any thread to notice them.
void SourceChannels::ShutDownCaptureGates()
{
    for (int i = 0; i < kSlots; ++i) SetGate(kGateShutdown, i, true);
}

bool SourceChannels::AnyCaptureShutdownGate() const
{
    for (int i = 0; i < kSlots; ++i)
        if (IsGateSet(kGateShutdown, i)) return true;
    return false;
}

// ---- Helpers -------------------------------------------------------------------

bool SourceChannels::Present(int index) const
{
    // A source without an engine counts as absent. The helpers and queries that dereference
    // Engine() depend on this test having passed.
    const SourceChannel* s = Slot(index);
    return s && s->Engine();
}

bool SourceChannels::Open(int index) const { return Present(index) && Slot(index)->Engine()->Files().IsFileOpen(); }

// Has no null check of its own: call it, like FrameCount, only after Present or Open has returned
// true for the same index.
int SourceChannels::CurrentFrame(int index) const { return Slot(index)->Engine()->Files().GetFilePosition(); }

int SourceChannels::FrameCount(int index) const { return Slot(index)->Engine()->Files().GetFileFrameCount(); }

int SourceChannels::RoleAt(int index) const
{
    // The -1 for an absent source lets callers compare roles without testing Present first.
    return Present(index) ? Slot(index)->Engine()->Source().GetSourceRole() : -1;
}

// ---- Queries -------------------------------------------------------------------

bool SourceChannels::IsSourceEnabled(int index) const
{
    // Camera and file flags are kept side by side and the configuration selects which set counts.
    // A slot enabled only for files is thus disabled while cameras are selected, and no slot is
    // enabled in any other configuration.
    switch (VideoConfiguration()) {
    case kVideoConfigCameras: return IsCameraEnabled(index);
    case kVideoConfigFiles: return IsFileEnabled(index);
    default: return false;
    }
}

bool SourceChannels::AllFileSourcesOpen() const
{
    // This test precedes the configuration test, so a cached file count of 0 gives false even with
    // cameras selected. With a non-zero count, any configuration other than files gives true.
    if (EnabledFileCount() == 0) return false;
    if (VideoConfiguration() != kVideoConfigFiles) return true;
    for (int i = 0; i < kSlots; ++i)
        if (IsSourceEnabled(i) && Present(i) && !Open(i)) return false;
    return true;
}

bool SourceChannels::AllFileSourcesAtPlaybackFrame() const
{
    if (VideoConfiguration() != kVideoConfigFiles) return true;
    // Filters on Present rather than Open, so an enabled engine with no open file still has its
    // file position compared with the playback frame.
    for (int i = 0; i < kSlots; ++i)
        if (IsSourceEnabled(i) && Present(i) && CurrentFrame(i) != PlaybackFrameNumber()) return false;
    return true;
}

bool SourceChannels::AllFileSourcesEnded() const
{
    if (VideoConfiguration() != kVideoConfigFiles) return true;
    for (int i = 0; i < kSlots; ++i) {
        if (!IsSourceEnabled(i) || !Present(i)) continue;
        // This query has a side effect: on reaching the last active source it sets the end marks
        // before comparing that source's own position. An earlier slot that is still running ends
        // the loop first, so with slot 0 at frame 90 of 100 and slot 1 last active, no marks are
        // set.
        if (i == LastActiveSource()) Slot(i)->Engine()->Files().SetEndOfPlaybackMarks();
        // A source has ended once its position reaches the frame count, for example 300 of 300.
        if (CurrentFrame(i) < FrameCount(i)) return false;
    }
    return true;
}

// Needs one ended and one running source, so a single enabled source always gives false. There is
// no early return, which lets the loop reach the last active source and set its end marks if it
// has ended.
bool SourceChannels::SomeFileSourcesEnded() const
{
    bool someEnded = false;
    bool someRunning = false;
    for (int i = 0; i < kSlots; ++i) {
        if (!IsSourceEnabled(i) || !Present(i)) continue;
        const bool ended = CurrentFrame(i) >= FrameCount(i);
        if (ended && i == LastActiveSource()) Slot(i)->Engine()->Files().SetEndOfPlaybackMarks();
        (ended ? someEnded : someRunning) = true;
    }
    return someEnded && someRunning;
}

bool SourceChannels::AllFileSourcesStopped() const
{
    for (int i = 0; i < kSlots; ++i)
        if (IsSourceEnabled(i) && Present(i) && Slot(i)->Engine()->Files().GetFilePlayState() != kPlayStopped)
            return false;
    return true;
}

bool SourceChannels::AllEnabledSourcesStartDeferred() const
{
    // Tests Slot instead of Present because the deferred start is asked of the source itself, so a
    // source without an engine is included. With no enabled source the answer is true.
    for (int i = 0; i < kSlots; ++i)
        if (IsSourceEnabled(i) && Slot(i) && !Slot(i)->IsStartDeferred()) return false;
    return true;
}

bool SourceChannels::AllPhotometryChannelsPresent() const
{
    // The three channels are expected in slots 1 to 3 exactly; whether those slots are enabled
    // plays no part.
    return RoleAt(1) == kRolePhotometry && RoleAt(2) == kRolePhotometry && RoleAt(3) == kRolePhotometry;
}

bool SourceChannels::NoBehaviorRecorderBusy() const
{
    // The role match comes before the engine is dereferenced, because RoleAt has already
    // established that the engine exists.
    for (int i = 0; i < kSlots; ++i)
        if (IsSourceEnabled(i) && RoleAt(i) == kRoleBehavior && Slot(i)->Engine()->Recording().IsRecorderWriting())
            return false;
    return true;
}

bool SourceChannels::AnyFileSourceAtEnd() const
{
    for (int i = 0; i < kSlots; ++i)
        if (IsSourceEnabled(i) && Open(i) && CurrentFrame(i) == FrameCount(i)) return true;
    return false;
}

bool SourceChannels::AnySourceRecordsFiles() const
{
    for (int i = 0; i < kSlots; ++i) {
        if (!IsSourceEnabled(i) || !Present(i)) continue;
        const ChannelEngine* e = Slot(i)->Engine();
        if (e->Source().IsRecordAviFile() || e->Source().IsRecordDvtFile()) return true;
    }
    return false;
}

bool SourceChannels::AnyFileSourceWithoutRecordedData() const
{
    for (int i = 0; i < kSlots; ++i) {
        if (!IsSourceEnabled(i) || !Open(i)) continue;
        const ChannelEngine* e = Slot(i)->Engine();
        // An open file with an empty name is passed over, so it cannot make the answer true.
        if (!e->Files().GetVideoFileName().empty() && !e->Files().HasRecordedFileData()) return true;
    }
    return false;
}

bool SourceChannels::AnyFileSourceOpen() const
{
    if (VideoConfiguration() != kVideoConfigFiles) return false;
    for (int i = 0; i < kSlots; ++i)
        if (IsSourceEnabled(i) && Open(i)) return true;
    return false;
}

bool SourceChannels::AnyFileSourceAtPlaybackFrame() const
{
    if (VideoConfiguration() != kVideoConfigFiles) return false;
    for (int i = 0; i < kSlots; ++i)
        if (IsSourceEnabled(i) && Open(i) && CurrentFrame(i) == PlaybackFrameNumber()) return true;
    return false;
}

bool SourceChannels::AnyFileSourceBeyondPlaybackFrame() const
{
    if (VideoConfiguration() != kVideoConfigFiles) return false;
    // One longer file is enough: with files of 100 and 300 frames, playback frame 150 gives true
    // and frame 300 gives false.
    for (int i = 0; i < kSlots; ++i)
        if (IsSourceEnabled(i) && Present(i) && FrameCount(i) > PlaybackFrameNumber()) return true;
    return false;
}

bool SourceChannels::NoFileSourceOpen() const
{
    if (VideoConfiguration() != kVideoConfigFiles) return true;
    for (int i = 0; i < kSlots; ++i)
        if (IsSourceEnabled(i) && Open(i)) return false;
    return true;
}

bool SourceChannels::NoSourceCreated() const
{
    // Looks at the table itself, so a disabled source, or one without an engine, still counts as
    // created.
    return std::all_of(slots_.begin(), slots_.end(), [](const auto& s) { return !s; });
}

int SourceChannels::FirstOpenFileSourceIndex() const
{
    // Searches only the first SourceCount() slots, whereas FindOpenFileSource searches them all
    // but requires a non-zero cached count. With a source count of 2, slot 1 enabled but closed
    // and slot 3 enabled and open, this returns -1 and the other returns 3 if the cached count is
    // 1.
    for (int i = 0; i < SourceCount(); ++i)
        if (IsSourceEnabled(i) && Open(i)) return i;
    return -1;
}

int SourceChannels::LastOpenFileSourceIndex() const
{
    for (int i = SourceCount() - 1; i >= 0; --i)
        if (IsSourceEnabled(i) && Open(i)) return i;
    return -1;
}

int SourceChannels::FindOpenFileSource() const
{
    if (EnabledFileCount() == 0) return -1;
    for (int i = 0; i < kSlots; ++i)
        if (IsSourceEnabled(i) && Open(i)) return i;
    return -1;
}

int SourceChannels::FirstLoadedFileSourceIndex() const
{
    for (int i = 0; i < kSlots; ++i)
        if (IsSourceEnabled(i) && Open(i) && !Slot(i)->Engine()->Files().GetVideoFileName().empty()) return i;
    return -1;
}

// Reads the camera flags directly, whatever the configuration. The slot found may hold no source,
// so callers must check it before use.
int SourceChannels::FirstCameraSourceIndex() const
{
    if (EnabledCameraCount() == 0) return -1;
    for (int i = 0; i < kSlots; ++i)
        if (IsCameraEnabled(i)) return i;
    return -1;
}

int SourceChannels::FirstFileSourceIndex() const
{
    if (EnabledFileCount() == 0) return -1;
    for (int i = 0; i < kSlots; ++i)
        if (IsFileEnabled(i)) return i;
    return -1;
}

int SourceChannels::FirstEnabledSourceIndex() const
{
    switch (VideoConfiguration()) {
    case kVideoConfigCameras: return FirstCameraSourceIndex();
    case kVideoConfigFiles: return FirstFileSourceIndex();
    default: return -1;
    }
}

int SourceChannels::LastCameraSourceIndex() const
{
    if (EnabledCameraCount() < 1) return -1;
    for (int i = kSlots - 1; i >= 0; --i)
        if (IsCameraEnabled(i)) return i;
    return -1;
}

int SourceChannels::LastFileSourceIndex() const
{
    if (EnabledFileCount() < 1) return -1;
    for (int i = kSlots - 1; i >= 0; --i)
        if (IsFileEnabled(i)) return i;
    return -1;
}

// Refreshes the cached count the file searches depend on. Flags beyond the source count are left
// out: slots 0, 1 and 5 enabled with a source count of 4 give 2.
int SourceChannels::CountEnabledFileSources()
{
    int n = 0;
    for (int i = 0; i < SourceCount(); ++i) n += IsFileEnabled(i) ? 1 : 0;
    enabledFileCount_ = n;
    return n;
}

// Only the count belonging to the current configuration is refreshed. Switching configuration
// therefore calls for another run, and with no configuration both cached counts stay as they are.
int SourceChannels::CountEnabledSources()
{
    switch (VideoConfiguration()) {
    case kVideoConfigCameras: {
        int n = 0;
        for (int i = 0; i < SourceCount(); ++i) n += IsCameraEnabled(i) ? 1 : 0;
        enabledCameraCount_ = n;
        return n;
    }
    case kVideoConfigFiles: return CountEnabledFileSources();
    default: return 0;
    }
}

// Counts from the flags each time and leaves the cached counts alone, so it can differ from them
// until the next recount.
int SourceChannels::EnabledSourceCount() const
{
    int n = 0;
    for (int i = 0; i < SourceCount(); ++i) n += IsSourceEnabled(i) ? 1 : 0;
    return n;
}

int SourceChannels::PhotometrySourceCount() const
{
    int n = 0;
    for (int i = 0; i < SourceCount(); ++i) n += RoleAt(i) == kRolePhotometry ? 1 : 0;
    return n;
}

int SourceChannels::MaxFileFrameCount() const
{
    if (VideoConfiguration() != kVideoConfigFiles) return 0;
    int most = 0;
    for (int i = 0; i < kSlots; ++i)
        if (IsSourceEnabled(i) && Open(i)) most = std::max(most, FrameCount(i));
    return most;
}

// Returns the count of the first enabled source that has events, not a total: counts of 0, 5 and 7
// give 5.
int SourceChannels::FirstSourceEventCount() const
{
    for (int i = 0; i < kSlots; ++i)
        if (IsSourceEnabled(i) && Present(i) && Slot(i)->Engine()->Events().GetEventCount() > 0)
            return Slot(i)->Engine()->Events().GetEventCount();
    return 0;
}

bool SourceChannels::AnySourceHasEvents() const { return FirstSourceEventCount() > 0; }

bool SourceChannels::IsRetrackingFiles() const
{
    if (VideoConfiguration() != kVideoConfigFiles) return false;
    // The first open file source answers for all of them; the retrack mode of later sources is not
    // consulted.
    const int first = FindOpenFileSource();
    return first >= 0 && Slot(first)->Engine()->Files().IsRetrackMode();
}

// IsPhotometryRoleAt performs the same test, and tracking support is the same test as the
// behaviour role, so a change to one of a pair needs the other considered.
bool SourceChannels::IsPhotometrySourceAt(int index) const { return RoleAt(index) == kRolePhotometry; }
bool SourceChannels::IsBehaviorSourceAt(int index) const { return RoleAt(index) == kRoleBehavior; }
bool SourceChannels::IsPhotometryRoleAt(int index) const { return RoleAt(index) == kRolePhotometry; }
bool SourceChannels::SourceSupportsTracking(int index) const { return RoleAt(index) == kRoleBehavior; }

// Null covers three cases: no enabled source, an enabled slot without a source, and a source
// without an engine.
ChannelEngine* SourceChannels::FirstEnabledEngine() const
{
    const int first = FirstEnabledSourceIndex();
    SourceChannel* slot = first < 0 ? nullptr : Slot(first);
    return slot ? slot->Engine() : nullptr;
}

void SourceChannels::UpdateSentCoordinateCount()
{
    if (VideoConfiguration() != kVideoConfigCameras) return;
    const int first = FirstCameraSourceIndex();
    SourceChannel* slot = first < 0 ? nullptr : Slot(first);
    if (!slot || !slot->Engine() || !slot->IsBehaviorSource()) return;
    slot->Engine()->Outputs().UpdateEventWordCount();
}

bool SourceChannels::FirstSourceCheckRecordingVolume() const
{
    ChannelEngine* e = FirstEnabledEngine();
    return e != nullptr && e->Recording().CheckRecordingVolume();
}

std::uint64_t SourceChannels::FirstSourceRecordableSpace() const
{
    ChannelEngine* e = FirstEnabledEngine();
    return e ? e->Recording().GetRecordableSpace() : 0;
}

bool SourceChannels::FirstSourceFolderExists(const std::function<std::string(int)>& folderOf) const
{
    const int first = FirstEnabledSourceIndex();
    if (first < 0 || !folderOf) return false;
    std::error_code ec;
    // The error_code overload reports failure through ec instead of throwing, so a missing or
    // unreadable folder simply gives false.
    return std::filesystem::is_directory(folderOf(first), ec);
}

}  // namespace brennot
