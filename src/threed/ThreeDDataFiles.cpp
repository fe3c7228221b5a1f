/*
 * Formats 3D frames as text lines, and reads 3D data files and 2D DVT files into frames. The
 * loaders take the whole file into memory and pass it to a parser, which splits it into lines and
 * walks each with a LineCursor, alternating between numbers and separators. Parsing stops at the
 * first damaged line and reports its number, counted from 1 with blank lines included. `ok` is set
 * as the last step, so a refused result may still hold the frames read before the damage.
 * FindDvtFile gives the path of the DVT file that belongs to a video.
 */
#include "threed/ThreeDDataFiles.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

namespace brennot::threed {

// The bounds start inverted, min at 100000 and max at -100000, so the first ordinary point sets
// both ends. Callers must leave out invalid points, whose -10000 marks would stretch the bounds.
void Bounds3D::Extend(const Point3D& p)
{
    const float v[3] = {p.a, p.b, p.c};
    for (std::size_t i = 0; i < 3; ++i) {
        min[i] = std::min(min[i], v[i]);
        max[i] = std::max(max[i], v[i]);
    }
}

float Bounds3D::LargestMagnitude() const
{
    float m = 0.0f;
    for (std::size_t i = 0; i < 3; ++i) m = std::max({m, std::fabs(min[i]), std::fabs(max[i])});
    return m;
}

std::string Dv3LineHead(int frame, double time)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d,%f", frame, time);
    return buf;
}

std::string Dv3Group(const Point3D& p)
{
    char buf[160];
    // The longest float takes 47 characters in "%f", so three of them with four commas, the flag
    // and the terminator need at most 147 bytes.
    std::snprintf(buf, sizeof buf, ",%f,%f,%f,%d", static_cast<double>(p.a), static_cast<double>(p.b),
                  static_cast<double>(p.c), p.valid ? 1 : 0);
    return buf;
}

// Points without a flag leave no gap in the line, so the file itself does not tell which points
// its groups belong to; ParseDv3 settles that from the flags it is given.
std::string Dv3Line(const Frame3D& frame, const std::array<bool, kMaxPoints3D>& in3D)
{
    std::string line = Dv3LineHead(frame.frame, frame.time);
    for (std::size_t p = 0; p < frame.points.size() && p < in3D.size(); ++p)
        if (in3D[p]) line += Dv3Group(frame.points[p]);
    line += '\n';
    return line;
}

namespace {

// A cursor over one line; numbers in the C format (from_chars ignores the
// locale).
class LineCursor {
public:
    explicit LineCursor(std::string_view line) : s_(line) {}
    bool Int(int& v)
    {
        SkipBlanks();
        const auto r = std::from_chars(s_.data() + pos_, s_.data() + s_.size(), v);
        if (r.ec != std::errc()) return false;
        pos_ = static_cast<std::size_t>(r.ptr - s_.data());
        return true;
    }
    bool Double(double& v)
    {
        SkipBlanks();
        const char* b = s_.data() + pos_;
        // from_chars does not accept a leading plus, so it is stepped over first.
        if (pos_ < s_.size() && *b == '+') ++b;
        const auto r = std::from_chars(b, s_.data() + s_.size(), v);
        // from_chars also accepts "inf" and "nan"; they count as damage here, or they would reach
        // the bounds and the axis length.
        if (r.ec != std::errc() || !std::isfinite(v)) return false;
        pos_ = static_cast<std::size_t>(r.ptr - s_.data());
        return true;
    }
    bool Float(float& v)
    {
        double d = 0.0;
        if (!Double(d)) return false;
        v = static_cast<float>(d);
        return true;
    }
    /// One separator character of any kind (blanks before it are skipped
    /// unless the blank is the separator itself).
    bool Separator()
    {
        if (pos_ >= s_.size()) return false;
        const char c = s_[pos_];
        if (c == ' ' || c == '\t') {
            // ", " and "\t" alike: a blank run may end in a printable separator.
            std::size_t q = pos_;
            while (q < s_.size() && (s_[q] == ' ' || s_[q] == '\t')) ++q;
            // In "12 , 5" the comma belongs to the same separator as the blank before it. In "12
            // 5" the blank run is the separator and the cursor stops at the 5.
            if (q < s_.size() && !IsNumberStart(s_[q])) {
                pos_ = q + 1;
                return true;
            }
            pos_ = q;
            return true;
        }
        // Digits, signs and the decimal point cannot separate, otherwise the next number would
        // lose its first character.
        if (IsNumberStart(c)) return false;
        ++pos_;
        return true;
    }
    bool AtEnd()
    {
        SkipBlanks();
        return pos_ >= s_.size();
    }

private:
    static bool IsNumberStart(char c)
    {
        return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
    }
    void SkipBlanks()
    {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }
    std::string_view s_;
    std::size_t pos_ = 0;
};

// The lines of a text without their CR LF or LF; blank lines are kept (as
// empty) so that line numbers stay true.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // A last line without a line feed still counts, while a line feed at the very end adds no
    // empty line.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool IsBlank(std::string_view line)
{
    return std::all_of(line.begin(), line.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

std::string DamagedLine(const char* what, std::size_t line)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "Line %zu of the %s is damaged.", line, what);
    return buf;
}

bool ReadWhole(const std::filesystem::path& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return !in.bad();
}

struct Dv3Row {
    int frame = 0;
    double time = 0.0;
    std::vector<Point3D> groups;
};

bool ParseDv3Row(std::string_view line, Dv3Row& row)
{
    LineCursor c(line);
    if (!c.Int(row.frame) || !c.Separator() || !c.Double(row.time)) return false;
    // Blanks at the end of a row are accepted, but a trailing comma opens a group that cannot be
    // read and makes the row damaged. A row with only frame and time has zero groups.
    while (!c.AtEnd()) {
        Point3D p;
        int flag = 0;
        if (!c.Separator() || !c.Float(p.a) || !c.Separator() || !c.Float(p.b) || !c.Separator() || !c.Float(p.c) ||
            !c.Separator() || !c.Int(flag))
            return false;
        p.valid = flag != 0;
        row.groups.push_back(p);
        // Checked while reading, so that a long line is refused at its 13th group; the mapping in
        // ParseDv3 relies on this limit.
        if (row.groups.size() > kMaxPoints3D) return false;
    }
    return true;
}

}  // namespace

Dv3Load ParseDv3(std::string_view text, std::array<bool, kMaxPoints3D>& in3D)
{
    Dv3Load out;
    const auto lines = SplitLines(text);
    int inUse = 0;
    for (bool f : in3D) inUse += f ? 1 : 0;
    std::vector<Dv3Row> rows;
    bool first = true;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (IsBlank(lines[n])) continue;
        Dv3Row row;
        if (!ParseDv3Row(lines[n], row)) {
            out.error = DamagedLine("3D data file", n + 1);
            return out;
        }
        const int g = static_cast<int>(row.groups.size());
        // The first line that is not blank fixes the group count for the whole file.
        if (first) {
            out.groups = g;
            first = false;
        } else if (g != out.groups) {
            out.error = DamagedLine("3D data file", n + 1);
            return out;
        }
        rows.push_back(std::move(row));
    }
    // With flags set for points 0, 2 and 5 and three groups per line, groups 0, 1 and 2 go to
    // those points. With two groups per line the counts differ, and the groups become points 0 and
    // 1.
    const bool mapped = inUse == out.groups;
    out.frames.reserve(rows.size());
    for (Dv3Row& row : rows) {
        Frame3D f;
        f.frame = row.frame;
        f.time = row.time;
        if (mapped) {
            // New points start as not seen and invalid, which is what the unflagged ones keep.
            // `next` stays inside the row because each row holds as many groups as there are flags
            // set.
            f.points.resize(kMaxPoints3D);
            std::size_t next = 0;
            for (std::size_t p = 0; p < kMaxPoints3D; ++p)
                if (in3D[p]) f.points[p] = row.groups[next++];
        } else {
            f.points = std::move(row.groups);
        }
        for (const Point3D& p : f.points)
            if (p.valid) out.bounds.Extend(p);
        out.frames.push_back(std::move(f));
    }
    // The flags are changed only now, after every row has parsed and the mapping above has read
    // them.
    if (!mapped)
        for (int p = 0; p < out.groups; ++p) in3D[static_cast<std::size_t>(p)] = true;
    out.ok = true;
    return out;
}

Dv3Load LoadDv3(const std::filesystem::path& path, std::array<bool, kMaxPoints3D>& in3D)
{
    std::string text;
    if (!ReadWhole(path, text)) {
        Dv3Load out;
        out.error = "The 3D data file cannot be read.";
        return out;
    }
    return ParseDv3(text, in3D);
}

// A 1920-wide frame gives 1.875. Without a usable width the factor is that of a 640-wide frame,
// 640 / 1024.
double DvtScale(int frameWidth) { return frameWidth > 0 ? frameWidth / 1024.0 : 0.625; }

DvtLoad ParseDvt(std::string_view text, int pointCount, const std::array<bool, kMaxPoints3D>& inUse, int frameCount,
                 double scale)
{
    DvtLoad out;
    const auto lines = SplitLines(text);
    // Keeps `p` within the 12 flags of `inUse` and a negative count away from resize.
    pointCount = std::clamp(pointCount, 0, kMaxPoints3D);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (IsBlank(lines[n])) continue;
        LineCursor c(lines[n]);
        Frame2D f;
        int number = 0;
        if (!c.Int(number) || !c.Separator() || !c.Double(f.time)) {
            out.error = DamagedLine("DVT file", n + 1);
            return out;
        }
        f.points.resize(static_cast<std::size_t>(pointCount));
        for (std::size_t p = 0; p < f.points.size(); ++p) {
            // A point not in use has no columns in the file: with points 0 and 2 in use, the
            // second x,y pair belongs to point 2.
            if (!inUse[p]) continue;
            float x = 0, y = 0;
            if (!c.Separator() || !c.Float(x) || !c.Separator() || !c.Float(y)) {
                out.error = DamagedLine("DVT file", n + 1);
                return out;
            }
            f.points[p] = {static_cast<float>(x * scale), static_cast<float>(y * scale)};
        }
        // The file counts frames from 1. Numbers may skip, so a frame is identified by this field
        // and not by its place in the vector.
        f.frame = number - 1;
        out.frames.push_back(std::move(f));
        // With a `frameCount` of 3, the line numbered 3 is kept as frame 2 and reading ends; later
        // lines are not even checked for damage.
        if (number >= frameCount) break;
    }
    out.ok = true;
    return out;
}

DvtLoad LoadDvt(const std::filesystem::path& path, int pointCount, const std::array<bool, kMaxPoints3D>& inUse,
                int frameCount, double scale)
{
    std::string text;
    if (!ReadWhole(path, text)) {
        DvtLoad out;
        out.error = "The DVT file cannot be read.";
        return out;
    }
    return ParseDvt(text, pointCount, inUse, frameCount, scale);
}

std::string MakeDvtFileName(const std::string& videoName)
{
    // Only a dot exactly four characters from the end counts: "cam1.avi" gives "cam1.dvt", but
    // "clip.mpeg" gives "clip.mpeg.dvt".
    if (videoName.size() >= 4 && videoName[videoName.size() - 4] == '.')
        return videoName.substr(0, videoName.size() - 4) + ".dvt";
    return videoName + ".dvt";
}

std::filesystem::path FindDvtFile(const std::string& videoName)
{
    namespace fs = std::filesystem;
    fs::path wanted(MakeDvtFileName(videoName));
    std::error_code ec;
    if (fs::is_regular_file(wanted, ec)) return wanted;
    // A bare file name has an empty parent path, which cannot be iterated, so the current folder
    // is searched.
    const fs::path folder = wanted.has_parent_path() ? wanted.parent_path() : fs::path(".");
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return std::tolower(ch); });
        return s;
    };
    const std::string name = lower(wanted.filename().string());
    // The error_code overloads make a missing or unreadable folder end the search with an empty
    // path instead of an exception. If several names differ only in case, the first one the folder
    // lists wins.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (lower(it->path().filename().string()) == name && it->is_regular_file(ec)) return it->path();
    }
    return {};
}

}  // namespace brennot::threed
