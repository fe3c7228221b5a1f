/*
 * Renames, deletes and patches stored experiments on disk. A rename builds a list of moves from
 * the experiment's version, checks every source and target, then carries the moves out while
 * recording them for undo. The in-place writers share one pattern: compute a byte offset from the
 * record kinds held in memory, confirm that the file on disk still matches that memory, lift the
 * read-only mark, overwrite one field of fixed width and set the mark again. The offsets repeat
 * the layout that the encoders in ExperimentFiles.cpp produce, so a change to either must be made
 * in both.
 */
#include "experiments/ExperimentEdits.h"

#include <fstream>
#include <system_error>
#include <vector>

#include "experiments/ExperimentFiles.h"
#include "experiments/StoreNames.h"
#include "platform/BinaryIO.h"
#include "platform/FileOps.h"

namespace brennot {

namespace fs = std::filesystem;

namespace {

bool Fail(std::string* error, const std::string& text)
{
    if (error) *error = text;
    return false;
}

// Looks at the entry itself and not through a link, so a link whose target is gone still counts as
// existing and blocks a rename onto its name.
bool Exists(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

/// One move of a rename, relative to the experiment folder; `folder` moves
/// the folder itself.
struct Move {
    fs::path from, to;
    bool optional = false;
    bool folder = false;
    const char* message = kRenameFailedA;
};

// Lists the moves in the order they must run. Paths are relative to the experiment folder,
// whichever name it carries at that moment; o is the old name and w the new one. With two sources,
// "A" to "B" gives A1.bnbg to B1.bnbg and A2.bnbg to B2.bnbg among the file moves.
std::vector<Move> RenamePlan(const HZN_Experiment& e, const std::string& o, const std::string& w, int sources)
{
    std::vector<Move> plan;
    auto file = [&](const fs::path& dir, const std::string& suffix, bool optional, const char* message) {
        plan.push_back({dir / (o + suffix), dir / (w + suffix), optional, false, message});
    };
    auto backgrounds = [&](const fs::path& dir, const char* message) {
        for (int i = 1; i <= sources; ++i) file(dir, std::to_string(i) + ".bnbg", true, message);
    };
    // Older layouts keep their files directly in the experiment folder and rename them first, the
    // folder last. These file moves therefore run under the old folder name.
    if (!e.IsVersionAtLeast4_1_2()) {
        backgrounds({}, kRenameFailedA);
        for (const char* s : {".bnxf", ".bnif", ".bnst"}) file({}, s, false, kRenameFailedB);
        plan.push_back({{}, {}, false, true, kRenameFailedB});
        return plan;
    }
    // From 4.1.2 on the folder goes first, so each file move after it runs under the new folder
    // name. RenameStoredExperiment tracks this switch while it works through the plan.
    plan.push_back({{}, {}, false, true, kRenameFailedA});
    for (const auto& overlay : e.overlays) {
        const fs::path dir = fs::path("Overlays") / std::to_string(overlay->GetNumber());
        file(dir, ".bnst", true, kRenameFailedA);
        if (e.IsVersionAtLeast4_1_3()) {
            file(dir, ".bnes", true, kRenameFailedA);
            file(dir, ".bnap", true, kRenameFailedA);
        }
    }
    // Backgrounds exist only for overlay 0 in this layout, so they are listed once and not inside
    // the overlay loop.
    backgrounds(fs::path("Overlays") / "0", kRenameFailedA);
    for (const char* s : {".bnxf", ".bnif", ".bnov"}) file({}, s, false, kRenameFailedA);
    return plan;
}

// The check for the target comes first because a file system rename may silently replace an
// existing file.
bool RenamePath(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    if (Exists(to)) return false;
    fs::rename(from, to, ec);
    return !ec;
}

}  // namespace

bool RenameStoredExperiment(const fs::path& root, HZN_Experiment& e, const std::string& newName, int sourceCount,
                            std::string* message, const PathMove& move)
{
    const std::string old = e.name;
    if (newName == old) return true;
    if (!e.IsVersion4_0_0() && !e.IsVersion4_1_0() && !e.IsVersion4_1_1() && !e.IsVersionAtLeast4_1_2()) return true;
    // The new name becomes a folder under the root: one plain component only.
    if (!IsSafePathComponent(newName, kNameChars) || !IsSafePathComponent(old, kNameChars))
        return Fail(message, kRenameFailedA);
    const fs::path o = root / old, w = root / newName;
    std::error_code ec;
    // The experiment folder must be a real directory. A link is refused, since the moves inside it
    // would act on whatever it leads to.
    if (fs::is_symlink(o, ec) || !fs::is_directory(o, ec) || Exists(w)) return Fail(message, kRenameFailedA);

    // Every move is checked before the first is made.
    std::vector<Move> plan = RenamePlan(e, old, newName, sourceCount);
    // Absent optional files leave the plan here, so the loop below can treat every remaining file
    // as required. An overlay without a settings file, for example, does not stop the rename.
    std::erase_if(plan, [&](const Move& m) { return !m.folder && m.optional && !Exists(o / m.from); });
    for (const Move& m : plan) {
        // The folder's own source and target were checked above, and its from and to are empty in
        // the plan.
        if (m.folder) continue;
        if (!Exists(o / m.from) || Exists(o / m.to)) return Fail(message, m.message);
    }
    // The moves, undone in reverse order when one fails.
    std::vector<std::pair<fs::path, fs::path>> done;
    bool folderMoved = false;
    for (const Move& m : plan) {
        // Renaming "A" to "B" at 4.1.2 moves A to B and then B/A.bnxf to B/B.bnxf; at 4.1.1 it
        // moves A/A.bnxf to A/B.bnxf and then A to B. The base path follows the folder as soon as
        // it has moved.
        const fs::path base = folderMoved ? w : o;
        const fs::path from = m.folder ? o : base / m.from, to = m.folder ? w : base / m.to;
        if (Exists(to) || !(move ? move(from, to) : RenamePath(from, to))) {
            // Reverse order matters because the recorded paths are full paths valid at the time of
            // each move. Files moved under the new folder must go back while that folder still has
            // its new name.
            for (auto it = done.rbegin(); it != done.rend(); ++it) fs::rename(it->second, it->first, ec);
            return Fail(message, m.message);
        }
        done.emplace_back(from, to);
        folderMoved = folderMoved || m.folder;
    }
    // The name in memory changes only after the last move, so a failed rename leaves the
    // experiment pointing at its old folder.
    e.name = newName;
    return true;
}

// Works depth first: entries go before the folder that holds them. It reports nothing; an entry
// that cannot be removed keeps its parent folders in place, because remove refuses a folder that
// is not empty. DeleteExperimentFolder relies on that and only has to look at the top folder
// afterwards.
void DeleteFolderTree(const fs::path& folder, bool keepTop)
{
    std::error_code ec;
    const fs::file_status top = fs::symlink_status(folder, ec);
    if (ec || !fs::exists(top)) return;
    if (fs::is_symlink(top) || !fs::is_directory(top)) {
        // A link goes as a link; a plain file is made writable first.
        if (!fs::is_symlink(top)) platform::markWritable(folder);
        if (!keepTop) fs::remove(folder, ec);
        return;
    }
    std::vector<fs::path> entries;
    // The paths are collected before anything is deleted, because a directory iterator gives no
    // promise about entries that vanish while it runs.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    for (const fs::path& p : entries) DeleteFolderTree(p, false);
    if (!keepTop) fs::remove(folder, ec);
}

bool DeleteExperimentFolder(const fs::path& root, const std::string& name, std::string* error)
{
    if (!IsSafePathComponent(name, kNameChars)) return Fail(error, "\"" + name + "\" does not name a folder");
    const fs::path folder = root / name;
    std::error_code ec;
    // Checked here because DeleteFolderTree would remove a top-level link as a link, leaving the
    // real folder behind while the delete looked complete.
    if (fs::is_symlink(folder, ec)) return Fail(error, folder.string() + " is a link, not an experiment folder");
    DeleteFolderTree(folder, false);
    if (Exists(folder)) return Fail(error, "cannot delete everything in " + folder.string());
    return true;
}

// ---- In-place writes ---------------------------------------------------------------

namespace {

// Bytes that follow the name and kind of a record. These widths must equal what
// WriteDescriptorValue in ExperimentFiles.cpp writes for the same kind. A kind not listed counts
// as 0 bytes.
std::int64_t ValueBytes(std::int32_t type)
{
    switch (type) {
    case kDescrInt:
    case kDescrFloat: return 4;
    case kDescrText: return static_cast<std::int64_t>(kTextChars);
    case kDescrComment: return static_cast<std::int64_t>(kCommentChars);
    default: return 0;
    }
}

/// The start of the record at file position `entry` (-1 past the end).
std::int64_t RecordStart(const HZN_Experiment& e, std::size_t entry)
{
    const std::vector<std::int32_t>& types = e.descriptors.types;
    if (entry >= types.size()) return -1;
    // The fixed header takes 30 bytes: version 4, experiment number 4, creation time 14, session
    // count 4 and descriptor count 4.
    std::int64_t at = 30;
    // Each record is a 40-byte name, a 4-byte kind and its value. With the kinds integer, text,
    // float, entry 2 starts at 30 + (44 + 4) + (44 + 30) = 152.
    for (std::size_t i = 0; i < entry; ++i) at += 44 + ValueBytes(types[i]);
    return at;
}

/// The file position of descriptor k (the k-th entry that is not a comment).
std::int64_t EntryOfDescriptor(const HZN_Experiment& e, int k)
{
    // Comments take a place in the file but not in the numbering of k. With the kinds integer,
    // comment, float, descriptor 1 is entry 2.
    int seen = 0;
    const std::vector<std::int32_t>& types = e.descriptors.types;
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (types[i] == kDescrComment) continue;
        if (seen++ == k) return static_cast<std::int64_t>(i);
    }
    return -1;
}

// Shared by the three descriptor writers. An offset of -1 from DescriptorOffsets arrives here
// unchecked and is turned into an error, so callers need not test it themselves. The field must
// already be padded to its full width, since the bytes after it belong to the next field.
bool WriteField(const fs::path& root, const HZN_Experiment& e, std::int64_t at, const std::vector<std::uint8_t>& field,
                std::string* error)
{
    if (at < 0 || field.empty()) return Fail(error, "the experiment has no such field");
    if (!IsSafePathComponent(e.name, kNameChars)) return Fail(error, "\"" + e.name + "\" does not name a folder");
    const ExperimentPaths paths(root, e.name);
    // The file must still be the one in memory: its version and record
    // kinds, and long enough for the field.
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(paths.experiment, bytes, error)) return false;
    // The header is decoded into a separate object, so the comparison leaves the experiment in
    // memory untouched.
    HZN_Experiment onDisk;
    platform::ByteReader r(bytes);
    if (!DecodeExperimentHeader(r, onDisk, error)) return false;
    // The offset was computed from the kinds in memory. If the file held other kinds, or the same
    // ones in another order, the write would land in the middle of some other field.
    if (onDisk.version != e.version || onDisk.descriptors.types != e.descriptors.types)
        return Fail(error, paths.experiment.string() + " no longer holds the descriptors shown");
    if (static_cast<std::uint64_t>(at) + field.size() > bytes.size())
        return Fail(error, paths.experiment.string() + " is shorter than its descriptors");
    const bool wasReadOnly = platform::isReadOnly(paths.experiment);
    if (wasReadOnly && !platform::markWritable(paths.experiment, error)) return false;
    bool ok = false;
    {
        // Opening for both input and output keeps the existing content; output alone would
        // truncate the file. The inner block closes the stream before the read-only mark is set
        // again.
        std::fstream f(paths.experiment, std::ios::in | std::ios::out | std::ios::binary);
        if (f) {
            f.seekp(at);
            f.write(reinterpret_cast<const char*>(field.data()), static_cast<std::streamsize>(field.size()));
            f.flush();
            ok = static_cast<bool>(f);
        }
    }
    if (wasReadOnly) platform::markReadOnly(paths.experiment);
    return ok || Fail(error, "cannot write " + paths.experiment.string());
}

std::vector<std::uint8_t> TextField(const std::string& text, std::size_t width)
{
    platform::ByteWriter w;
    WriteTextField(w, text, width);
    return w.data();
}

// k indexes the list of values, which holds no comments, and so matches the numbering
// EntryOfDescriptor uses on the kinds.
const HZN_BasicDescr* Descriptor(const HZN_Experiment& e, int k)
{
    const DescriptorList& v = e.descriptors.values;
    return k >= 0 && k < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(k)].get() : nullptr;
}

}  // namespace

std::int64_t DescriptorOffsets::Name(const HZN_Experiment& e, int k)
{
    const std::int64_t entry = EntryOfDescriptor(e, k);
    return entry < 0 ? -1 : RecordStart(e, static_cast<std::size_t>(entry));
}

// The value follows the name and kind, 44 bytes after the start of the record.
std::int64_t DescriptorOffsets::Value(const HZN_Experiment& e, int k)
{
    const std::int64_t name = Name(e, k);
    return name < 0 ? -1 : name + 44;
}

std::int64_t DescriptorOffsets::Comment(const HZN_Experiment& e)
{
    const std::vector<std::int32_t>& types = e.descriptors.types;
    for (std::size_t i = 0; i < types.size(); ++i)
        if (types[i] == kDescrComment) return RecordStart(e, i) + 44;
    return -1;
}

// The new name is taken from memory, so the caller sets it on the descriptor before calling. The
// same holds for the other in-place writers and their values.
bool WriteDescriptorNameInPlace(const fs::path& root, const HZN_Experiment& e, int k, std::string* error)
{
    const HZN_BasicDescr* d = Descriptor(e, k);
    if (!d) return Fail(error, "the experiment has no such descriptor");
    return WriteField(root, e, DescriptorOffsets::Name(e, k), TextField(d->GetName(), kNameChars), error);
}

bool WriteDescriptorValueInPlace(const fs::path& root, const HZN_Experiment& e, int k, std::string* error)
{
    const HZN_BasicDescr* d = Descriptor(e, k);
    if (!d) return Fail(error, "the experiment has no such descriptor");
    // The switch must produce as many bytes as ValueBytes gives for the kind: 4, 4 or 30.
    platform::ByteWriter w;
    switch (d->GetType()) {
    case kDescrInt: w.I32(d->GetIntValue()); break;
    case kDescrFloat: w.F32(d->GetFloatValue()); break;
    case kDescrText: WriteTextField(w, d->GetTextValue(), kTextChars); break;
    default: return true;  // nothing stored for other kinds
    }
    return WriteField(root, e, DescriptorOffsets::Value(e, k), w.data(), error);
}

bool WriteExperimentCommentInPlace(const fs::path& root, const HZN_Experiment& e, std::string* error)
{
    if (e.descriptors.comments.empty()) return Fail(error, "the experiment has no comment");
    // The front of the comment list and the first comment record in the file are the same entry,
    // as both follow file order.
    return WriteField(root, e, DescriptorOffsets::Comment(e),
                      TextField(e.descriptors.comments.front()->GetTextValue(), kCommentChars), error);
}

std::int64_t SessionVariableOffset(const HZN_Experiment& e, int t)
{
    const std::vector<std::int32_t>& types = e.templates.types;
    if (t < 0 || t >= static_cast<int>(types.size())) return -1;
    // Number, status and source; the photometry sources; the time; the
    // video and track names; the photometry name pairs; scene, calibration
    // and display names (as EncodeSessionRecord writes them).
    std::int64_t at = 4 + 2 + 2;
    if (e.IsVersionAtLeast4_1_4()) at += 4;
    if (e.IsVersionAtLeast4_1_5()) at += 8;
    at += 14 + 2 * static_cast<std::int64_t>(kNameChars);
    const int pairs = e.IsVersionAtLeast4_1_5() ? 3 : e.IsVersionAtLeast4_1_4() ? 1 : 0;
    at += pairs * 2 * static_cast<std::int64_t>(kNameChars);
    if (e.version >= DatabaseVersion{4, 1, 1}) at += kNameChars;
    if (e.IsVersionAtLeast4_1_2()) at += kNameChars;
    if (e.IsVersionAtLeast4_1_6()) at += kNameChars;
    // Session values carry no name or kind of their own, unlike the descriptors in the header, so
    // only the value widths add up here.
    for (int i = 0; i < t; ++i) at += ValueBytes(types[static_cast<std::size_t>(i)]);
    return at;
}

int SessionCommentTemplate(const HZN_Experiment& e)
{
    const std::vector<std::int32_t>& types = e.templates.types;
    for (std::size_t i = 0; i < types.size(); ++i)
        if (types[i] == kDescrComment) return static_cast<int>(i);
    return -1;
}

namespace {

/// Entry `t` (in the order of `types`) of a set whose values and comments
/// are kept in two lists, each in that order.
const HZN_BasicDescr* EntryOf(const std::vector<std::int32_t>& types, const DescriptorSet& set, int t)
{
    if (t < 0 || t >= static_cast<int>(types.size())) return nullptr;
    const bool comment = types[static_cast<std::size_t>(t)] == kDescrComment;
    std::size_t n = 0;
    // Counts the earlier entries of the same group, which gives the position in that group's list.
    // With the kinds integer, comment, text, entry 2 has one value before it and is values[1],
    // while entry 1 is comments[0].
    for (int i = 0; i < t; ++i) n += (types[static_cast<std::size_t>(i)] == kDescrComment) == comment ? 1 : 0;
    const DescriptorList& list = comment ? set.comments : set.values;
    // A session may hold fewer variables than there are templates, or one of another kind at this
    // place. Null keeps a caller from writing a value of the wrong width.
    if (n >= list.size() || list[n]->GetType() != types[static_cast<std::size_t>(t)]) return nullptr;
    return list[n].get();
}

}  // namespace

const HZN_BasicDescr* SessionTemplate(const HZN_Experiment& e, int t)
{
    return EntryOf(e.templates.types, e.templates, t);
}

const HZN_BasicDescr* SessionVariable(const HZN_Experiment& e, const HZN_Trial& s, int t)
{
    return EntryOf(e.templates.types, s.variables, t);
}

HZN_BasicDescr* SessionVariable(const HZN_Experiment& e, HZN_Trial& s, int t)
{
    // Casting const away is valid because the entry belongs to s, which came in non-const.
    return const_cast<HZN_BasicDescr*>(SessionVariable(e, static_cast<const HZN_Trial&>(s), t));
}

// Finds the record through the session index on disk, verifies it by identifier, number and
// status, and then overwrites the value at the record's start plus SessionVariableOffset. All
// refusals that concern the index come before the experiment file is made writable.
bool WriteSessionVariableInPlace(const fs::path& root, const HZN_Experiment& e, int k, int t, std::string* error)
{
    if (k < 0 || k >= static_cast<int>(e.sessions.size())) return Fail(error, "the experiment has no such session");
    const HZN_Trial& s = *e.sessions[static_cast<std::size_t>(k)];
    const HZN_BasicDescr* d = SessionVariable(e, s, t);
    const std::int64_t offset = SessionVariableOffset(e, t);
    if (!d || offset < 0) return Fail(error, "the session has no such variable");
    if (!IsSafePathComponent(e.name, kNameChars)) return Fail(error, "\"" + e.name + "\" does not name a folder");
    platform::ByteWriter w;
    switch (d->GetType()) {
    case kDescrInt: w.I32(d->GetIntValue()); break;
    case kDescrFloat: w.F32(d->GetFloatValue()); break;
    case kDescrText: WriteTextField(w, d->GetTextValue(), kTextChars); break;
    default: WriteTextField(w, d->GetTextValue(), kCommentChars); break;
    }
    const ExperimentPaths paths(root, e.name);
    // The index entry of the session: its identifier and its record's place.
    std::vector<std::uint8_t> index;
    if (!ReadWholeFile(paths.index, index, error)) return false;
    // The index starts with a 4-byte count, followed by entries of a 4-byte identifier and an
    // 8-byte position. Session 2 is therefore at 4 + 2 * 12 = 28. This needs e.sessions to be in
    // index order.
    const std::size_t entry = 4 + kIndexEntryBytes * static_cast<std::size_t>(k);
    if (entry + kIndexEntryBytes > index.size())
        return Fail(error, paths.index.string() + " has no entry for the session");
    platform::ByteReader ri(std::span<const std::uint8_t>(index).subspan(entry));
    const std::int32_t identifier = ri.I32();
    const std::int64_t start = ri.I64();
    // A negative recordPosition means that no position is known in memory; the identifier alone
    // must then match.
    if (identifier != s.identifier || start < 0 || (s.recordPosition >= 0 && start != s.recordPosition))
        return Fail(error, paths.index.string() + " no longer names the session at its place");
    const bool wasReadOnly = platform::isReadOnly(paths.experiment);
    if (wasReadOnly && !platform::markWritable(paths.experiment, error)) return false;
    // Collects the failure text instead of returning at once, so that every path after the mark
    // was lifted reaches the line that sets it again. Empty means the write succeeded.
    std::string why;
    {
        std::fstream f(paths.experiment, std::ios::in | std::ios::out | std::ios::binary);
        // Holds the first two fields of a record, the 4-byte session number and the 2-byte status.
        std::uint8_t head[6] = {};
        if (!f) {
            why = "cannot open " + paths.experiment.string() + " for update";
        } else if (!f.seekg(start) || !f.read(reinterpret_cast<char*>(head), sizeof head)) {
            why = paths.experiment.string() + " is shorter than the session's record";
        } else {
            platform::ByteReader rh(head);
            const std::int32_t number = rh.I32();
            const std::int16_t status = rh.I16();
            if (number != s.sessionNumber || status != 1) {
                why = paths.experiment.string() + " no longer holds the session's record at its place";
            } else {
                f.seekg(0, std::ios::end);
                const std::int64_t size = static_cast<std::int64_t>(f.tellg());
                const std::int64_t at = start + offset;
                const auto bytes = static_cast<std::int64_t>(w.size());
                // A write past the end would make the file grow instead of failing, so the size is
                // compared first.
                if (at + bytes > size) {
                    why = paths.experiment.string() + " is shorter than the session's record";
                } else {
                    f.seekp(at);
                    f.write(reinterpret_cast<const char*>(w.data().data()), static_cast<std::streamsize>(bytes));
                    f.flush();
                    // A write that fell short is not done.
                    if (!f || static_cast<std::int64_t>(f.tellp()) != at + bytes)
                        why = "cannot write " + paths.experiment.string();
                }
            }
        }
    }
    if (wasReadOnly) platform::markReadOnly(paths.experiment);
    return why.empty() || Fail(error, why);
}

}  // namespace brennot
