#include "engine/video/PictureConverter.h"

#include "engine/video/SubsampledYuvKernel.h"
#include "engine/video/Yuv420Kernel.h"
#include "engine/video/Yuv444Kernel.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace brennot::video {

namespace {

/// The pixel step of swscale's fast 4:2:0 and 4:2:2 routes.
constexpr int kStep = 16;
/// Row width of the padded buffer the right edge is converted into: room
/// for the widest edge (kStep + 1 pixels) rounded up to whole steps.
constexpr int kEdgeRow = 2 * kStep;

/// Formats swscale converts to packed colours by its fast route, in steps
/// of kStep pixels (an even height is needed for it).
bool OnFastRoute(AVPixelFormat f, int height)
{
    if (height % 2 != 0) return false;
    switch (f) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVA420P: return true;
    default: return false;
    }
}

void FreeScaler(SwsContext*& c)
{
    if (c) sws_freeContext(c);
    c = nullptr;
}

// The 4:2:0 kernel against swscale's route, once per process.
const Yuv420Coefficients& DefaultYuv420Coefficients()
{
    // No colour details are set on the scalers, so swscale converts with its
    // default table, video range.
    static const Yuv420Coefficients c = Yuv420Coefficients::VideoRange(sws_getCoefficients(SWS_CS_DEFAULT));
    return c;
}

/// Empty when the kernel gives the bytes of swscale's zero-alpha route for
/// every combination, and for every Y with neutral chroma (grey footage,
/// which the kernel converts by its luma-only form); otherwise where they
/// first differ.
std::string Yuv420KernelDifference(bool spoilNeutral)
{
    constexpr int kn = EveryYuv420Combination::kSize;
    SwsContext* sws = sws_getContext(kn, kn, AV_PIX_FMT_YUVA420P, kn, kn, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr,
                                     nullptr);
    if (sws == nullptr) return "swscale has no 4:2:0 route to B, G, R, A";
    EveryYuv420Combination every;
    const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(kn) * kn, 0);
    const std::vector<std::uint8_t> neutral(static_cast<std::size_t>(kn / 2) * (kn / 2), 128);
    std::vector<std::uint8_t> expected(static_cast<std::size_t>(kn) * kn * 4), ours(expected.size());
    const KernelForm form = FastestKernelForm();
    // Band `u`, or with `grey` its luma with neutral chroma.
    const auto differenceIn = [&](int u, bool grey) -> std::string {
        YuvPlanes p = every.Band(u);
        if (grey) p.u = p.v = neutral.data();
        const std::uint8_t* src[4] = {p.y, p.u, p.v, zeros.data()};
        const int srcStride[4] = {kn, kn / 2, kn / 2, kn};
        std::uint8_t* dst[4] = {expected.data(), nullptr, nullptr, nullptr};
        const int dstStride[4] = {4 * kn, 0, 0, 0};
        sws_scale(sws, src, srcStride, 0, kn, dst, dstStride);
        ConvertYuv420ToBgr0(p, kn, kn, ours.data(), 4 * kn, DefaultYuv420Coefficients(), form);
        if (grey && spoilNeutral) ours[4 * 1234 + 1] ^= 1;
        if (std::memcmp(expected.data(), ours.data(), expected.size()) == 0) return {};
        std::size_t i = 0;
        while (expected[i] == ours[i]) ++i;
        const int x = static_cast<int>(i / 4 % kn);
        const int y = static_cast<int>(i / 4 / kn);
        const std::uint8_t* e = &expected[i / 4 * 4];
        const std::uint8_t* o = &ours[i / 4 * 4];
        char text[200];
        std::snprintf(text, sizeof text, "%s kernel gives %d %d %d %d for Y %d, U %d, V %d, swscale %d %d %d %d",
                      KernelFormName(form), o[0], o[1], o[2], o[3], every.YAt(x, y), grey ? 128 : u,
                      grey ? 128 : every.VAt(x, y), e[0], e[1], e[2], e[3]);
        return text;
    };
    std::string difference;
    for (int band = 0; band < EveryYuv420Combination::kBands && difference.empty(); ++band)
        difference = differenceIn(band, false);
    if (difference.empty()) difference = differenceIn(0, true);
    sws_freeContext(sws);
    return difference;
}

std::atomic<bool> g_yuv420Allowed{true};

SwscaleCheck& Yuv420Check()
{
    static SwscaleCheck check([](const SwscaleCheck::Spoil& spoil) -> std::string {
        const std::string difference = Yuv420KernelDifference(spoil.grey);
        if (difference.empty()) return {};
        return "4:2:0 pictures are converted by swscale: its bytes differ from the fast kernel's (" + difference + ")";
    });
    return check;
}

std::atomic<bool> g_subsampledAllowed{true};

/// What the subsampled kernel converts `f` as, if anything: full-range 4:2:0
/// and 4:2:2 and video-range 4:2:2 pictures of an even height (the heights
/// swscale's fast route takes), once it has shown it gives swscale's bytes.
bool SubsampledKernelFor(AVPixelFormat f, int height, PixelLayout l, SubsampledFormat& format)
{
    if (l != PixelLayout::kBgrx32 || height % 2 != 0 || !g_subsampledAllowed.load()) return false;
    switch (f) {
    case AV_PIX_FMT_YUVJ420P: format = SubsampledFormat::kFullRange420; break;
    case AV_PIX_FMT_YUVJ422P: format = SubsampledFormat::kFullRange422; break;
    case AV_PIX_FMT_YUV422P: format = SubsampledFormat::kVideoRange422; break;
    default: return false;
    }
    return SubsampledYuvKernelAgreesWithSwscale(format);
}

}  // namespace

void PictureConverter::AllowSubsampledKernel(bool allowed) { g_subsampledAllowed.store(allowed); }

bool PictureConverter::Yuv420KernelInUse()
{
    // The plain loop alone is slower than swscale's own SIMD routes.
    if (!g_yuv420Allowed.load() || FastestKernelForm() == KernelForm::kPlain) return false;
    return Yuv420Check().Agrees();
}

bool PictureConverter::UseYuv420Kernel(bool allowed)
{
    g_yuv420Allowed.store(allowed);
    return Yuv420KernelInUse();
}

bool PictureConverter::RecheckYuv420Kernel(bool spoilNeutral)
{
    Yuv420Check().RecheckForTest({false, spoilNeutral});
    return Yuv420KernelInUse();
}

struct PictureConverter::Scalers {
    // What the scalers are set up for.
    int width = 0;
    int height = 0;
    AVPixelFormat source = AV_PIX_FMT_NONE;
    PixelLayout layout = PixelLayout::kBgr24;

    Route route = Route::kNone;
    AVPixelFormat input = AV_PIX_FMT_NONE;  // the source format as swscale is told it
    bool split = false;
    int mainWidth = 0;  // columns converted straight into the frame
    int edgeStart = 0;  // first column of the right edge's conversion
    int chromaShift = 0;
    // Where the edge's samples start in each plane's rows, how many bytes
    // they take and how many rows the plane has; the row length of their copy.
    int edgeFirst[4] = {};
    int edgeBytes[4] = {};
    int edgeRows[4] = {};
    int edgeSourceRow = 0;
    // swscale's other routes read the last rows' samples in whole steps too,
    // past the end of the planes: the rows from tailStart (those of the last
    // chroma row) are handed to the same scaler as a second slice, a copy of
    // their samples in rows with room, and what that slice writes goes into
    // a padded buffer (of the frame's height: swscale places a slice's rows
    // by their row in the picture). The copy's first row of each plane, its
    // rows and bytes, and the row lengths of the copy and of the buffer.
    int tailStart = 0;
    int tailFirst[4] = {};
    int tailRows[4] = {};
    int tailBytes[4] = {};
    int tailSourceRow = 0;
    std::size_t tailRow = 0;
    bool kernel = false;            // whether the 4:2:0 kernel was in use when set up
    bool subsampledKernel = false;  // likewise the subsampled kernel
    SubsampledFormat subsampled = SubsampledFormat::kFullRange420;
    SwsContext* main = nullptr;
    SwsContext* edge = nullptr;
    std::vector<std::uint8_t> zeroPlane;
    std::vector<std::uint8_t> planes;
    std::vector<std::uint8_t> edgeBuffer;
    // The right edge's source samples, rows of kEdgeRow bytes, for the four planes.
    std::vector<std::uint8_t> edgeSource;
    std::vector<std::uint8_t> tailSource;
    std::vector<std::uint8_t> tailBuffer;

    ~Scalers() { Reset(); }
    void Reset()
    {
        FreeScaler(main);
        FreeScaler(edge);
        route = Route::kNone;
    }
    bool Setup(int w, int h, AVPixelFormat f, PixelLayout l);
};

bool PictureConverter::Scalers::Setup(int w, int h, AVPixelFormat f, PixelLayout l)
{
    const bool useKernel = l == PixelLayout::kBgrx32 && f == AV_PIX_FMT_YUV420P && h % 2 == 0 &&
                           PictureConverter::Yuv420KernelInUse();
    SubsampledFormat subsampledFormat = SubsampledFormat::kFullRange420;
    const bool useSubsampled = !useKernel && SubsampledKernelFor(f, h, l, subsampledFormat);
    if (route != Route::kNone && w == width && h == height && f == source && l == layout && useKernel == kernel &&
        useSubsampled == subsampledKernel)
        return true;
    Reset();
    width = w;
    height = h;
    source = f;
    layout = l;
    kernel = useKernel;
    subsampledKernel = useSubsampled;
    subsampled = subsampledFormat;
    if (useKernel || useSubsampled) {
        route = useKernel ? Route::kYuv420Kernel : Route::kSubsampledKernel;
        split = false;
        return true;
    }
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(f);
    if (d == nullptr) return false;
    chromaShift = d->log2_chroma_w;
    const bool working = l == PixelLayout::kBgrx32;
    AVPixelFormat output = working ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_BGR24;
    input = f;
    route = Route::kPlain;
    if (working && f == AV_PIX_FMT_YUV420P && h % 2 == 0) {
        // The alpha plane of zeros is read as the fourth byte.
        route = Route::kZeroAlpha;
        input = AV_PIX_FMT_YUVA420P;
        output = AV_PIX_FMT_BGRA;
        zeroPlane.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) + kEdgeRow, 0);
    } else if (working && (f == AV_PIX_FMT_YUV444P || f == AV_PIX_FMT_YUVJ444P) &&
               Yuv444KernelAgreesWithSwscale(f == AV_PIX_FMT_YUVJ444P ? Yuv444Range::kFull : Yuv444Range::kVideo)) {
        // Our kernel, once it has shown it gives swscale's bytes here.
        route = Route::kYuv444Kernel;
        split = false;
        return true;
    } else if (working && f == AV_PIX_FMT_YUV444P) {
        route = Route::kPlanes;
        output = AV_PIX_FMT_GBRP;
        planes.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    }
    // Pictures narrower than a step go whole through the edge's buffers:
    // swscale's other routes also write past the last pixel of such rows.
    split = route != Route::kPlanes &&
            ((w % kStep != 0 && OnFastRoute(input, h)) || (w < kStep && (d->flags & AV_PIX_FMT_FLAG_PAL) == 0));
    mainWidth = split ? w / kStep * kStep : w;
    // Off the fast routes (which read whole steps inside the rows), the
    // last rows go through their copy.
    const bool tailCopy = route == Route::kPlain && !split && !OnFastRoute(input, h) &&
                          (d->flags & AV_PIX_FMT_FLAG_PAL) == 0;
    tailStart = tailCopy ? ((h - 1) >> d->log2_chroma_h) << d->log2_chroma_h : h;
    if (mainWidth > 0) {
        main = sws_getContext(mainWidth, h, input, mainWidth, h, output, SWS_POINT, nullptr, nullptr, nullptr);
        if (main == nullptr) return route = Route::kNone, false;
    }
    if (tailCopy) {
        int whole[4] = {};
        if (av_image_fill_linesizes(whole, input, w) < 0) return route = Route::kNone, false;
        const int planeCount = av_pix_fmt_count_planes(input);
        tailSourceRow = 0;
        int mostRows = 0;
        for (int p = 0; p < 4; ++p) {
            const bool used = p < planeCount;
            const int shiftH = p == 1 || p == 2 ? d->log2_chroma_h : 0;
            tailFirst[p] = used ? tailStart >> shiftH : 0;
            tailRows[p] = used ? ((h + (1 << shiftH) - 1) >> shiftH) - tailFirst[p] : 0;
            tailBytes[p] = used ? whole[p] : 0;
            tailSourceRow = std::max(tailSourceRow, (whole[p] + kEdgeRow * 4 + 63) / 64 * 64);
            mostRows = std::max(mostRows, tailRows[p]);
        }
        tailSource.assign(static_cast<std::size_t>(tailSourceRow) * 4 * (static_cast<std::size_t>(mostRows) + 1), 0);
        tailRow = (static_cast<std::size_t>(w) * static_cast<std::size_t>(BytesPerPixelOf(l)) + kEdgeRow * 4 + 63) /
                  64 * 64;
        tailBuffer.assign(tailRow * (static_cast<std::size_t>(h) + 1), 0);
    }
    if (split) {
        // The edge starts where the chroma samples start, at most kStep + 1
        // columns from the right.
        const int align = 1 << chromaShift;
        edgeStart = std::max(0, w - kStep) / align * align;
        const int edgeWidth = w - edgeStart;
        edge = sws_getContext(edgeWidth, h, input, edgeWidth, h, output, SWS_POINT, nullptr, nullptr, nullptr);
        if (edge == nullptr) return route = Route::kNone, false;
        edgeBuffer.resize(static_cast<std::size_t>(kEdgeRow) * static_cast<std::size_t>(BytesPerPixelOf(l)) *
                          (static_cast<std::size_t>(h) + 1));
        int upToEdge[4] = {}, whole[4] = {}, room[4] = {};
        if (av_image_fill_linesizes(upToEdge, input, edgeStart) < 0 || av_image_fill_linesizes(whole, input, w) < 0 ||
            av_image_fill_linesizes(room, input, edgeWidth + kEdgeRow) < 0)
            return route = Route::kNone, false;
        const int planeCount = av_pix_fmt_count_planes(input);
        const AVPixFmtDescriptor* in = av_pix_fmt_desc_get(input);
        edgeSourceRow = 0;
        for (int p = 0; p < 4; ++p) {
            const bool used = p < planeCount;
            const int shiftH = p == 1 || p == 2 ? in->log2_chroma_h : 0;
            edgeFirst[p] = used ? upToEdge[p] : 0;
            edgeBytes[p] = used ? whole[p] - upToEdge[p] : 0;
            edgeRows[p] = used ? (h + (1 << shiftH) - 1) >> shiftH : 0;
            edgeSourceRow = std::max(edgeSourceRow, (room[p] + 63) / 64 * 64);
        }
        edgeSource.assign(static_cast<std::size_t>(edgeSourceRow) * 4 * (static_cast<std::size_t>(h) + 1), 0);
    }
    return true;
}

void InterleaveBgr0Plain(const std::uint8_t* b, const std::uint8_t* g, const std::uint8_t* r, std::uint8_t* out,
                         std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t v = static_cast<std::uint32_t>(b[i]) | static_cast<std::uint32_t>(g[i]) << 8 |
                                static_cast<std::uint32_t>(r[i]) << 16;
        std::memcpy(out + 4 * i, &v, 4);  // little-endian: B, G, R, 0
    }
}

void InterleaveBgr0(const std::uint8_t* b, const std::uint8_t* g, const std::uint8_t* r, std::uint8_t* out,
                    std::size_t n)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    // B and G byte pairs, R and 0 byte pairs, then the two pairs as pixels.
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i vg = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + i));
        const __m128i vr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i));
        const __m128i bgLow = _mm_unpacklo_epi8(vb, vg);
        const __m128i bgHigh = _mm_unpackhi_epi8(vb, vg);
        const __m128i r0Low = _mm_unpacklo_epi8(vr, zero);
        const __m128i r0High = _mm_unpackhi_epi8(vr, zero);
        __m128i* q = reinterpret_cast<__m128i*>(out + 4 * i);
        _mm_storeu_si128(q, _mm_unpacklo_epi16(bgLow, r0Low));
        _mm_storeu_si128(q + 1, _mm_unpackhi_epi16(bgLow, r0Low));
        _mm_storeu_si128(q + 2, _mm_unpacklo_epi16(bgHigh, r0High));
        _mm_storeu_si128(q + 3, _mm_unpackhi_epi16(bgHigh, r0High));
    }
#endif
    InterleaveBgr0Plain(b + i, g + i, r + i, out + 4 * i, n - i);
}

PictureConverter::PictureConverter() : s_(std::make_unique<Scalers>()) {}
PictureConverter::~PictureConverter() = default;

namespace {

/// Whether every one of the `rows` rows of `width` samples holds `value`.
bool PlaneHolds(const std::uint8_t* plane, int stride, int width, int rows, std::uint8_t value)
{
    std::array<std::uint8_t, 256> same;
    same.fill(value);
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* row = plane + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; x += static_cast<int>(same.size())) {
            const std::size_t n = static_cast<std::size_t>(std::min<int>(width - x, static_cast<int>(same.size())));
            if (std::memcmp(row + x, same.data(), n) != 0) return false;
        }
    }
    return true;
}

}  // namespace

bool PictureConverter::GreyColoursOf(const AVFrame& picture, GreyColours& colours)
{
    const int w = picture.width;
    const int h = picture.height;
    if (w <= 0 || h <= 0 || picture.data[1] == nullptr || picture.data[2] == nullptr) return false;
    if (!s_->Setup(w, h, static_cast<AVPixelFormat>(picture.format), PixelLayout::kBgrx32) ||
        s_->route != Route::kYuv420Kernel)
        return false;
    const int cw = (w + 1) / 2;
    const int ch = (h + 1) / 2;
    const std::uint8_t u = picture.data[1][0];
    const std::uint8_t v = picture.data[2][0];
    if (!PlaneHolds(picture.data[1], picture.linesize[1], cw, ch, u) ||
        !PlaneHolds(picture.data[2], picture.linesize[2], cw, ch, v))
        return false;
    if (u != greyU_ || v != greyV_) {
        // Every luma value once, in two rows sharing the one chroma sample
        // pair: the kernel's bytes for each, as for any pixel of the picture.
        std::array<std::uint8_t, 256> luma;
        for (int i = 0; i < 256; ++i) luma[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        std::array<std::uint8_t, 128> us, vs;
        us.fill(u);
        vs.fill(v);
        const YuvPlanes planes{luma.data(), us.data(), vs.data(), 0, 0, 0};
        ConvertYuv420ToBgr0(planes, 256, 2, greyColours_.data(), 0, DefaultYuv420Coefficients(), FastestKernelForm());
        greyU_ = u;
        greyV_ = v;
    }
    colours = greyColours_;
    return true;
}

bool PictureConverter::ConvertsByArea(const AVFrame& picture)
{
    return picture.width > 0 && picture.height > 0 &&
           s_->Setup(picture.width, picture.height, static_cast<AVPixelFormat>(picture.format), PixelLayout::kBgrx32) &&
           s_->route == Route::kYuv420Kernel;
}

bool PictureConverter::ConvertArea(const AVFrame& picture, int x, int y, int width, int height,
                                   std::span<std::uint8_t> out)
{
    const int w = picture.width;
    const int h = picture.height;
    if (!ConvertsByArea(picture)) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    if (out.size() < rowBytes * static_cast<std::size_t>(h)) return false;
    // From an even column, so that the columns meet their chroma samples as
    // the whole picture's do.
    const int x0 = std::max(x, 0) & ~1;
    const int x1 = std::min(w, x + std::max(width, 0));
    int y0 = std::max(y, 0);
    const int y1 = std::min(h, y + std::max(height, 0));
    if (x1 <= x0 || y1 <= y0) return true;
    // Rows from an even one on pair up as the whole picture's do; an odd
    // first row goes alone with the chroma row it shares with the row above.
    const auto band = [&](int from, int count) {
        const YuvPlanes planes{picture.data[0] + static_cast<std::ptrdiff_t>(from) * picture.linesize[0] + x0,
                               picture.data[1] + static_cast<std::ptrdiff_t>(from / 2) * picture.linesize[1] + x0 / 2,
                               picture.data[2] + static_cast<std::ptrdiff_t>(from / 2) * picture.linesize[2] + x0 / 2,
                               picture.linesize[0],
                               picture.linesize[1],
                               picture.linesize[2]};
        ConvertYuv420ToBgr0(planes, x1 - x0, count,
                            out.data() + static_cast<std::size_t>(from) * rowBytes + static_cast<std::size_t>(x0) * 4,
                            static_cast<std::ptrdiff_t>(rowBytes), DefaultYuv420Coefficients(), FastestKernelForm());
    };
    if (y0 % 2 != 0) band(y0++, 1);
    if (y0 < y1) band(y0, y1 - y0);
    return true;
}

bool PictureConverter::GatherRow(const AVFrame& picture, int row, std::size_t count, std::uint8_t* out, int fetchRow)
{
    if (row < 0 || row >= picture.height || out == nullptr || !ConvertsByArea(picture)) return false;
    const YuvPlanes planes{picture.data[0],     picture.data[1],     picture.data[2],
                           picture.linesize[0], picture.linesize[1], picture.linesize[2]};
    GatherYuv420RowSamples(planes, picture.width, picture.height, row, count, out, FastestKernelForm(), fetchRow);
    return true;
}

void PictureConverter::SamplesToBgr(const std::uint8_t* gathered, std::size_t count, std::uint8_t* bgr)
{
    Yuv420SamplesToBgr(gathered, count, bgr, DefaultYuv420Coefficients());
}

bool PictureConverter::Convert(const AVFrame& picture, PixelLayout layout, std::span<std::uint8_t> out)
{
    const int w = picture.width;
    const int h = picture.height;
    const int bpp = BytesPerPixelOf(layout);
    lastRoute_ = Route::kNone;
    lastSplit_ = false;
    if (w <= 0 || h <= 0) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(bpp);
    if (out.size() < rowBytes * static_cast<std::size_t>(h)) return false;
    Scalers& s = *s_;
    if (!s.Setup(w, h, static_cast<AVPixelFormat>(picture.format), layout)) return false;

    if (s.route == Route::kYuv420Kernel) {
        const YuvPlanes planes{picture.data[0],     picture.data[1],     picture.data[2],
                               picture.linesize[0], picture.linesize[1], picture.linesize[2]};
        ConvertYuv420ToBgr0(planes, w, h, out.data(), static_cast<std::ptrdiff_t>(rowBytes),
                            DefaultYuv420Coefficients(), FastestKernelForm());
        lastRoute_ = Route::kYuv420Kernel;
        return true;
    }

    if (s.route == Route::kSubsampledKernel) {
        const SubsampledYuvPlanes planes{picture.data[0],     picture.data[1],     picture.data[2],
                                         picture.linesize[0], picture.linesize[1], picture.linesize[2]};
        SubsampledYuvToBgr0(planes, s.subsampled, out.data(), static_cast<std::ptrdiff_t>(rowBytes), w, h,
                            FastestKernelForm());
        lastRoute_ = Route::kSubsampledKernel;
        return true;
    }

    const std::uint8_t* src[4] = {picture.data[0], picture.data[1], picture.data[2], picture.data[3]};
    int srcStride[4] = {picture.linesize[0], picture.linesize[1], picture.linesize[2], picture.linesize[3]};
    if (s.route == Route::kZeroAlpha) {
        src[3] = s.zeroPlane.data();
        srcStride[3] = w;
    }

    if (s.route == Route::kYuv444Kernel) {
        const YuvPlanes planes{src[0], src[1], src[2], srcStride[0], srcStride[1], srcStride[2]};
        const auto range = s.source == AV_PIX_FMT_YUVJ444P ? Yuv444Range::kFull : Yuv444Range::kVideo;
        Yuv444ToBgr0(planes, out.data(), static_cast<std::ptrdiff_t>(rowBytes), w, h, FastestKernelForm(), range);
        lastRoute_ = Route::kYuv444Kernel;
        return true;
    }
    if (s.route == Route::kPlanes) {
        // G, B and R planes, then B, G, R, 0 in one loop.
        const std::size_t plane = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        std::uint8_t* g = s.planes.data();
        std::uint8_t* b = g + plane;
        std::uint8_t* r = b + plane;
        std::uint8_t* dst[4] = {g, b, r, nullptr};
        int dstStride[4] = {w, w, w, 0};
        sws_scale(s.main, src, srcStride, 0, h, dst, dstStride);
        InterleaveBgr0(b, g, r, out.data(), plane);
        lastRoute_ = Route::kPlanes;
        return true;
    }

    int written = 0;  // the rows written into the frame
    if (s.main != nullptr && s.tailStart > 0) {
        std::uint8_t* dst[4] = {out.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {static_cast<int>(rowBytes), 0, 0, 0};
        written = sws_scale(s.main, src, srcStride, 0, s.tailStart, dst, dstStride);
    }
    if (s.tailStart < h) {
        // The last rows from their copy, into the padded buffer; the first
        // slice may have left rows above them for this one to write.
        const std::uint8_t* tailSrc[4];
        int tailStride[4];
        const std::size_t row = static_cast<std::size_t>(s.tailSourceRow);
        const std::size_t plane = s.tailSource.size() / 4;
        for (int p = 0; p < 4; ++p) {
            tailStride[p] = s.tailSourceRow;
            if (src[p] == nullptr || s.tailRows[p] == 0) {
                tailSrc[p] = nullptr;
                continue;
            }
            std::uint8_t* copy = s.tailSource.data() + static_cast<std::size_t>(p) * plane;
            for (int y = 0; y < s.tailRows[p]; ++y)
                std::memcpy(copy + static_cast<std::size_t>(y) * row,
                            src[p] + static_cast<std::ptrdiff_t>(s.tailFirst[p] + y) * srcStride[p],
                            static_cast<std::size_t>(s.tailBytes[p]));
            tailSrc[p] = copy;
        }
        std::uint8_t* dst[4] = {s.tailBuffer.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {static_cast<int>(s.tailRow), 0, 0, 0};
        sws_scale(s.main, tailSrc, tailStride, s.tailStart, h - s.tailStart, dst, dstStride);
        if (written < 0) return false;
        for (int y = written; y < h; ++y)
            std::memcpy(out.data() + static_cast<std::size_t>(y) * rowBytes,
                        s.tailBuffer.data() + static_cast<std::size_t>(y) * s.tailRow, rowBytes);
    }
    if (s.split) {
        // swscale's steps read samples past the edge's last column, past the
        // end of the caller's planes on the last row: it reads a copy of the
        // edge's samples, in rows with room for whole steps.
        const std::uint8_t* edgeSrc[4];
        int edgeStride[4];
        const std::size_t row = static_cast<std::size_t>(s.edgeSourceRow);
        const std::size_t plane = row * (static_cast<std::size_t>(h) + 1);
        for (int p = 0; p < 4; ++p) {
            edgeStride[p] = s.edgeSourceRow;
            if (src[p] == nullptr || s.edgeRows[p] == 0) {
                edgeSrc[p] = nullptr;
                continue;
            }
            std::uint8_t* copy = s.edgeSource.data() + static_cast<std::size_t>(p) * plane;
            for (int y = 0; y < s.edgeRows[p]; ++y)
                std::memcpy(copy + static_cast<std::size_t>(y) * row,
                            src[p] + static_cast<std::ptrdiff_t>(y) * srcStride[p] + s.edgeFirst[p],
                            static_cast<std::size_t>(s.edgeBytes[p]));
            edgeSrc[p] = copy;
        }
        const std::size_t edgeRow = static_cast<std::size_t>(kEdgeRow) * static_cast<std::size_t>(bpp);
        std::uint8_t* dst[4] = {s.edgeBuffer.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {static_cast<int>(edgeRow), 0, 0, 0};
        sws_scale(s.edge, edgeSrc, edgeStride, 0, h, dst, dstStride);
        const std::size_t skip = static_cast<std::size_t>(s.mainWidth - s.edgeStart) * static_cast<std::size_t>(bpp);
        const std::size_t bytes = static_cast<std::size_t>(w - s.mainWidth) * static_cast<std::size_t>(bpp);
        const std::size_t at = static_cast<std::size_t>(s.mainWidth) * static_cast<std::size_t>(bpp);
        for (int y = 0; y < h; ++y) {
            std::memcpy(out.data() + static_cast<std::size_t>(y) * rowBytes + at,
                        s.edgeBuffer.data() + static_cast<std::size_t>(y) * edgeRow + skip, bytes);
        }
        lastSplit_ = true;
    }
    if (s.route == Route::kPlain && layout == PixelLayout::kBgrx32) {
        // swscale fills the fourth byte with 255; the working layout keeps it 0.
        std::uint8_t* q = out.data();
        const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        for (std::size_t i = 0; i < n; ++i) q[4 * i + 3] = 0;
    }
    lastRoute_ = s.route;
    return true;
}

}  // namespace brennot::video
