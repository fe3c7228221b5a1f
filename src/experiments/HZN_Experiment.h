#pragma once
// The experiment database in memory: an experiment with its descriptors,
// session-variable templates, sessions (HZN_Trial) and overlays (stored
// settings snapshots, HZN_Overlay), and the database version that decides
// which fields its files hold.
//
// Threading: plain objects owned by an HZN_ExperimentList; used on the
// user-interface thread, and by the list's jobs under the list's lock.

#include <array>
#include <compare>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "experiments/HZN_Descriptors.h"

namespace brennot {

/// Sources a session can name (cameras or files 0-7).
inline constexpr int kStoreSources = 8;

/// major.minor.patch, compared as a whole: 4.0.5 comes before 4.1.4.
struct DatabaseVersion {
    std::uint8_t major = 4;
    std::uint8_t minor = 1;
    std::uint16_t patch = 6;

    // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy 14 takes the defaulted comparison's 0 for a pointer
    auto operator<=>(const DatabaseVersion&) const = default;
    bool operator==(const DatabaseVersion&) const = default;
    /// "%d.%d.%d".
    std::string ToString() const;
    static constexpr DatabaseVersion Newest() { return {4, 1, 6}; }
};

/// Local time as the store keeps it.
struct SessionTime {
    std::uint16_t year = 0, month = 0, day = 0, dayOfWeek = 0, hour = 0, minute = 0, second = 0;
    bool operator==(const SessionTime&) const = default;
    static SessionTime Now();
};

/// Photometry wavelengths in their stored order.
enum PhotometryWavelength : int { k465nm = 0, k410nm = 1, k560nm = 2 };
inline constexpr int kWavelengthCount = 3;
/// "465", "410", "560".
const char* WavelengthName(int wavelength);

class HZN_Trial {
public:
    HZN_Trial() = default;
    virtual ~HZN_Trial() = default;
    HZN_Trial(const HZN_Trial&) = delete;
    HZN_Trial& operator=(const HZN_Trial&) = delete;

    /// Appends a comment variable "Comment 1" with an empty text.
    void AddCommentVariable();
    /// Copies identifiers, sources, time, file names, the included flag and
    /// the scene marks, and rebuilds the variable values from `other`.
    void CopyFrom(const HZN_Trial& other);
    void CopyVariablesFrom(const HZN_Trial& other);
    void ClearVariables() { variables.Clear(); }

    /// The file names of a session recorded by `source`: with several
    /// sources "Session%d_%d.*" (session, source), else "Session%d.*".
    void SetDefaultFileNames(bool severalSources);

    /// The stored fields equal (working fields and marks not compared).
    bool SameRecord(const HZN_Trial& other) const;

    std::int32_t identifier = -1;
    std::int32_t sessionNumber = -1;
    std::uint16_t sourceIndex = 0;
    std::array<std::int32_t, kWavelengthCount> photometrySources{-1, -1, -1};
    SessionTime recordingTime;
    DescriptorSet variables;
    std::array<std::string, 4> workingStrings;
    std::uint16_t workingShort = 0;
    std::uint8_t workingByte = 0;
    std::string videoFile;
    std::string trackFile;
    /// Per wavelength: the accompanying file name, then the photometry file name.
    std::array<std::array<std::string, 2>, kWavelengthCount> photometryFiles;
    std::string sceneFile;
    std::string calibrationFile;
    std::string displayFile;
    bool included = true;
    bool sceneMismatch = false;
    bool sceneMissing = false;
    /// Where the session's record starts in the experiment file (-1 unknown).
    std::int64_t recordPosition = -1;
};

class HZN_Overlay {
public:
    HZN_Overlay() = default;
    virtual ~HZN_Overlay() = default;
    HZN_Overlay(const HZN_Overlay&) = delete;
    HZN_Overlay& operator=(const HZN_Overlay&) = delete;

    std::int32_t GetNumber() const { return number_; }
    void SetNumber(std::int32_t n) { number_ = n; }
    const std::string& GetName() const { return name_; }
    void SetName(std::string_view name) { name_ = LimitText(name, kNameChars); }
    const std::string& GetDescription() const { return description_; }
    void SetDescription(std::string_view d) { description_ = LimitText(d, kCommentChars); }
    void CopyTo(HZN_Overlay& target) const;
    bool operator==(const HZN_Overlay& o) const
    {
        return number_ == o.number_ && name_ == o.name_ && description_ == o.description_;
    }

private:
    std::int32_t number_ = -1;
    std::string name_;
    std::string description_;
};

class HZN_Experiment {
public:
    HZN_Experiment() = default;
    virtual ~HZN_Experiment();
    HZN_Experiment(const HZN_Experiment&) = delete;
    HZN_Experiment& operator=(const HZN_Experiment&) = delete;

    // Version predicates (a later major version counts as later).
    bool IsVersion4_0_0() const { return version == DatabaseVersion{4, 0, 0}; }
    bool IsVersion4_1_0() const { return version == DatabaseVersion{4, 1, 0}; }
    bool IsVersion4_1_1() const { return version == DatabaseVersion{4, 1, 1}; }
    bool IsVersionAtLeast4_1_2() const { return version >= DatabaseVersion{4, 1, 2}; }
    bool IsVersionAtLeast4_1_3() const { return version >= DatabaseVersion{4, 1, 3}; }
    bool IsVersionAtLeast4_1_4() const { return version >= DatabaseVersion{4, 1, 4}; }
    bool IsVersionAtLeast4_1_5() const { return version >= DatabaseVersion{4, 1, 5}; }
    bool IsVersionAtLeast4_1_6() const { return version >= DatabaseVersion{4, 1, 6}; }
    bool HasMinorVersion() const { return version.major >= 4 && version.minor != 0; }
    bool IsVersionUpTo4_1_4() const { return version <= DatabaseVersion{4, 1, 4}; }

    // Photometry over the sessions ("set" = above 0, "unset" = below 0).
    bool HasPhotometryData() const;
    bool AllSessionsHavePhotometry() const;
    bool HasSessions() const { return !sessions.empty(); }
    /// Some session has exactly this pattern: +1 set, -1 unset, per 465, 410, 560 nm.
    bool HasPhotometryPattern(int p465, int p410, int p560) const;
    /// Selecting refuses an old one-wavelength photometry experiment.
    bool IsObsoletePhotometry() const { return IsVersionUpTo4_1_4() && HasPhotometryData(); }

    /// The session's track file: its last record's time in seconds; -1 when
    /// the file is missing, empty or not a track file.
    double ReadSessionDuration(int session, const std::filesystem::path& folder) const;
    /// Smallest frame count over the included sessions with a valid source
    /// and a track file name (0 when none).
    std::int32_t GetMinimumFrameCount(const std::filesystem::path& folder, int sourceCount) const;

    /// The stored contents equal: version, number, time, descriptors,
    /// templates, sessions and overlays.
    bool SameContents(const HZN_Experiment& other) const;

    DatabaseVersion version = DatabaseVersion::Newest();
    std::string name;
    std::int32_t number = -1;
    std::int32_t storedSessionCount = 0;
    SessionTime creationTime;
    bool opened = false;
    DescriptorSet descriptors;
    DescriptorSet templates;  ///< names and kinds of the session variables
    std::vector<std::unique_ptr<HZN_Trial>> sessions;
    std::vector<std::unique_ptr<HZN_Overlay>> overlays;
    std::int32_t groupingVariable = -1;
    std::array<std::int32_t, 8> spare{};
    std::int32_t lastSessionNumber = -1;
};

}  // namespace brennot
