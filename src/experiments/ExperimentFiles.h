#pragma once
// The three files that describe an experiment in its folder, field by
// field (all little-endian, text fields fixed-width and zero-padded; a name
// that fills its field has no terminating zero):
//
// Experiment file (name.bnxf):
//   0 u8 major, 1 u8 minor, 2 u16 patch, 4 i32 experiment number,
//   8 seven u16 creation month, day, year, day of week, hour, minute,
//   second, 22 i32 session count, 26 i32 descriptor count D, then D
//   descriptors {40-byte name, i32 kind, value: i32 | f32 | 30-byte text |
//   200-byte comment}, i32 template count V, V templates {40-byte name, i32
//   kind}, then the session records wherever the index puts them.
// Session record, fields by database version:
//   i32 number, i16 status (1 live, else deleted: nothing more is read),
//   u16 source, [4.1.4: i32 465 nm source], [4.1.5: i32 410, i32 560],
//   seven u16 time (month, day, year, day of week, hour, minute, second),
//   40 video, 40 track, [4.1.4: 2 x 40 465 nm pair], [4.1.5: 4 x 40 410
//   and 560 nm pairs], [4.1.1: 40 scene], [4.1.2: 40 calibration],
//   [4.1.6: 40 display], then one value per template in template order.
// Session index (name.bnif): i32 N, N x {i32 identifier, i64 record position}.
// Overlay list (name.bnov): i32 N, N x {i32 number, 40 name, 200 description}.
//
// Threading: plain functions; callers serialise work on one folder.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "experiments/HZN_Experiment.h"
#include "platform/BinaryIO.h"

namespace brennot {

inline constexpr std::size_t kSessionCountOffset = 22;
inline constexpr std::size_t kIndexEntryBytes = 12;
inline constexpr std::size_t kOverlayEntryBytes = 244;

struct SessionIndexEntry {
    std::int32_t identifier = 0;
    std::int64_t position = 0;
    bool operator==(const SessionIndexEntry&) const = default;
};

/// Names of an experiment's own files: folder/name + suffix.
struct ExperimentPaths {
    std::filesystem::path folder, experiment, index, overlays, settings;
    ExperimentPaths(const std::filesystem::path& root, const std::string& name);
    std::filesystem::path OverlayFolder(std::int32_t number) const;
    std::filesystem::path Results() const { return folder / "Results"; }
};

// ---- Field helpers --------------------------------------------------------
/// Text in a field of exactly `width` bytes: at most `width` characters,
/// zero-padded (no terminating zero when the text fills the field).
void WriteTextField(platform::ByteWriter& w, std::string_view text, std::size_t width);
void WriteSessionTime(platform::ByteWriter& w, const SessionTime& t);
SessionTime ReadSessionTime(platform::ByteReader& r);

// ---- Encoders -------------------------------------------------------------
/// Version, number, creation time, session count, descriptors and templates.
std::vector<std::uint8_t> EncodeExperimentHeader(const HZN_Experiment& e, std::int32_t sessionCount);
/// One session record in the layout of the experiment's version.
void EncodeSessionRecord(platform::ByteWriter& w, const HZN_Experiment& e, const HZN_Trial& s);
/// The whole experiment file: header, then every session's record; the
/// index entries of the records are returned in `index`.
std::vector<std::uint8_t> EncodeExperimentFile(const HZN_Experiment& e, std::vector<SessionIndexEntry>* index);
std::vector<std::uint8_t> EncodeSessionIndex(std::span<const SessionIndexEntry> entries);
std::vector<std::uint8_t> EncodeOverlayList(const HZN_Experiment& e);

// ---- Decoders -------------------------------------------------------------
/// Reads the header into `e` (which keeps its name). False with a message
/// for a short file, a count beyond the file or an unknown descriptor kind.
bool DecodeExperimentHeader(platform::ByteReader& r, HZN_Experiment& e, std::string* error);
bool DecodeSessionIndex(std::span<const std::uint8_t> bytes, std::vector<SessionIndexEntry>& out, std::string* error);
enum class RecordStatus { kLive, kDeleted, kDamaged };
/// Reads the record at the reader's position into `s` (which must be empty
/// of variables). Names are taken as stored; see RefuseUnsafeFileNames.
RecordStatus DecodeSessionRecord(platform::ByteReader& r, const HZN_Experiment& e, HZN_Trial& s);
bool DecodeOverlayList(std::span<const std::uint8_t> bytes, HZN_Experiment& e, std::string* error);

/// Clears every file name of the session that is not one plain path
/// component (logging each); a refused track, scene or calibration name
/// also clears the included flag. Returns how many names were refused.
int RefuseUnsafeFileNames(HZN_Trial& s);

// ---- Files on disk --------------------------------------------------------
/// Reads a whole file (at most `limit` bytes). False with a message.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes, std::string* error,
                   std::size_t limit = 256u << 20);
/// Saves bytes safely and leaves the file read-only (the folder stays writable).
bool SaveStoreFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::string* error);

/// Creates root/name with Overlays/0/ and Results/, and writes the
/// experiment file, an empty session index and the overlay list (the
/// experiment's overlays, or "Master" alone when it has none). Refuses a
/// name that is not one plain path component or a folder that exists.
bool CreateExperimentFolder(const std::filesystem::path& root, HZN_Experiment& e, std::string* error);

/// Appends a session's record to the experiment file and its entry to the
/// session index, in the layout of the experiment's version, and raises
/// both session counts. The experiment file is replaced first and the
/// index second, so the index never names a record that is not there.
bool AppendSessionRecord(const ExperimentPaths& paths, HZN_Experiment& e, HZN_Trial& s, std::string* error);

}  // namespace brennot
