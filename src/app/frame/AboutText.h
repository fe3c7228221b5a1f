#pragma once
// The texts of the about box: the version text from the program's version
// record, and where the licence agreement lies beside the program folder.

#include <string>

namespace brennot::frame {

/// The parts of a version record the about box reads.
struct VersionRecord {
    bool present = false;  // no record: no version text
    int major = 0, minor = 0, build = 0;
    /// The special-build flag in the flags mask and in the flags.
    bool specialInMask = false, specialInFlags = false;
    std::string specialBuild;
};

/// "major.minor.build", with " (name)" for a special build (flag in both the
/// mask and the flags, and a name); empty without a record.
std::string VersionText(const VersionRecord& record);
/// This program's record.
VersionRecord ProgramVersionRecord();
/// The licence agreement: the program folder cut before its last '/' twice
/// (a cut without '/' leaves nothing), then "/Manual/eula.pdf";
/// "/A/B/bin/" gives "/A/B/Manual/eula.pdf".
std::string EulaPath(const std::string& programFolder);

}  // namespace brennot::frame
