/*
 * Builds the about box's version string and licence path by plain text work, without reading the
 * disk.
 */
#include "app/frame/AboutText.h"

#include "BrennotVersion.h"

namespace brennot::frame {

std::string VersionText(const VersionRecord& r)
{
    if (!r.present) return {};
    std::string text = std::to_string(r.major) + "." + std::to_string(r.minor) + "." + std::to_string(r.build);
    if (r.specialInMask && r.specialInFlags && !r.specialBuild.empty()) text += " (" + r.specialBuild + ")";
    return text;
}

VersionRecord ProgramVersionRecord()
{
    VersionRecord r;
    r.present = true;
    r.major = version::kVersionMajor;
    r.minor = version::kVersionMinor;
    r.build = version::kVersionPatch;
    r.specialBuild = version::kSpecialBuild;
    // The mask flag is fixed, so the name alone decides: an empty name leaves just the three
    // numbers in VersionText.
    r.specialInMask = true;
    r.specialInFlags = !r.specialBuild.empty();
    return r;
}

std::string EulaPath(const std::string& programFolder)
{
    auto cut = [](const std::string& text) {
        const std::size_t slash = text.rfind('/');
        return slash == std::string::npos ? std::string() : text.substr(0, slash);
    };
    // The trailing '/' counts: "/A/B/bin" without it loses one folder more and gives
    // "/A/Manual/eula.pdf".
    return cut(cut(programFolder)) + "/Manual/eula.pdf";
}

}  // namespace brennot::frame
