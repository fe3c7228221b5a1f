#include "engine/tracking/ContourSearch.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace brennot {

namespace {

// The eight neighbours in the order the borders are followed: right, then
// counter-clockwise (up is row - 1).
const cv::Point kStepOf[8] = {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// A border's pixel where the border leaves the object to its right keeps
// the border's number with the top bit set; its other pixels not yet
// marked take the number itself.
constexpr int kRightEdge = 0x80;

// The first x from `x` on where the row's value is not `value`, or `end`.
int NextChange(const std::int8_t* row, int x, int end, int value)
{
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi8(static_cast<char>(value));
    for (; x + 16 <= end; x += 16) {
        const __m128i same = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), v);
        const int mask = _mm_movemask_epi8(same);
        if (mask != 0xffff) return x + __builtin_ctz(static_cast<unsigned>(~mask));
    }
#endif
    while (x < end && row[x] == value) ++x;
    return x;
}

// out[x] = 1 where in[x] is nonzero, else 0.
void CopyAsOnes(const std::uint8_t* in, std::int8_t* out, int n)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i ones = _mm_set1_epi8(1);
    for (; x + 16 <= n; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_min_epu8(v, ones));
    }
#endif
    for (; x < n; ++x) out[x] = in[x] != 0 ? 1 : 0;
}

}  // namespace

void ContourSearch::Follow(std::int8_t* start, const cv::Point& origin, bool hole, int mark, Border& border)
{
    // Points are relative to the image, one pixel up and left of the copy.
    cv::Point pt(origin.x - 1, origin.y - 1);
    int minX = pt.x, maxX = pt.x, minY = pt.y, maxY = pt.y;
    border.firstPoint = static_cast<int>(points_.size());

    std::int8_t* const i0 = start;
    int s = hole ? 0 : 4;
    int sEnd = s;
    std::int8_t* i1;
    do {
        s = (s - 1) & 7;
        i1 = i0 + deltas_[s];
    } while (*i1 == 0 && s != sEnd);

    if (s == sEnd) {
        // A lone pixel.
        *i0 = static_cast<std::int8_t>(mark | kRightEdge);
        points_.push_back(pt);
    } else {
        std::int8_t* i3 = i0;
        std::int8_t* i4 = nullptr;
        int previousStep = s ^ 4;
        for (;;) {
            sEnd = s;
            while (s < 15) {
                i4 = i3 + deltas_[++s];
                if (*i4 != 0) break;
            }
            s &= 7;
            if (static_cast<unsigned>(s - 1) < static_cast<unsigned>(sEnd))
                *i3 = static_cast<std::int8_t>(mark | kRightEdge);
            else if (*i3 == 1)
                *i3 = static_cast<std::int8_t>(mark);
            points_.push_back(pt);
            if (s != previousStep) {
                // The bounds are taken where the border turns.
                if (pt.x < minX)
                    minX = pt.x;
                else if (pt.x > maxX)
                    maxX = pt.x;
                if (pt.y < minY)
                    minY = pt.y;
                else if (pt.y > maxY)
                    maxY = pt.y;
            }
            previousStep = s;
            pt += kStepOf[s];
            if (i4 == i0 && i3 == i1) break;
            i3 = i4;
            s = (s + 4) & 7;
        }
    }
    border.points = static_cast<int>(points_.size()) - border.firstPoint;
    border.rect = cv::Rect(minX + 1, minY + 1, maxX - minX + 1, maxY - minY + 1);
}

bool ContourSearch::TraceMeets(const std::int8_t* start, bool hole, const std::int8_t* stop) const
{
    // Follows the border from `start` without marking: whether `stop` is on
    // it and is the last of its pixels a raster scan reaches there.
    const std::int8_t* const i0 = start;
    int s = hole ? 0 : 4;
    const int sEnd = s;
    const std::int8_t* i1;
    do {
        s = (s - 1) & 7;
        i1 = i0 + deltas_[s];
    } while (*i1 == 0 && s != sEnd);
    const std::int8_t* i3 = i0;
    if (s == sEnd) return i3 == stop;
    const std::int8_t* i4 = nullptr;
    for (;;) {
        while (s < 15) {
            i4 = i3 + deltas_[++s];
            if (*i4 != 0) break;
        }
        if (i3 == stop) {
            if (!(*i3 & kRightEdge)) return true;
            for (int t = s;;) {
                t = (t - 1) & 7;
                if (i3[deltas_[t]] != 0) break;
                if (t == 0) return true;
            }
        }
        if (i4 == i0 && i3 == i1) break;
        i3 = i4;
        s = (s + 4) & 7;
    }
    return false;
}

int ContourSearch::ParentOf(int lastX, int y, bool hole) const
{
    // The border the scan crossed last, at (lastX, y), or the one enclosing
    // it: of the borders with its number, the first (newest) whose bounds
    // hold the point, unless an older one holding it too is followed
    // through the point.
    if (lastX <= 0) return -1;
    const std::int8_t* row = image_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(step_);
    const int mark = row[lastX] & 0x7f;
    int found = -2;
    for (int cur = lastOfMark_[mark]; cur >= 0; cur = borders_[static_cast<std::size_t>(cur)].sameMark) {
        const Border& c = borders_[static_cast<std::size_t>(cur)];
        if (static_cast<unsigned>(lastX - c.rect.x) < static_cast<unsigned>(c.rect.width) &&
            static_cast<unsigned>(y - c.rect.y) < static_cast<unsigned>(c.rect.height)) {
            if (found >= 0) {
                const Border& f = borders_[static_cast<std::size_t>(found)];
                const std::int8_t* origin = image_.data() + static_cast<std::size_t>(f.origin.y) * step_ + f.origin.x;
                if (TraceMeets(origin, f.hole, row + lastX)) break;
            }
            found = cur;
        }
    }
    // Always found: the crossed pixel is on a border with its number.
    if (found < 0) return -1;
    // A hole inside a hole's border, or an outer border beside an outer
    // one, shares its parent.
    const Border& f = borders_[static_cast<std::size_t>(found)];
    return f.hole == hole ? f.parent : found;
}

void ContourSearch::Find(const cv::Mat& binary, std::vector<std::vector<cv::Point>>& contours)
{
    CV_Assert(binary.type() == CV_8UC1);
    if (binary.empty()) {
        contours.clear();
        return;
    }
    // The search marks the image it walks and reads a one-pixel ring around
    // it as background: it walks a copy of 0s and 1s with that ring.
    const int rows = binary.rows + 2;
    const int cols = binary.cols + 2;
    step_ = cols;
    image_.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    std::int8_t* img = image_.data();
    std::memset(img, 0, static_cast<std::size_t>(cols));
    const int inner = binary.cols;
    for (int y = 0; y < binary.rows; ++y) {
        std::int8_t* row = img + static_cast<std::size_t>(y + 1) * static_cast<std::size_t>(cols);
        const std::uint8_t* in = binary.ptr(y);
        row[0] = 0;
        CopyAsOnes(in, row + 1, inner);
        row[cols - 1] = 0;
    }
    std::memset(img + static_cast<std::size_t>(rows - 1) * static_cast<std::size_t>(cols), 0,
                static_cast<std::size_t>(cols));
    const int d[8] = {1, -cols + 1, -cols, -cols - 1, -1, cols - 1, cols, cols + 1};
    for (int i = 0; i < 16; ++i) deltas_[i] = d[i & 7];

    points_.clear();
    borders_.clear();
    std::fill(std::begin(lastOfMark_), std::end(lastOfMark_), -1);
    int firstTop = -1;
    int nextMark = 2;
    const int width = cols - 1;
    for (int y = 1; y < rows - 1; ++y) {
        std::int8_t* row = img + static_cast<std::size_t>(y) * static_cast<std::size_t>(cols);
        int lastX = 0;  // the last border pixel the scan crossed in this row
        int previous = 0;
        for (int x = 1;;) {
            x = NextChange(row, x, width, previous);
            if (x >= width) break;
            const int p = row[x];  // NOLINT(bugprone-signed-char-misuse): the marks are signed, a border's end below 0
            bool hole = false;
            if (!(previous == 0 && p == 1)) {
                // Not an outer border's start: a hole's, where an object
                // pixel not yet on a left border meets background.
                if (p != 0 || previous < 1) {
                    previous = p;
                    if (previous & -2) lastX = x;
                    ++x;
                    continue;
                }
                if (previous & -2) lastX = x - 1;
                hole = true;
            }
            const cv::Point origin(x - (hole ? 1 : 0), y);
            const int parent = ParentOf(lastX, y, hole);
            lastX = origin.x;

            const int mark = nextMark;
            nextMark = (nextMark + 1) & 127;
            if (nextMark == 0) nextMark = 3;
            const int index = static_cast<int>(borders_.size());
            borders_.emplace_back();
            Border& b = borders_.back();
            b.hole = hole;
            b.origin = origin;
            b.parent = parent;
            Follow(row + origin.x, origin, hole, mark, b);
            b.sameMark = lastOfMark_[mark];
            lastOfMark_[mark] = index;
            int& siblings = parent < 0 ? firstTop : borders_[static_cast<std::size_t>(parent)].firstChild;
            b.nextSibling = siblings;
            siblings = index;
            // The scan goes on after the border's start, which it may have marked.
            previous = row[x];  // NOLINT(bugprone-signed-char-misuse): the marks are signed
            ++x;
        }
    }

    // The tree, depth first.
    contours.resize(borders_.size());
    std::size_t out = 0;
    for (int node = firstTop; node >= 0;) {
        const Border& b = borders_[static_cast<std::size_t>(node)];
        contours[out++].assign(points_.begin() + b.firstPoint, points_.begin() + b.firstPoint + b.points);
        if (b.firstChild >= 0) {
            node = b.firstChild;
            continue;
        }
        while (node >= 0 && borders_[static_cast<std::size_t>(node)].nextSibling < 0)
            node = borders_[static_cast<std::size_t>(node)].parent;
        if (node >= 0) node = borders_[static_cast<std::size_t>(node)].nextSibling;
    }
}

}  // namespace brennot
