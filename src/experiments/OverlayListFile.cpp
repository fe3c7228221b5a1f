/*
 * Reads, rewrites and patches the overlay list file of an experiment, and carries out the overlay
 * manager's edits on three places that must agree: the list file, the experiment in memory and the
 * overlay folders. Edits write the file before they touch the memory that other code sees, or undo
 * the memory change when the write fails. When the browsing list shows the same root, a successful
 * edit is repeated there so both lists stay alike. The settings port is called to load settings,
 * with the list's flags raised around the calls that need them.
 */
#include "experiments/OverlayListFile.h"

#include <algorithm>
#include <system_error>

#include "experiments/ExperimentEdits.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/HZN_ExperimentList.h"
#include "experiments/SceneFiles.h"
#include "experiments/StoreNames.h"
#include "platform/FileOps.h"

namespace brennot {

namespace fs = std::filesystem;

namespace {

// Returns false in every case, so a caller can refuse and give its reason in one return statement.
// A null error just drops the text.
bool Fail(std::string* error, const std::string& text)
{
    if (error) *error = text;
    return false;
}

/// Copies a store file into an overlay folder, read-only there. A missing
/// source is no failure (nothing to copy).
bool CopyStoreFile(const fs::path& from, const fs::path& to, std::string* error)
{
    std::error_code ec;
    if (!fs::is_regular_file(from, ec)) return true;
    std::vector<std::uint8_t> bytes;
    return ReadWholeFile(from, bytes, error) && SaveStoreFile(to, bytes, error);
}

/// Deletes an overlay folder: its files are made writable first (the folder
/// itself is never read-only); a link inside goes as a link, and what it
/// leads to is never touched.
void RemoveOverlayFolder(const fs::path& folder) { DeleteFolderTree(folder, false); }

}  // namespace

// ---- The list file -------------------------------------------------------------------

bool OverlayListFile::Read(HZN_Experiment& e, std::string* error) const
{
    std::vector<std::uint8_t> bytes;
    return ReadWholeFile(path_, bytes, error) && DecodeOverlayList(bytes, e, error);
}

bool OverlayListFile::Rewrite(const HZN_Experiment& e, std::string* error) const
{
    return SaveStoreFile(path_, EncodeOverlayList(e), error);
}

// Changes one fixed-width text field inside the bytes as they are on disk, so records that differ
// from memory are not overwritten. The offset counts from the start of the overlay's record.
bool OverlayListFile::Patch(std::int32_t number, std::size_t offset, std::size_t width, const std::string& text,
                            std::string* error) const
{
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path_, bytes, error)) return false;
    // Decoded into a throwaway experiment to find which record holds the number; the record's
    // position and its folder number differ once an overlay has been deleted.
    HZN_Experiment check;
    if (!DecodeOverlayList(bytes, check, error)) return false;
    for (std::size_t i = 0; i < check.overlays.size(); ++i) {
        if (check.overlays[i]->GetNumber() != number) continue;
        platform::ByteWriter field;
        WriteTextField(field, text, width);
        // The leading 4 bytes are the count. With records of 4 + 40 + 200 = 244 bytes, the name of
        // the second overlay (i = 1, offset 4) starts at 4 + 244 + 4 = 252.
        const std::size_t at = 4 + i * kOverlayEntryBytes + offset;
        if (at + width > bytes.size()) return Fail(error, "The overlay list is shorter than its count");
        std::copy(field.data().begin(), field.data().end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        return SaveStoreFile(path_, bytes, error);
    }
    return Fail(error, "The overlay list has no overlay " + std::to_string(number));
}

bool OverlayListFile::PatchName(std::int32_t number, const std::string& name, std::string* error) const
{
    // The name follows the 4-byte folder number, and the comment follows the name, which gives the
    // two offsets used here and in PatchComment.
    return Patch(number, 4, kNameChars, name, error);
}

bool OverlayListFile::PatchComment(std::int32_t number, const std::string& comment, std::string* error) const
{
    return Patch(number, 4 + kNameChars, kCommentChars, comment, error);
}

// ---- The manager ---------------------------------------------------------------------

OverlayManager::OverlayManager(HZN_ExperimentList& list, HZN_ExperimentList& browsing, OverlaySettingsPort& port)
    : list_(list), browsing_(browsing), port_(port)
{
    // Starting on the current overlay means CanSetCurrent is false until another row is selected.
    selected_ = list_.GetCurrentOverlay();
}

HZN_Experiment* OverlayManager::Current() const { return list_.CurrentExperiment(); }

fs::path OverlayManager::Folder() const { return list_.ExperimentFolder(list_.GetCurrentExperiment()); }

// Built anew for each call, so it follows a change of the current experiment. Callers check
// Current() first, as without an experiment the file name would be the bare extension.
OverlayListFile OverlayManager::ListFile() const
{
    const HZN_Experiment* e = Current();
    return OverlayListFile(Folder() / ((e ? e->name : std::string()) + ".bnov"));
}

int OverlayManager::RowCount() const { return Current() ? static_cast<int>(Current()->overlays.size()) : 0; }

std::filesystem::path OverlayManager::Root() const { return list_.Root(); }

std::vector<OverlayRow> OverlayManager::Rows() const
{
    std::vector<OverlayRow> rows;
    const HZN_Experiment* e = Current();
    if (!e) return rows;
    for (std::size_t i = 0; i < e->overlays.size(); ++i) {
        const HZN_Overlay& o = *e->overlays[i];
        rows.push_back(
            {o.GetNumber(), o.GetName(), o.GetDescription(), static_cast<int>(i) == list_.GetCurrentOverlay()});
    }
    return rows;
}

bool OverlayManager::CanSetCurrent() const
{
    // Row 0 is allowed here, unlike in CanDelete: the master can be made current but not deleted.
    return selected_ >= 0 && selected_ < RowCount() && selected_ != list_.GetCurrentOverlay();
}

bool OverlayManager::Rename(int row, const std::string& typed, std::string* message)
{
    HZN_Experiment* e = Current();
    if (!e || row <= 0 || row >= RowCount()) return false;  // the master keeps its name
    // The name as it is kept: another overlay's name is refused in that form.
    const std::string name = LimitText(typed, kNameChars);
    if (name.empty()) return Fail(message, kOverlayNameBlank);
    // The row itself is left out of the comparison, so entering an unchanged name is no clash; it
    // returns true below without writing the file.
    for (int i = 0; i < RowCount(); ++i)
        if (i != row && e->overlays[static_cast<std::size_t>(i)]->GetName() == name)
            return Fail(message, kOverlayNameTaken);
    HZN_Overlay& o = *e->overlays[static_cast<std::size_t>(row)];
    if (o.GetName() == name) return true;
    // The file first: a name it does not take stays out of memory too.
    std::string error;
    if (!ListFile().PatchName(o.GetNumber(), name, &error)) return Fail(message, error);
    o.SetName(name);
    // With equal roots the browsing list describes the same folder, so the experiment is taken at
    // the same index. The overlay is matched by folder number, not by row.
    if (browsing_.Root() == list_.Root())
        if (HZN_Experiment* b = browsing_.Experiment(list_.GetCurrentExperiment()))
            for (auto& copy : b->overlays)
                if (copy->GetNumber() == o.GetNumber()) copy->SetName(o.GetName());
    return true;
}

bool OverlayManager::SetComment(int row, const std::string& typed, std::string* message)
{
    HZN_Experiment* e = Current();
    if (!e || row <= 0 || row >= RowCount()) return false;
    const std::string comment = LimitText(typed, kCommentChars);
    HZN_Overlay& o = *e->overlays[static_cast<std::size_t>(row)];
    // An unchanged comment succeeds without a write. Unlike a name, a comment may be empty or the
    // same as another overlay's.
    if (o.GetDescription() == comment) return true;
    std::string error;
    if (!ListFile().PatchComment(o.GetNumber(), comment, &error)) return Fail(message, error);
    o.SetDescription(comment);
    if (browsing_.Root() == list_.Root())
        if (HZN_Experiment* b = browsing_.Experiment(list_.GetCurrentExperiment()))
            for (auto& copy : b->overlays)
                if (copy->GetNumber() == o.GetNumber()) copy->SetDescription(o.GetDescription());
    return true;
}

bool OverlayManager::SetCurrent(std::string* message)
{
    HZN_Experiment* e = Current();
    if (!e || !CanSetCurrent()) return false;
    const HZN_Overlay& o = *e->overlays[static_cast<std::size_t>(selected_)];
    const fs::path settings = ExperimentPaths(list_.Root(), e->name).OverlayFolder(o.GetNumber()) / (e->name + ".bnst");
    list_.SetLoadingOverlay(true);
    list_.SetApplyingOwnOverlay(true);
    // Kept because the index has to change before the settings are loaded; a refused load puts it
    // back.
    const int before = list_.GetCurrentOverlay();
    // The loaders read the current overlay's folder (background images).
    list_.SetCurrentOverlay(selected_);
    const bool ok = port_.ApplyOverlaySettings(settings);
    list_.SetLoadingOverlay(false);
    list_.SetApplyingOwnOverlay(false);
    if (!ok) {
        list_.SetCurrentOverlay(before);
        return Fail(message, "The settings of overlay \"" + o.GetName() + "\" could not be applied");
    }
    // Comes last, so the session is loaded again under the new overlay and its settings, with both
    // flags already down.
    port_.ReloadCurrentSession();
    return true;
}

bool OverlayManager::Delete(std::string* message)
{
    HZN_Experiment* e = Current();
    if (!e || !CanDelete()) return false;
    const int row = selected_;
    // Taken now, because the overlay is moved out of the list below while its folder and its
    // browsing copy are still to be found by number.
    const std::int32_t number = e->overlays[static_cast<std::size_t>(row)]->GetNumber();
    const ExperimentPaths paths(list_.Root(), e->name);
    // The list file first: when it cannot be rewritten the overlay stays in
    // memory, current as it was, and its folder stays.
    std::unique_ptr<HZN_Overlay> removed = std::move(e->overlays[static_cast<std::size_t>(row)]);
    e->overlays.erase(e->overlays.begin() + row);
    std::string error;
    if (!ListFile().Rewrite(*e, &error)) {
        // Put back at the same row, so the list's current index and the selection still point at
        // the overlays they did before.
        e->overlays.insert(e->overlays.begin() + row, std::move(removed));
        return Fail(message, error);
    }
    const int current = list_.GetCurrentOverlay();
    if (row == current) {
        list_.SetCurrentOverlay(0);
        // The current overlay itself is going, so the master's settings become the live ones
        // before the folder is removed. Index 0 still exists because CanDelete refuses row 0.
        port_.ApplyOverlaySettings(paths.OverlayFolder(e->overlays[0]->GetNumber()) / (e->name + ".bnst"));
        selected_ = 0;
    } else {
        // Overlays after the deleted one move up a row: with 3 current and row 1 deleted, the same
        // overlay is now at 2. A current overlay before the deleted row keeps its index.
        if (current > row) list_.SetCurrentOverlay(current - 1);
        selected_ = -1;
    }
    // Removed only after the rewritten list no longer names it, so a failed rewrite cannot leave
    // an entry without its folder.
    RemoveOverlayFolder(paths.OverlayFolder(number));
    if (browsing_.Root() == list_.Root())
        if (HZN_Experiment* b = browsing_.Experiment(list_.GetCurrentExperiment()))
            std::erase_if(b->overlays, [number](const auto& o) { return o->GetNumber() == number; });
    return true;
}

bool OverlayManager::Add(int experiment, int overlay, const fs::path& browsedRoot, std::string* message)
{
    HZN_Experiment* e = Current();
    const HZN_Experiment* from = browsing_.Experiment(experiment);
    if (!e || !from || e->overlays.empty()) return false;
    if (!from->IsVersionAtLeast4_1_3() || overlay < 0 || overlay >= static_cast<int>(from->overlays.size()))
        return false;
    // Names read from another folder become paths: plain components only.
    if (!IsSafePathComponent(from->name, kNameChars) || !IsSafePathComponent(e->name, kNameChars))
        return Fail(message, "The experiment \"" + from->name + "\" cannot be read");
    const HZN_Overlay& source = *from->overlays[static_cast<std::size_t>(overlay)];
    const fs::path sourceFolder = ExperimentPaths(browsedRoot, from->name).OverlayFolder(source.GetNumber());
    if (!StaysInsideRoot(browsedRoot, sourceFolder))
        return Fail(message, "The overlay folder " + sourceFolder.string() + " leads outside its database");
    // The flag covers only the check. The port applies the analysis parameters on success, which
    // is one reason the current overlay's settings are loaded again at the end.
    list_.SetLoadingOverlay(true);
    const bool fits = port_.CheckOverlaySettings(sourceFolder / (from->name + ".bnst"),
                                                 sourceFolder / (from->name + ".bnap"));
    list_.SetLoadingOverlay(false);
    if (!fits) return false;

    // One above the last entry's number, not the count: overlays numbered 0, 1 and 3 give 4.
    // Deleting the last overlay frees its number, so a folder left under it is refused below.
    const std::int32_t number = e->overlays.back()->GetNumber() + 1;
    const ExperimentPaths paths(list_.Root(), e->name);
    const fs::path target = paths.OverlayFolder(number);
    std::error_code ec;
    if (fs::exists(target, ec)) return Fail(message, target.string() + " already exists");
    if (!fs::create_directories(target, ec)) return Fail(message, "Cannot create " + target.string());
    // Defined only once this call has created the target, so undoing never deletes a folder that
    // was there before.
    auto undo = [&](const std::string& why) {
        RemoveOverlayFolder(target);
        return Fail(message, "The overlay could not be added: " + why);
    };
    std::string error;
    // Files are renamed from the source experiment's name to the current one's, since the paths
    // elsewhere are built from the experiment's own name. A source file that does not exist counts
    // as copied.
    bool ok = CopyStoreFile(sourceFolder / (from->name + ".bnst"), target / (e->name + ".bnst"), &error) &&
              CopyStoreFile(sourceFolder / (from->name + ".bnap"), target / (e->name + ".bnap"), &error);
    for (int k = 1; ok && k <= 8; ++k)
        ok = CopyStoreFile(sourceFolder / (from->name + std::to_string(k) + ".bnbg"),
                           target / (e->name + std::to_string(k) + ".bnbg"), &error);
    // The sessions are the current experiment's, but their files are sought in the source folder
    // under the same names. Sessions without such a file, and names StorePath gives no path for,
    // are passed over without failing the add.
    for (const auto& s : e->sessions) {
        for (const std::string& name : {s->sceneFile, s->calibrationFile}) {
            if (!ok || name.empty()) continue;
            const auto in = StorePath(sourceFolder, name, kNameChars);
            const auto out = StorePath(target, name, kNameChars);
            if (in && out) ok = CopyStoreFile(*in, *out, &error);
        }
    }
    if (!ok) return undo(error);

    auto added = std::make_unique<HZN_Overlay>();
    added->SetNumber(number);
    added->SetName("Overlay " + std::to_string(number));
    added->SetDescription("Created from overlay \"" + source.GetName() + "\" of Experiment \"" + from->name + "\"");
    // Added to memory before the files are written, because both writers below work from the list
    // in memory. If either fails, the entry is popped again and the folder removed.
    e->overlays.push_back(std::move(added));
    const int row = static_cast<int>(e->overlays.size()) - 1;
    if (!WriteExcludedSessions(target / (e->name + ".bnes"), list_, list_.GetCurrentExperiment(), row, &error) ||
        !ListFile().Rewrite(*e, &error)) {
        e->overlays.pop_back();
        return undo(error);
    }
    if (browsedRoot == list_.Root())
        if (HZN_Experiment* b = browsing_.Experiment(list_.GetCurrentExperiment())) {
            // The browsing list owns its overlays, so it gets a copy of its own and not a share in
            // this one.
            auto copy = std::make_unique<HZN_Overlay>();
            e->overlays.back()->CopyTo(*copy);
            b->overlays.push_back(std::move(copy));
        }
    // The live settings stay those of the current overlay.
    const int current = std::max(0, list_.GetCurrentOverlay());
    list_.SetLoadingSettings(true);
    port_.ApplyOverlaySettings(paths.OverlayFolder(e->overlays[static_cast<std::size_t>(current)]->GetNumber()) /
                               (e->name + ".bnst"));
    list_.SetLoadingSettings(false);
    port_.ReloadCurrentSession();
    return true;
}

}  // namespace brennot
