#pragma once
// The 3D data files (".dv3", ".DV3" for recordings) and the 2D DVT text
// files the offline reconstruction reads.
//
// A 3D data file is text without a header: one line per frame,
// "frame,time" and then ",a,b,c,valid" for every point reconstructed in 3D,
// in point order (millimetres, "%f"; valid 1 or 0). Numbers are written and
// read in the C format whatever the user's locale.
//
// Threading: plain functions over the caller's data.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace brennot::threed {

inline constexpr int kMaxPoints3D = 12;

/// No pair of cameras saw the point; pairs saw it but none passed the test.
inline constexpr float kNotSeen = -10000.0f;
inline constexpr float kNoPairPassed = -11000.0f;

struct Point3D {
    float a = kNotSeen;
    float b = kNotSeen;
    float c = kNotSeen;
    bool valid = false;
};

struct Frame3D {
    int frame = 0;
    double time = 0.0;
    std::vector<Point3D> points;
};

/// The smallest and largest value of each coordinate over valid points.
struct Bounds3D {
    std::array<float, 3> min{100000.0f, 100000.0f, 100000.0f};
    std::array<float, 3> max{-100000.0f, -100000.0f, -100000.0f};
    void Extend(const Point3D& p);
    /// The largest absolute value of the six bounds.
    float LargestMagnitude() const;
};

/// "frame,time" of a line.
std::string Dv3LineHead(int frame, double time);
/// ",a,b,c,valid" of one point.
std::string Dv3Group(const Point3D& p);
/// A whole line with its line feed: the groups of the points whose flag is set.
std::string Dv3Line(const Frame3D& frame, const std::array<bool, kMaxPoints3D>& in3D);

struct Dv3Load {
    bool ok = false;
    /// "Line 3 of the 3D data file is damaged." and the like; empty when ok.
    std::string error;
    int groups = 0;
    std::vector<Frame3D> frames;
    Bounds3D bounds;
};

/// Reads a 3D data file's text. Every separator is a single character of
/// any kind; lines may end in CR LF. Line 1 gives the number of groups G
/// (at most 12); every line must hold as many. When G equals the number of
/// points whose `in3D` flag is set, the groups go to those points (the
/// others read (-10000, -10000, -10000, invalid)); otherwise to points 0 to
/// G - 1, and `in3D` of those points is set. On damage nothing of `in3D`
/// changes and the result is refused with the line's number.
Dv3Load ParseDv3(std::string_view text, std::array<bool, kMaxPoints3D>& in3D);
Dv3Load LoadDv3(const std::filesystem::path& path, std::array<bool, kMaxPoints3D>& in3D);

/// The 2D positions of one camera at one recorded frame.
struct Frame2D {
    int frame = 0;  ///< 0-based
    double time = 0.0;
    std::vector<std::array<float, 2>> points;
};

struct DvtLoad {
    bool ok = false;
    std::string error;
    std::vector<Frame2D> frames;
};

/// DVT coordinates are kept on a 1024-wide scale; `scale` = frame width /
/// 1024 brings them to pixels of that frame.
double DvtScale(int frameWidth);

/// Reads "frame, time" and ",x,y" for each point of `pointCount` whose
/// `inUse` flag is set ((0, 0) for the others), coordinates times `scale`;
/// stops after the first line whose frame number is not below `frameCount`.
/// A damaged line is refused with its number.
DvtLoad ParseDvt(std::string_view text, int pointCount, const std::array<bool, kMaxPoints3D>& inUse, int frameCount,
                 double scale);
DvtLoad LoadDvt(const std::filesystem::path& path, int pointCount, const std::array<bool, kMaxPoints3D>& inUse,
                int frameCount, double scale);

/// The DVT name of a video: its three-letter extension replaced by ".dvt"
/// (appended when there is none).
std::string MakeDvtFileName(const std::string& videoName);
/// The DVT file of a video as it lies on disk: the name of MakeDvtFileName,
/// or the file in the same folder whose name differs from it only in case
/// (recordings write ".DVT"); empty when there is none.
std::filesystem::path FindDvtFile(const std::string& videoName);

}  // namespace brennot::threed
