/*
 * Encodes and decodes the experiment file, session index and overlay list, and reads, saves and
 * creates the files that hold them. The experiment file is a header with descriptors and variable
 * templates, followed by session records without names or kinds of their own; decoding a record
 * therefore needs the version and templates from a header decoded earlier. The index gives the
 * byte position of each record, collected while the experiment file is encoded. Each encoder and
 * its decoder must list the same fields in the same order under the same version conditions, and
 * the in-place writers in ExperimentEdits.cpp depend on that layout too.
 */
#include "experiments/ExperimentFiles.h"

#include <fstream>
#include <system_error>

#include "experiments/ExperimentEdits.h"
#include "experiments/StoreLog.h"
#include "experiments/StoreNames.h"
#include "platform/FileOps.h"

namespace brennot {

using platform::ByteReader;
using platform::ByteWriter;

namespace {

// A count read from a file sizes nothing before it is checked against this
// and against the bytes that are left.
constexpr std::int32_t kMaxStoredCount = 1 << 20;

// Writes a fixed number of bytes for each kind, whatever the value: 4, 4, 30 or 200. Field offsets
// can be computed from the kinds alone because of this.
void WriteDescriptorValue(ByteWriter& w, const HZN_BasicDescr& d)
{
    switch (d.GetType()) {
    case kDescrInt: w.I32(d.GetIntValue()); break;
    case kDescrFloat: w.F32(d.GetFloatValue()); break;
    case kDescrText: WriteTextField(w, d.GetTextValue(), kTextChars); break;
    default: WriteTextField(w, d.GetTextValue(), kCommentChars); break;
    }
}

// Reads the same widths that WriteDescriptorValue writes. The casts rely on HZN_BasicDescr::Create
// having built the class that belongs to the kind. A kind not listed is refused, since its width
// is unknown and all later fields would be misread.
bool ReadDescriptorValue(ByteReader& r, HZN_BasicDescr& d)
{
    switch (d.GetType()) {
    case kDescrInt: static_cast<HZN_IntDescr&>(d).SetValue(r.I32()); break;
    case kDescrFloat: static_cast<HZN_FloatDescr&>(d).SetValue(r.F32()); break;
    case kDescrText: static_cast<HZN_StringDescr&>(d).SetValue(r.FixedString(kTextChars)); break;
    case kDescrComment: static_cast<HZN_CommentDescr&>(d).SetValue(r.FixedString(kCommentChars)); break;
    default: return false;
    }
    return r.Ok();
}

bool Fail(std::string* error, std::string message)
{
    if (error) *error = std::move(message);
    return false;
}

}  // namespace

// The file paths are built from the folder member, so folder must stay declared ahead of them in
// the class: members are initialised in declaration order.
ExperimentPaths::ExperimentPaths(const std::filesystem::path& root, const std::string& name)
    : folder(root / name),
      experiment(folder / (name + ".bnxf")),
      index(folder / (name + ".bnif")),
      overlays(folder / (name + ".bnov")),
      settings(folder / (name + ".bnst"))
{
}

std::filesystem::path ExperimentPaths::OverlayFolder(std::int32_t number) const
{
    return folder / "Overlays" / std::to_string(number);
}

// Always fills exactly width bytes: "abc" in a field of 40 becomes 3 characters and 37 zeros.
// Fields after it keep their place whatever the length of the text.
void WriteTextField(ByteWriter& w, std::string_view text, std::size_t width)
{
    const std::string t = LimitText(text, width);
    w.Bytes(t.data(), t.size());
    // Depends on LimitText returning at most width bytes; the subtraction is unsigned and would
    // wrap to a huge count otherwise.
    w.Zeros(width - t.size());
}

// Seven 16-bit numbers, 14 bytes in all. ReadSessionTime takes them back in the same order, and
// SessionVariableOffset counts on the 14.
void WriteSessionTime(ByteWriter& w, const SessionTime& t)
{
    w.U16(t.month);
    w.U16(t.day);
    w.U16(t.year);
    w.U16(t.dayOfWeek);
    w.U16(t.hour);
    w.U16(t.minute);
    w.U16(t.second);
}

SessionTime ReadSessionTime(ByteReader& r)
{
    SessionTime t;
    t.month = r.U16();
    t.day = r.U16();
    t.year = r.U16();
    t.dayOfWeek = r.U16();
    t.hour = r.U16();
    t.minute = r.U16();
    t.second = r.U16();
    return t;
}

// The count is passed in because the caller decides how many records follow. It lies at byte 22,
// after 4 bytes of version, 4 of number and 14 of time, where AppendSessionRecord later overwrites
// it.
std::vector<std::uint8_t> EncodeExperimentHeader(const HZN_Experiment& e, std::int32_t sessionCount)
{
    ByteWriter w;
    w.U8(e.version.major);
    w.U8(e.version.minor);
    w.U16(e.version.patch);
    w.I32(e.number);
    WriteSessionTime(w, e.creationTime);
    w.I32(sessionCount);
    // Values and comments live in separate lists in memory; file order merges them again, and the
    // kinds read back must give the same sequence.
    const auto descriptors = e.descriptors.InFileOrder();
    w.I32(static_cast<std::int32_t>(descriptors.size()));
    for (const HZN_BasicDescr* d : descriptors) {
        WriteTextField(w, d->GetName(), kNameChars);
        w.I32(d->GetType());
        WriteDescriptorValue(w, *d);
    }
    const auto templates = e.templates.InFileOrder();
    w.I32(static_cast<std::int32_t>(templates.size()));
    // Templates are stored as name and kind only. Their values are written per session by
    // EncodeSessionRecord.
    for (const HZN_BasicDescr* t : templates) {
        WriteTextField(w, t->GetName(), kNameChars);
        w.I32(t->GetType());
    }
    return w.Take();
}

// Appends one live record. The version conditions here are mirrored in DecodeSessionRecord and in
// SessionVariableOffset; a field added to one must be added to all three, or every later field
// shifts.
void EncodeSessionRecord(ByteWriter& w, const HZN_Experiment& e, const HZN_Trial& s)
{
    w.I32(s.sessionNumber);
    // Status 1 marks a live record; DecodeSessionRecord takes any other number as deleted.
    w.I16(1);
    w.U16(s.sourceIndex);
    if (e.IsVersionAtLeast4_1_4()) w.I32(s.photometrySources[k465nm]);
    if (e.IsVersionAtLeast4_1_5()) {
        w.I32(s.photometrySources[k410nm]);
        w.I32(s.photometrySources[k560nm]);
    }
    WriteSessionTime(w, s.recordingTime);
    WriteTextField(w, s.videoFile, kNameChars);
    WriteTextField(w, s.trackFile, kNameChars);
    const int pairs = e.IsVersionAtLeast4_1_5() ? 3 : e.IsVersionAtLeast4_1_4() ? 1 : 0;
    for (int p = 0; p < pairs; ++p)
        for (const std::string& name : s.photometryFiles[p]) WriteTextField(w, name, kNameChars);
    if (e.version >= DatabaseVersion{4, 1, 1}) WriteTextField(w, s.sceneFile, kNameChars);
    if (e.IsVersionAtLeast4_1_2()) WriteTextField(w, s.calibrationFile, kNameChars);
    if (e.IsVersionAtLeast4_1_6()) WriteTextField(w, s.displayFile, kNameChars);
    // One value per template, in template order, matched by kind.
    std::size_t v = 0, c = 0;
    for (std::int32_t type : e.templates.types) {
        const DescriptorList& list = type == kDescrComment ? s.variables.comments : s.variables.values;
        std::size_t& i = type == kDescrComment ? c : v;
        // A value that is absent or of another kind is replaced by a blank of the template's kind,
        // so the record keeps its full length and the values after it stay at their offsets.
        if (i < list.size() && list[i]->GetType() == type) {
            WriteDescriptorValue(w, *list[i]);
        } else {
            auto blank = HZN_BasicDescr::Create(type);
            if (blank) WriteDescriptorValue(w, *blank);
        }
        // Advances even when a blank was written, because the counter stands for the templates of
        // this group passed so far, not for the values used.
        ++i;
    }
}

// The count in the header comes from the sessions actually held, not from storedSessionCount. The
// index may be null when the positions are not wanted.
std::vector<std::uint8_t> EncodeExperimentFile(const HZN_Experiment& e, std::vector<SessionIndexEntry>* index)
{
    ByteWriter w;
    const auto head = EncodeExperimentHeader(e, static_cast<std::int32_t>(e.sessions.size()));
    w.Bytes(head);
    if (index) index->clear();
    for (const auto& s : e.sessions) {
        // The size before the record is written is its position. The header is already in the
        // buffer, so this counts from the start of the file.
        if (index) index->push_back({s->identifier, static_cast<std::int64_t>(w.size())});
        EncodeSessionRecord(w, e, *s);
    }
    return w.Take();
}

std::vector<std::uint8_t> EncodeSessionIndex(std::span<const SessionIndexEntry> entries)
{
    ByteWriter w;
    w.I32(static_cast<std::int32_t>(entries.size()));
    for (const auto& en : entries) {
        w.I32(en.identifier);
        w.I64(en.position);
    }
    return w.Take();
}

// Each overlay takes a 4-byte number, a 40-byte name and a 200-byte description, 244 bytes in all.
std::vector<std::uint8_t> EncodeOverlayList(const HZN_Experiment& e)
{
    ByteWriter w;
    w.I32(static_cast<std::int32_t>(e.overlays.size()));
    for (const auto& o : e.overlays) {
        w.I32(o->GetNumber());
        WriteTextField(w, o->GetName(), kNameChars);
        WriteTextField(w, o->GetDescription(), kCommentChars);
    }
    return w.Take();
}

// Fills e directly while reading, so after a failure it holds only part of the header. A caller
// that must keep its experiment decodes into a temporary, as AppendSessionRecord does. Sessions
// and overlays in e are not touched. On success the reader stands at the first session record.
bool DecodeExperimentHeader(ByteReader& r, HZN_Experiment& e, std::string* error)
{
    e.version.major = r.U8();
    e.version.minor = r.U8();
    e.version.patch = r.U16();
    e.number = r.I32();
    e.creationTime = ReadSessionTime(r);
    e.storedSessionCount = r.I32();
    e.descriptors.Clear();
    e.templates.Clear();
    const std::int32_t d = r.I32();
    // kNameChars + 8 is the smallest possible descriptor: name, kind and a 4-byte value. A count
    // that could not fit in the remaining bytes is refused before the loop starts.
    if (!r.Ok() || d < 0 || d > kMaxStoredCount || !r.Fits(static_cast<std::uint64_t>(d), kNameChars + 8))
        return Fail(error, "the experiment file's header is damaged");
    for (std::int32_t i = 0; i < d; ++i) {
        const std::string name = r.FixedString(kNameChars);
        // The kind decides which class is created, so the name, which comes first in the file, is
        // held back until the object exists.
        auto descr = HZN_BasicDescr::Create(r.I32());
        if (!descr || !r.Ok()) return Fail(error, "descriptor " + std::to_string(i + 1) + " is damaged");
        descr->SetName(name);
        if (!ReadDescriptorValue(r, *descr))
            return Fail(error, "descriptor " + std::to_string(i + 1) + " is cut short");
        e.descriptors.Add(std::move(descr));
    }
    const std::int32_t v = r.I32();
    // Only 4 bytes are added to the name here, since a template has a kind but no value.
    if (!r.Ok() || v < 0 || v > kMaxStoredCount || !r.Fits(static_cast<std::uint64_t>(v), kNameChars + 4))
        return Fail(error, "the session-variable list is damaged");
    for (std::int32_t i = 0; i < v; ++i) {
        const std::string name = r.FixedString(kNameChars);
        auto t = HZN_BasicDescr::Create(r.I32());
        if (!t || !r.Ok()) return Fail(error, "session variable " + std::to_string(i + 1) + " is damaged");
        t->SetName(name);
        e.templates.Add(std::move(t));
    }
    return true;
}

bool DecodeSessionIndex(std::span<const std::uint8_t> bytes, std::vector<SessionIndexEntry>& out, std::string* error)
{
    ByteReader r(bytes);
    out.clear();
    const std::int32_t n = r.I32();
    // The check precedes the reserve below, so a damaged count of a billion in a short file is
    // refused instead of requesting memory for it.
    if (!r.Ok() || n < 0 || !r.Fits(static_cast<std::uint64_t>(n), kIndexEntryBytes))
        return Fail(error, "the session index is damaged");
    out.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        SessionIndexEntry en;
        en.identifier = r.I32();
        en.position = r.I64();
        out.push_back(en);
    }
    return true;
}

// Needs e to carry the version and templates from the file's header. Variables are added to s
// without clearing it first, so s must come in without any. For a deleted record only the session
// number is set, and the reader stays just after the status.
RecordStatus DecodeSessionRecord(ByteReader& r, const HZN_Experiment& e, HZN_Trial& s)
{
    s.sessionNumber = r.I32();
    const std::int16_t status = r.I16();
    // Tested before the status is judged: a record cut off here must count as damaged, not as
    // deleted.
    if (!r.Ok()) return RecordStatus::kDamaged;
    if (status != 1) return RecordStatus::kDeleted;
    s.sourceIndex = r.U16();
    if (e.IsVersionAtLeast4_1_4()) s.photometrySources[k465nm] = r.I32();
    if (e.IsVersionAtLeast4_1_5()) {
        s.photometrySources[k410nm] = r.I32();
        s.photometrySources[k560nm] = r.I32();
    }
    s.recordingTime = ReadSessionTime(r);
    s.videoFile = r.FixedString(kNameChars);
    s.trackFile = r.FixedString(kNameChars);
    const int pairs = e.IsVersionAtLeast4_1_5() ? 3 : e.IsVersionAtLeast4_1_4() ? 1 : 0;
    for (int p = 0; p < pairs; ++p)
        for (std::string& name : s.photometryFiles[p]) name = r.FixedString(kNameChars);
    if (e.version >= DatabaseVersion{4, 1, 1}) s.sceneFile = r.FixedString(kNameChars);
    if (e.IsVersionAtLeast4_1_2()) s.calibrationFile = r.FixedString(kNameChars);
    if (e.IsVersionAtLeast4_1_6()) s.displayFile = r.FixedString(kNameChars);
    // Names and kinds come from the templates, as the record holds the bare values. The resulting
    // variables are in template order, which SessionVariable relies on to find them.
    for (const HZN_BasicDescr* t : e.templates.InFileOrder()) {
        auto value = HZN_BasicDescr::Create(t->GetType());
        if (!value) return RecordStatus::kDamaged;
        value->SetName(t->GetName());
        if (!ReadDescriptorValue(r, *value)) return RecordStatus::kDamaged;
        s.variables.Add(std::move(value));
    }
    // The fixed fields above are read without a check of their own. This catches a record cut
    // short when there are no templates whose values would have shown it.
    return r.Ok() ? RecordStatus::kLive : RecordStatus::kDamaged;
}

bool DecodeOverlayList(std::span<const std::uint8_t> bytes, HZN_Experiment& e, std::string* error)
{
    ByteReader r(bytes);
    const std::int32_t n = r.I32();
    if (!r.Ok() || n < 0 || !r.Fits(static_cast<std::uint64_t>(n), kOverlayEntryBytes))
        return Fail(error, "the overlay list is damaged");
    // Cleared only once the count has been accepted, so a damaged list leaves the overlays already
    // in memory as they were.
    e.overlays.clear();
    for (std::int32_t i = 0; i < n; ++i) {
        auto o = std::make_unique<HZN_Overlay>();
        o->SetNumber(r.I32());
        o->SetName(r.FixedString(kNameChars));
        o->SetDescription(r.FixedString(kCommentChars));
        e.overlays.push_back(std::move(o));
    }
    return true;
}

// Clears each stored name that is not one plain path component, so that it cannot be joined to a
// folder and lead elsewhere. A track file stored as "a/b", for instance, is emptied, the session
// is excluded and the result is 1.
int RefuseUnsafeFileNames(HZN_Trial& s)
{
    int refused = 0;
    auto check = [&](std::string& name, bool needed) {
        // An empty name means that there is no such file and is not counted as refused.
        if (name.empty() || IsSafePathComponent(name, kNameChars)) return;
        BRENNOT_LOG_CODED(storelog::kUnsafeName,
                          "Session %d: the file name \"%s\" is not a plain file name; "
                          "it is not used.",
                          s.sessionNumber, name.c_str());
        name.clear();
        ++refused;
        // Without its track, scene or calibration file the session is taken out; a refused video,
        // photometry or display name leaves it included.
        if (needed) s.included = false;
    };
    check(s.videoFile, false);
    check(s.trackFile, true);
    for (auto& pair : s.photometryFiles)
        for (std::string& name : pair) check(name, false);
    check(s.sceneFile, true);
    check(s.calibrationFile, true);
    check(s.displayFile, false);
    return refused;
}

// The size is taken by seeking to the end and compared with the limit before memory is allocated.
// An empty file is a success with no bytes; whether that is acceptable is for the decoder to
// judge.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes, std::string* error,
                   std::size_t limit)
{
    bytes.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(error, "cannot open " + path.string());
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::streamoff>(in.tellg());
    // A failed seek or tell gives -1, which is caught here as well, before the cast to an unsigned
    // size.
    if (size < 0 || static_cast<std::uint64_t>(size) > limit) return Fail(error, path.string() + " is too large");
    in.seekg(0);
    bytes.resize(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
        return Fail(error, "cannot read " + path.string());
    return true;
}

bool SaveStoreFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::string* error)
{
    // Gathered locally so that the log line has the reason even when the caller passed no error
    // string.
    std::string why;
    if (!platform::replaceFileContents(path, bytes, &why)) {
        BRENNOT_LOG_CODED(storelog::kSaveFailed, "Cannot save %s: %s", path.c_str(), why.c_str());
        return Fail(error, why);
    }
    // Stored files rest read-only; the in-place writers lift the mark for the time of their write
    // and set it again.
    platform::markReadOnly(path);
    return true;
}

// Builds the folders first and then writes the three store files from e. Besides the disk it
// changes e: a missing Master overlay is added, and the session count and record positions are set
// to match the file.
bool CreateExperimentFolder(const std::filesystem::path& root, HZN_Experiment& e, std::string* error)
{
    if (!IsSafePathComponent(e.name, kNameChars))
        return Fail(error, "\"" + e.name + "\" cannot name an experiment folder");
    const ExperimentPaths paths(root, e.name);
    std::error_code ec;
    // Must come before undo can run. Since the folder is known to be new, removing the whole tree
    // after a failure cannot take an earlier experiment with it.
    if (std::filesystem::exists(paths.folder, ec)) return Fail(error, paths.folder.string() + " already exists");
    if (e.overlays.empty()) {
        auto master = std::make_unique<HZN_Overlay>();
        master->SetNumber(0);
        master->SetName("Master");
        master->SetDescription("Overlay for recording");
        e.overlays.push_back(std::move(master));
    }
    // A folder made only in part is removed again: the next try finds no
    // folder of that name in its way.
    auto undo = [&](const std::string& why) {
        DeleteFolderTree(paths.folder, false);
        return Fail(error, "cannot create the experiment " + e.name + " (" + why + "); nothing was kept");
    };
    // Both calls return false when nothing was created, so a folder that is already there counts
    // as a failure too.
    if (!std::filesystem::create_directories(paths.folder / "Overlays", ec) ||
        !std::filesystem::create_directory(paths.Results(), ec))
        return undo(ec.message());
    for (const auto& o : e.overlays) {
        std::filesystem::create_directory(paths.OverlayFolder(o->GetNumber()), ec);
        // Here only the error code is tested. An overlay folder that already exists makes the call
        // return false without an error, and that is accepted.
        if (ec) return undo("an overlay folder: " + ec.message());
    }
    e.storedSessionCount = static_cast<std::int32_t>(e.sessions.size());
    std::vector<SessionIndexEntry> index;
    const auto xf = EncodeExperimentFile(e, &index);
    // The index entries were pushed in session order, so entry i belongs to session i.
    // WriteSessionVariableInPlace later compares these positions with the index on disk.
    for (std::size_t i = 0; i < index.size(); ++i) e.sessions[i]->recordPosition = index[i].position;
    std::string why;
    if (!SaveStoreFile(paths.experiment, xf, &why) || !SaveStoreFile(paths.index, EncodeSessionIndex(index), &why) ||
        !SaveStoreFile(paths.overlays, EncodeOverlayList(e), &why))
        return undo(why);
    return true;
}

// Reads both files whole, adds the record and its index entry in memory and replaces both files.
// Records already stored keep their positions because the new one goes to the end. The session is
// not added to e.sessions here; that is left to the caller.
bool AppendSessionRecord(const ExperimentPaths& paths, HZN_Experiment& e, HZN_Trial& s, std::string* error)
{
    std::vector<std::uint8_t> xf, ix;
    if (!ReadWholeFile(paths.experiment, xf, error) || !ReadWholeFile(paths.index, ix, error)) return false;
    HZN_Experiment onDisk;
    ByteReader head(xf);
    std::vector<SessionIndexEntry> entries;
    if (!DecodeExperimentHeader(head, onDisk, error) || !DecodeSessionIndex(ix, entries, error)) return false;
    // The record is encoded in the layout of e.version; in a file of another version its fields
    // would be read at the wrong places.
    if (onDisk.version != e.version) return Fail(error, "the experiment file changed on disk");

    ByteWriter record;
    EncodeSessionRecord(record, e, s);
    const std::int64_t position = static_cast<std::int64_t>(xf.size());
    xf.insert(xf.end(), record.data().begin(), record.data().end());
    // Counts on from the number in the file, not from the one in memory.
    const std::int32_t count = onDisk.storedSessionCount + 1;
    // Overwrites the header's count in place, lowest byte first, as the reader expects it. A count
    // of 300 becomes the bytes 44, 1, 0, 0.
    for (int i = 0; i < 4; ++i) xf[kSessionCountOffset + i] = static_cast<std::uint8_t>(count >> (8 * i));
    entries.push_back({s.identifier, position});
    // The experiment file is replaced first. If that fails the index is untouched, so it does not
    // name a position beyond the end of the stored file.
    if (!SaveStoreFile(paths.experiment, xf, error)) return false;
    if (!SaveStoreFile(paths.index, EncodeSessionIndex(entries), error)) return false;
    // Memory follows only after both files are saved; after a failure e and s still hold their
    // former count and position.
    e.storedSessionCount = count;
    s.recordPosition = position;
    return true;
}

}  // namespace brennot
