#include "engine/video/VideoFileReader.h"

#include "platform/BinaryIO.h"
#include "platform/Thread.h"
#include "engine/video/DynValuesHeader.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace brennot::video {

namespace {
std::atomic<int> failingAheadAllocations{0};

AVFrame* AllocateAheadPicture()
{
    int left = failingAheadAllocations.load(std::memory_order_relaxed);
    while (left > 0) {
        if (failingAheadAllocations.compare_exchange_weak(left, left - 1)) return nullptr;
    }
    return av_frame_alloc();
}
}  // namespace

void VideoFileReader::FailDecodeAheadAllocationsForTest(int count) { failingAheadAllocations.store(count); }

const char* ToString(VideoReadStatus status)
{
    switch (status) {
    case VideoReadStatus::kOk: return "ok";
    case VideoReadStatus::kNotOpen: return "file not open";
    case VideoReadStatus::kOutOfRange: return "no frame of that number";
    case VideoReadStatus::kEndOfFile: return "end of file";
    case VideoReadStatus::kDecodeError: return "frame cannot be decoded";
    case VideoReadStatus::kBufferTooSmall: return "frame buffer too small";
    case VideoReadStatus::kNoData: return "no data record";
    }
    return "unknown";
}

namespace {

constexpr int kMaxDimension = 16384;
constexpr std::uint32_t kMaxPacket = 64u << 20;
/// Buffers of packets up to this size are pooled.
constexpr std::size_t kMaxPooledPacket = std::size_t{4} << 20;
/// Pictures the decode-ahead thread holds at most: enough for the two
/// threads to ride out the other's being off its core for a while on a busy
/// machine (with 3, two threads playing on a machine with more threads to
/// run than cores lost a third against one), as many as kAheadBytes of
/// pictures of three full planes, never fewer than kMinAheadPictures.
constexpr std::size_t kMaxAheadPictures = 8;
constexpr std::size_t kMinAheadPictures = 3;
/// With several threads decoding runs side by side, each holds a whole run
/// (the longest of the file, a key frame every 12 in the program's
/// recordings, at most kMaxAheadPicturesEach): a thread holding less stops
/// in the middle of its run until the caller reaches it, and the threads
/// overlap only partly (with 5 pictures each, the most 1920 x 1080 gave
/// before, three threads decoding runs of 12 reach at most about 1.6 times
/// one thread's rate, against 3 with whole runs). Their pictures and copies
/// together stay within kAheadBytesAll, as many fewer as it takes; small
/// pictures are held as many as kAheadBytes takes, up to the same limit.
constexpr std::size_t kMaxAheadPicturesEach = 16;
constexpr std::size_t kAheadBytes = std::size_t{32} << 20;
constexpr std::size_t kAheadBytesAll = std::size_t{160} << 20;
/// Copies `n` bytes to `d` with stores that bypass the caches where the CPU
/// has them (SSE2): the lines go to memory without first being fetched from
/// the caches of the core that read them last.
void CopyRowStreaming(std::uint8_t* d, const std::uint8_t* s, std::size_t n)
{
#if defined(__x86_64__)
    std::size_t head = (16 - (reinterpret_cast<std::uintptr_t>(d) & 15)) & 15;
    head = std::min(head, n);
    std::memcpy(d, s, head);
    d += head;
    s += head;
    n -= head;
    for (; n >= 64; n -= 64, d += 64, s += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(d), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + 48), e);
    }
    for (; n >= 16; n -= 16, d += 16, s += 16) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
    }
#endif
    std::memcpy(d, s, n);
}

/// True when the first `bytes` of each of `rows` rows hold `value` only.
bool RowsHoldOnly(const std::uint8_t* p, int linesize, int rows, std::size_t bytes, std::uint8_t value)
{
    for (int y = 0; y < rows; ++y, p += linesize) {
        std::size_t x = 0;
#if defined(__x86_64__)
        const __m128i v = _mm_set1_epi8(static_cast<char>(value));
        for (; x + 16 <= bytes; x += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(a, v)) != 0xFFFF) return false;
        }
#endif
        for (; x < bytes; ++x) {
            if (p[x] != value) return false;
        }
    }
    return true;
}

/// Copies the planes of `src` into `dst` (same format and size, buffers of
/// its own) with streaming stores. False, nothing copied, for formats with
/// a palette or without planes in memory. With `neutral` given, 8-bit YUV
/// pictures whose two chroma planes hold 128 only (grey footage) have their
/// luma (and alpha) copied only, and `neutral` is set.
bool CopyPictureStreaming(const AVFrame& src, AVFrame& dst, bool* neutral = nullptr)
{
    const auto format = static_cast<AVPixelFormat>(src.format);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    if (desc == nullptr ||
        (desc->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) != 0) {
        return false;
    }
    int rowBytes[4] = {};
    if (av_image_fill_linesizes(rowBytes, format, src.width) < 0) return false;
    const int planes = av_pix_fmt_count_planes(format);
    for (int p = 0; p < planes; ++p) {
        if (src.data[p] == nullptr || dst.data[p] == nullptr) return false;
    }
    const int chromaRows = AV_CEIL_RSHIFT(src.height, desc->log2_chroma_h);
    bool grey = false;
    if (neutral != nullptr) {
        const bool planarYuv8 = planes >= 3 && desc->nb_components >= 3 && (desc->flags & AV_PIX_FMT_FLAG_RGB) == 0 &&
                                (desc->flags & AV_PIX_FMT_FLAG_PLANAR) != 0 && desc->comp[1].depth == 8 &&
                                desc->comp[2].depth == 8 && desc->comp[1].plane == 1 && desc->comp[2].plane == 2;
        grey = planarYuv8 &&
               RowsHoldOnly(src.data[1], src.linesize[1], chromaRows, static_cast<std::size_t>(rowBytes[1]), 128) &&
               RowsHoldOnly(src.data[2], src.linesize[2], chromaRows, static_cast<std::size_t>(rowBytes[2]), 128);
        *neutral = grey;
    }
    for (int p = 0; p < planes; ++p) {
        if (grey && (p == 1 || p == 2)) continue;
        const int rows = p == 1 || p == 2 ? chromaRows : src.height;
        for (int y = 0; y < rows; ++y) {
            CopyRowStreaming(dst.data[p] + static_cast<std::ptrdiff_t>(y) * dst.linesize[p],
                             src.data[p] + static_cast<std::ptrdiff_t>(y) * src.linesize[p],
                             static_cast<std::size_t>(rowBytes[p]));
        }
    }
#if defined(__x86_64__)
    _mm_sfence();  // the streamed lines reach memory before the picture is handed over
#endif
    return true;
}

double SaneRate(double fps)
{
    if (!(fps > 0.0) || !std::isfinite(fps) || fps > 300.0) return 30.0;
    return fps;
}

}  // namespace

struct VideoFileReader::Codec {
    AVFormatContext* format = nullptr;  // foreign files only
    int stream = -1;
    AVRational streamTimeBase{1, 1};
    std::int64_t startTime = 0;
    AVCodecContext* decoder = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* held = nullptr;  // the picture a caller's decode hands on to its conversion
    AVPacket* packet = nullptr;
    bool endOfInput = false;
    /// Own recordings: the last frame whose packet the decoder has.
    int sentUpTo = -1;
    /// The number of the last picture the decoder gave (-1 when it starts afresh).
    int lastDecoded = -1;
    /// Own recordings: the buffers their packets are read into, each back
    /// in the pool once the decoder is done with it, so that a packet is
    /// neither allocated nor copied again on its way in.
    AVBufferPool* packetPool = nullptr;
    std::size_t packetPoolSize = 0;

    ~Codec()
    {
        if (packet) av_packet_free(&packet);
        if (picture) av_frame_free(&picture);
        if (held) av_frame_free(&held);
        if (decoder) avcodec_free_context(&decoder);
        if (format) avformat_close_input(&format);
        // Buffers still out are freed as they come back.
        av_buffer_pool_uninit(&packetPool);
    }
};

bool VideoFileReader::IsAviName(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return ext == ".AVI";
}

VideoFileReader::VideoFileReader(const std::filesystem::path& path, int channel)
    : channel_(channel), codec_(std::make_unique<Codec>())
{
    aviName_ = IsAviName(path);
    if (!file_.Open(path, error_)) return;
    results_.fileOpen = 0;
    results_.chunkWalk = index_.WalkHeader(file_);
    const bool privateBlocks = index_.hasSettingsBlock && index_.hasHeaderBlock;
    ownRecording_ = aviName_ && privateBlocks;

    if (ownRecording_) {
        if (results_.chunkWalk != 0) {
            error_ = "damaged recording: " + index_.error;
            return;
        }
        index_.BuildFrameTable(file_);
        frameCount_ = static_cast<int>(std::min<std::size_t>(index_.frames.size(), INT32_MAX));
        if (frameCount_ == 0) {
            error_ = "recording holds no whole frame";
            return;
        }
        frameRate_ = SaneRate(index_.scale ? static_cast<double>(index_.rate) / index_.scale : 0.0);
        width_ = index_.width;
        height_ = std::abs(index_.height);
        if ((width_ <= 0 || height_ <= 0) && index_.hasMainHeader) {
            platform::ByteReader r(index_.mainHeader.data() + 32, 8);
            width_ = r.I32();
            height_ = std::abs(r.I32());
        }
        if (width_ <= 0 || height_ <= 0 || width_ > kMaxDimension || height_ > kMaxDimension) {
            error_ = "recording has no valid frame size";
            width_ = height_ = 0;
            return;
        }
        DynValuesHeader layout;
        if (layout.DecodeDynHeader(index_.headerBlock) && layout.FrameRecordSize() > 0) {
            recordSize_ = static_cast<std::uint32_t>(layout.FrameRecordSize());
        } else {
            recordSize_ = 0;
            error_ = "the data-record description cannot be decoded; frames play without data";
        }
        if (!index_.refusedBlocks.empty()) error_ = index_.refusedBlocks + (error_.empty() ? "" : "; " + error_);
        results_.ffmpegOpen = OpenOwnDecoder() && ProbePictureSize(*codec_) ? 0 : -1;
        return;
    }
    if (results_.chunkWalk != 0 && !index_.error.empty()) error_ = index_.error;
    results_.ffmpegOpen = OpenWithFfmpeg(path) ? 0 : -1;
}

/// One decode-ahead thread and the decoder it decodes with: the first
/// thread's is the reader's, each further one (own recordings) has one of
/// its own.
struct VideoFileReader::AheadWorker {
    platform::Thread thread;
    Codec* codec = nullptr;
    std::unique_ptr<Codec> ownCodec;
    // Under the lock:
    int next = 0;                  // the frame of its run it decodes next (or is decoding)
    int end = 0;                   // the end of its run: none left when next >= end
    bool busy = false;             // inside a decode: its decoder is the thread's
    bool asleep = false;           // waiting on `wake`
    std::size_t queued = 0;        // its pictures in the queue
    std::condition_variable wake;  // to the thread: running again, stop, or room while it sleeps
    /// Pictures of the thread's own that it copies the decoder's into (the
    /// thread's alone; the caller only lets go of its references).
    std::vector<AVFrame*> copies;
    std::size_t nextCopy = 0;
    /// Chroma of grey pictures: 128s only, written once (the thread's; the
    /// caller holds references).
    AVBufferRef* neutralPlane = nullptr;

    /// Gives `picture` (the decoder's) to the caller as a copy of the
    /// thread's own, so that the decoder never writes into memory the
    /// caller's core has read: on another core such writes wait for the
    /// caller's cache at every line and decoding takes half as long again.
    /// Keeps the decoder's picture when no copy is to be had.
    void HandOver(AVFrame* picture);
    ~AheadWorker()
    {
        for (AVFrame*& f : copies) av_frame_free(&f);
        av_buffer_unref(&neutralPlane);
    }
};

struct VideoFileReader::Ahead {
    /// A frame a decoding thread decoded: its number, status and picture,
    /// and the thread that decoded it.
    struct Entry {
        int n = -1;
        VideoReadStatus status = VideoReadStatus::kOk;
        AVFrame* picture = nullptr;
        WrongSize wrong;
        std::size_t worker = 0;
    };
    using Worker = AheadWorker;
    // Neither side polls: each sleeps on its condition until the other
    // tells it that what it waits for may have changed.
    std::mutex mutex;              // a leaf lock: guards the members below and the workers' marked ones
    std::condition_variable done;  // to the caller, while it sleeps: a picture queued, or a thread idle
    bool stop = false;
    bool running = false;                   // decoding ahead from `first`
    bool callerAsleep = false;              // the caller waits on `done`
    int first = 0;                          // the caller asks for no frame before it in line
    int claim = 0;                          // the first frame no thread's run holds
    std::size_t depth = kMinAheadPictures;  // pictures each thread holds at most
    std::vector<Entry> queue;               // in the order the threads queued them
    std::vector<AVFrame*> spare;
    std::uint64_t hits = 0;
    std::vector<std::unique_ptr<Worker>> workers;

    /// With the lock held: sleeps until `ready` holds. The threads tell
    /// whenever what `ready` reads may have changed.
    template <typename Ready>
    void WaitForThread(std::unique_lock<std::mutex>& lock, Ready ready)
    {
        if (ready()) return;
        callerAsleep = true;
        done.wait(lock, ready);
        callerAsleep = false;
    }
    /// With the lock held: tells the threads their line changed.
    void Poke()
    {
        for (std::size_t i = 0; i < workers.size(); ++i) Room(i);
    }
    /// With the lock held: tells thread i it has room (or its line changed).
    void Room(std::size_t i)
    {
        if (workers[i]->asleep) workers[i]->wake.notify_one();
    }
    /// With the lock held: tells a caller that waits that the queue or a thread's state changed.
    void Tell()
    {
        if (callerAsleep) done.notify_all();
    }
    /// With the lock held: frame n's entry in the queue, or end.
    std::vector<Entry>::iterator Find(int n)
    {
        return std::find_if(queue.begin(), queue.end(), [n](const Entry& e) { return e.n == n; });
    }
    /// With the lock held: a thread's run holds frame n, still to decode.
    bool Decodes(int n) const
    {
        return std::any_of(workers.begin(), workers.end(),
                           [n](const std::unique_ptr<Worker>& w) { return w->next <= n && n < w->end; });
    }
    /// With the lock held: lets go of the queued pictures before frame n.
    void DropBefore(int n)
    {
        const auto dropped = std::stable_partition(queue.begin(), queue.end(),
                                                   [n](const Entry& e) { return e.n >= n; });
        for (auto i = dropped; i != queue.end(); ++i) {
            --workers[i->worker]->queued;
            Room(i->worker);
            Recycle(*i);
        }
        queue.erase(dropped, queue.end());
    }
    void Recycle(Entry& e)
    {
        av_frame_unref(e.picture);
        spare.push_back(e.picture);
    }
    ~Ahead()
    {
        for (Entry& e : queue) av_frame_free(&e.picture);
        for (AVFrame*& f : spare) av_frame_free(&f);
    }
};

void VideoFileReader::AheadWorker::HandOver(AVFrame* picture)
{
    // A copy the caller no longer holds, allocated for this picture's format and size.
    auto unused = [](const AVFrame* f) {
        for (const AVBufferRef* b : f->buf) {
            if (b != nullptr && av_buffer_get_ref_count(b) != 1) return false;
        }
        return true;
    };
    AVFrame* copy = nullptr;
    for (std::size_t i = 0; i < copies.size() && copy == nullptr; ++i) {
        AVFrame*& f = copies[(nextCopy + i) % copies.size()];
        if (f == nullptr) f = av_frame_alloc();
        if (f == nullptr || !unused(f)) continue;
        if (f->format != picture->format || f->width != picture->width || f->height != picture->height ||
            f->buf[0] == nullptr) {
            av_frame_unref(f);
            f->format = picture->format;
            f->width = picture->width;
            f->height = picture->height;
            if (av_frame_get_buffer(f, 64) < 0) {
                av_frame_unref(f);
                continue;
            }
        }
        copy = f;
        nextCopy = (nextCopy + i + 1) % copies.size();
    }
    if (copy == nullptr) return;
    // Grey footage: both chroma planes of the picture become one plane of
    // 128s that is never written again, in place of copies of them, when the
    // picture has a buffer slot to spare for it.
    const std::size_t freeSlot = std::find(std::begin(copy->buf), std::end(copy->buf), nullptr) - std::begin(copy->buf);
    bool grey = false;
    if (!CopyPictureStreaming(*picture, *copy, freeSlot < AV_NUM_DATA_POINTERS ? &grey : nullptr)) return;
    // The picture keeps what the decoder said of it; its pixels become the copy's.
    std::array<AVBufferRef*, AV_NUM_DATA_POINTERS> refs{};
    auto dropRefs = [&] {
        for (AVBufferRef*& r : refs) av_buffer_unref(&r);
    };
    for (std::size_t i = 0; i < refs.size(); ++i) {
        if (copy->buf[i] == nullptr) continue;
        refs[i] = av_buffer_ref(copy->buf[i]);
        if (refs[i] == nullptr) return dropRefs();
    }
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(copy->format));
    const std::size_t neutralBytes = static_cast<std::size_t>(copy->linesize[1]) *
                                     static_cast<std::size_t>(AV_CEIL_RSHIFT(copy->height, desc->log2_chroma_h));
    if (grey) {
        if (neutralPlane == nullptr || neutralPlane->size < neutralBytes) {
            av_buffer_unref(&neutralPlane);
            neutralPlane = av_buffer_alloc(neutralBytes);
            if (neutralPlane != nullptr) std::memset(neutralPlane->data, 128, neutralBytes);
        }
        if (neutralPlane == nullptr || (refs[freeSlot] = av_buffer_ref(neutralPlane)) == nullptr) return dropRefs();
    }
    for (std::size_t i = 0; i < refs.size(); ++i) {
        av_buffer_unref(&picture->buf[i]);
        picture->buf[i] = refs[i];
        const bool neutral = grey && (i == 1 || i == 2);
        picture->data[i] = neutral ? neutralPlane->data : copy->data[i];
        picture->linesize[i] = neutral ? copy->linesize[1] : copy->linesize[i];
    }
    picture->extended_data = picture->data;
}

VideoFileReader::~VideoFileReader()
{
    SetDecodeAhead(false);
    av_frame_free(&held_);
}

VideoFileReader::GreyPicture VideoFileReader::LastGreyPicture() const
{
    if (held_ == nullptr || held_->buf[0] == nullptr || !heldGrey_) return {};
    return {held_->data[0], held_->linesize[0], &greyColours_};
}

bool VideoFileReader::HoldsColourPicture() const { return held_ != nullptr && held_->buf[0] != nullptr && !heldGrey_; }

bool VideoFileReader::ConvertHeld(std::span<std::uint8_t> frame)
{
    if (held_ == nullptr || held_->buf[0] == nullptr) return false;
    return frame.size() >= FrameBytes() && converter_.Convert(*held_, PixelLayout::kBgrx32, frame);
}

bool VideoFileReader::GatherHeldRow(int row, std::size_t count, std::uint8_t* out, int fetchRow)
{
    return HoldsColourPicture() && converter_.GatherRow(*held_, row, count, out, fetchRow);
}

bool VideoFileReader::ConvertHeldArea(std::span<std::uint8_t> frame, int x, int y, int width, int height)
{
    return HoldsColourPicture() && converter_.ConvertArea(*held_, x, y, width, height, frame);
}

bool VideoFileReader::IsOpened() const
{
    if (ownRecording_) {
        return results_.fileOpen == 0 && results_.chunkWalk == 0 && results_.ffmpegOpen == 0;
    }
    return results_.fileOpen == 0 && results_.ffmpegOpen == 0;
}

std::span<const std::uint8_t> VideoFileReader::GetSettingsBlock() const
{
    return index_.hasSettingsBlock ? std::span<const std::uint8_t>(index_.settingsBlock)
                                   : std::span<const std::uint8_t>();
}
std::int64_t VideoFileReader::GetSettingsBlockSize() const
{
    return index_.hasSettingsBlock ? static_cast<std::int64_t>(index_.settingsBlock.size()) : -1;
}
std::span<const std::uint8_t> VideoFileReader::GetHeaderBlock() const
{
    return index_.hasHeaderBlock ? std::span<const std::uint8_t>(index_.headerBlock) : std::span<const std::uint8_t>();
}
std::int64_t VideoFileReader::GetHeaderBlockSize() const
{
    return index_.hasHeaderBlock ? static_cast<std::int64_t>(index_.headerBlock.size()) : -1;
}

bool VideoFileReader::OpenOwnDecoder()
{
    // The program records MPEG-4 part 2 only. Whatever FourCC a damaged or
    // edited header names, no other decoder is trusted with the picture size
    // of the header (a raw or image decoder would allocate it whole).
    const AVCodec* dec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
    if (!dec) {
        error_ = "no decoder for the recording's video";
        return false;
    }
    return OpenDecoder(*codec_, dec, nullptr);
}

bool VideoFileReader::OpenDecoder(Codec& c, const AVCodec* dec, const AVCodecParameters* parameters)
{
    if (c.decoder) avcodec_free_context(&c.decoder);
    c.decoder = avcodec_alloc_context3(dec);
    if (!c.picture) c.picture = av_frame_alloc();
    if (!c.held) c.held = av_frame_alloc();
    if (!c.packet) c.packet = av_packet_alloc();
    if (!c.decoder || !c.picture || !c.held || !c.packet ||
        (parameters != nullptr && avcodec_parameters_to_context(c.decoder, parameters) < 0)) {
        error_ = "cannot allocate the decoder";
        return false;
    }
    if (parameters == nullptr) {
        c.decoder->width = width_;
        c.decoder->height = height_;
    }
    // One thread decodes on the caller's thread (eight sources decode side
    // by side); more let FFmpeg decode frames ahead on its own threads, which
    // hold each picture back by one frame per thread.
    c.decoder->thread_count = decoderThreads_;
    c.decoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(c.decoder, dec, nullptr) < 0) {
        error_ = "cannot open the decoder";
        return false;
    }
    c.sentUpTo = -1;
    c.lastDecoded = -1;
    return true;
}

void VideoFileReader::SetDecoderThreads(int threads)
{
    threads = std::clamp(threads, 0, 16);
    if (threads == decoderThreads_) return;
    PauseAhead();
    decoderThreads_ = threads;
    Codec& c = *codec_;
    if (!c.decoder || !IsOpened()) return;
    const AVCodec* dec = c.decoder->codec;
    const AVCodecParameters* parameters = c.format != nullptr ? c.format->streams[c.stream]->codecpar : nullptr;
    // The next frame is looked up afresh (own recordings from their key
    // frame, other files by a seek).
    if (!OpenDecoder(c, dec, parameters)) results_.ffmpegOpen = -1;
}

int VideoFileReader::DecoderDelay(const Codec& c)
{
    const AVCodecContext* d = c.decoder;
    if (!d) return 0;
    const int frameThreads = (d->active_thread_type & FF_THREAD_FRAME) != 0 ? std::max(d->thread_count, 1) : 1;
    return frameThreads - 1 + std::max(d->has_b_frames, 0);
}

bool VideoFileReader::OpenWithFfmpeg(const std::filesystem::path& path)
{
    Codec& c = *codec_;
    if (avformat_open_input(&c.format, path.c_str(), nullptr, nullptr) < 0) {
        c.format = nullptr;
        if (error_.empty()) error_ = "FFmpeg cannot open the file";
        return false;
    }
    if (avformat_find_stream_info(c.format, nullptr) < 0) {
        error_ = "FFmpeg finds no stream information";
        return false;
    }
    const AVCodec* dec = nullptr;
    c.stream = av_find_best_stream(c.format, AVMEDIA_TYPE_VIDEO, -1, -1, &dec, 0);
    if (c.stream < 0 || !dec) {
        c.stream = -1;
        error_ = "no video stream";
        return false;
    }
    AVStream* st = c.format->streams[c.stream];
    c.streamTimeBase = st->time_base;
    c.startTime = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
    AVRational r = st->avg_frame_rate;
    if (r.num == 0 || r.den == 0) r = st->r_frame_rate;
    frameRate_ = SaneRate(r.den ? av_q2d(r) : 0.0);
    if (st->nb_frames > 0) {
        frameCount_ = static_cast<int>(std::min<std::int64_t>(st->nb_frames, INT32_MAX));
    } else if (st->duration > 0) {
        frameCount_ = static_cast<int>(
            std::llround(static_cast<double>(st->duration) * av_q2d(st->time_base) * frameRate_));
    } else if (c.format->duration > 0) {
        frameCount_ = static_cast<int>(
            std::llround(static_cast<double>(c.format->duration) / AV_TIME_BASE * frameRate_));
    }
    // A damaged header can claim any duration: no frame takes less than a
    // byte of the file.
    frameCount_ = static_cast<int>(std::clamp<std::int64_t>(
        frameCount_, 0, static_cast<std::int64_t>(std::min<std::uint64_t>(file_.Size(), INT32_MAX))));
    // An AVI file holds the frames its index lists; without a whole index,
    // the packets its stream holds.
    if (c.format->iformat != nullptr && std::strcmp(c.format->iformat->name, "avi") == 0) {
        int packets = avformat_index_get_entries_count(st);
        if (packets < frameCount_ || frameCount_ == 0) packets = CountStreamPackets();
        frameCount_ = frameCount_ > 0 ? std::min(frameCount_, packets) : packets;
        if (frameCount_ == 0) {
            error_ = "the file holds no frame";
            return false;
        }
    }
    if (!OpenDecoder(c, dec, st->codecpar)) return false;
    width_ = c.decoder->width;
    height_ = c.decoder->height;
    if (width_ <= 0 || height_ <= 0 || width_ > kMaxDimension || height_ > kMaxDimension) {
        error_ = "video has no valid frame size";
        width_ = height_ = 0;
        return false;
    }
    return true;
}

int VideoFileReader::CountStreamPackets()
{
    Codec& c = *codec_;
    AVPacket* p = av_packet_alloc();
    if (!p) return 0;
    int n = 0;
    while (av_read_frame(c.format, p) >= 0) {
        if (p->stream_index == c.stream && n < INT32_MAX) ++n;
        av_packet_unref(p);
    }
    av_packet_free(&p);
    // The first decode seeks to its frame; back to the start all the same.
    av_seek_frame(c.format, c.stream, c.startTime, AVSEEK_FLAG_BACKWARD);
    return n;
}

VideoReadStatus VideoFileReader::Finish(VideoReadStatus status, AVFrame* picture, const WrongSize& wrong,
                                        std::span<std::uint8_t> frame)
{
    // A picture of another size than the container's is never stretched to it.
    if (wrong.width != 0 || wrong.height != 0) error_ = PictureSizeError(wrong.width, wrong.height);
    if (held_ != nullptr) av_frame_unref(held_);
    if (status == VideoReadStatus::kOk && (greyHandOff_ || colourHandOff_) && layout_ == PixelLayout::kBgrx32 &&
        frame.size() >= FrameBytes()) {
        const bool grey = greyHandOff_ && converter_.GreyColoursOf(*picture, greyColours_);
        if (grey || (colourHandOff_ && converter_.ConvertsByArea(*picture))) {
            if (held_ == nullptr) held_ = av_frame_alloc();
            if (held_ != nullptr) {
                av_frame_move_ref(held_, picture);
                heldGrey_ = grey;
                ++picturesConverted_;
                return status;
            }
        }
    }
    if (status == VideoReadStatus::kOk) {
        if (frame.size() < FrameBytes() || !converter_.Convert(*picture, layout_, frame)) {
            status = VideoReadStatus::kDecodeError;
        } else {
            ++picturesConverted_;
        }
    }
    av_frame_unref(picture);
    return status;
}

VideoReadStatus VideoFileReader::DecodeHere(int n, std::span<std::uint8_t> frame)
{
    WrongSize wrong;
    AVFrame* held = codec_->held;
    const VideoReadStatus s = ownRecording_ ? DecodeOwnPicture(*codec_, n, held, wrong)
                                            : DecodeForeignPicture(n, held, wrong);
    return Finish(s, held, wrong, frame);
}

std::string VideoFileReader::PictureSizeError(int w, int h) const
{
    return "the video's pictures are " + std::to_string(w) + " x " + std::to_string(h) +
           " pixels, but the file's header says " + std::to_string(width_) + " x " + std::to_string(height_);
}

VideoReadStatus VideoFileReader::SendOwnPacket(Codec& c, int i)
{
    const AviFrameEntry& e = index_.frames[static_cast<std::size_t>(i)];
    c.sentUpTo = i;
    ++packetsDecoded_;
    if (e.videoSize > kMaxPacket) return VideoReadStatus::kDecodeError;
    // The decoder keeps a reference to a buffer of ours where it would copy
    // a packet it does not share. A packet larger than the pool's buffers
    // gets a pool of larger ones (the old pool goes once its buffers are back);
    // one larger than any picture of ours (a damaged index) gets a buffer of
    // its own, so that the pool's buffers, one per packet a decoder thread
    // holds, stay small.
    const std::size_t need = std::size_t{e.videoSize} + AV_INPUT_BUFFER_PADDING_SIZE;
    if (need > c.packetPoolSize && need <= kMaxPooledPacket) {
        av_buffer_pool_uninit(&c.packetPool);
        c.packetPoolSize = 0;
        constexpr std::size_t kStep = std::size_t{16} << 10;
        const std::size_t size = std::min((need + need / 8 + kStep - 1) / kStep * kStep, kMaxPooledPacket);
        c.packetPool = av_buffer_pool_init(size, nullptr);
        if (c.packetPool == nullptr) return VideoReadStatus::kDecodeError;
        c.packetPoolSize = size;
    }
    AVBufferRef* buffer = need <= c.packetPoolSize ? av_buffer_pool_get(c.packetPool) : av_buffer_alloc(need);
    if (buffer == nullptr) return VideoReadStatus::kDecodeError;
    if (!file_.ReadAt(e.videoPos, std::span<std::uint8_t>(buffer->data, e.videoSize))) {
        av_buffer_unref(&buffer);
        return VideoReadStatus::kDecodeError;
    }
    std::memset(buffer->data + e.videoSize, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    av_packet_unref(c.packet);
    c.packet->buf = buffer;
    c.packet->data = buffer->data;
    c.packet->size = static_cast<int>(e.videoSize);
    c.packet->pts = i;
    c.packet->dts = i;
    if (e.key) c.packet->flags |= AV_PKT_FLAG_KEY;
    const int rc = avcodec_send_packet(c.decoder, c.packet);
    av_packet_unref(c.packet);
    // A damaged picture; the next key frame repairs.
    return rc < 0 && rc != AVERROR(EAGAIN) ? VideoReadStatus::kDecodeError : VideoReadStatus::kOk;
}

bool VideoFileReader::ProbePictureSize(Codec& c)
{
    // The first picture the decoder gives shows the real size; a header that
    // claims another is refused here, before anyone allocates frames of it.
    const int probe = std::min(frameCount_, 16);
    bool seen = false;
    bool mismatch = false;
    for (int i = 0; i < probe && !seen; ++i) {
        SendOwnPacket(c, i);
        while (!seen && avcodec_receive_frame(c.decoder, c.picture) == 0) {
            seen = true;
            if (c.picture->width != width_ || c.picture->height != height_) {
                error_ = PictureSizeError(c.picture->width, c.picture->height);
                mismatch = true;
            }
            av_frame_unref(c.picture);
        }
    }
    avcodec_flush_buffers(c.decoder);
    c.sentUpTo = -1;
    c.lastDecoded = -1;
    return !mismatch;
}

VideoReadStatus VideoFileReader::DecodeOwnPicture(Codec& c, int n, AVFrame* out, WrongSize& wrong)
{
    const int key = index_.KeyFrameBefore(static_cast<std::size_t>(n));
    // With no key frame before it, frame n has no reference to start from:
    // it is tried on its own (or on what the decoder holds), never by
    // decoding the whole file from frame 0 again.
    const int start = key < 0 ? n : key;
    // Go on from the packets the decoder has while frame n still lies ahead
    // of its pictures and no key frame lies between; else start again at the
    // key frame. Pictures before n are decoded but never converted.
    const bool goOn = c.sentUpTo >= 0 && c.sentUpTo + 1 >= start && c.lastDecoded < n;
    if (!goOn) {
        avcodec_flush_buffers(c.decoder);
        c.sentUpTo = -1;
        c.lastDecoded = -1;
    }
    int next = goOn ? c.sentUpTo + 1 : start;
    bool got = false;
    auto receive = [&]() {
        while (!got && avcodec_receive_frame(c.decoder, c.picture) == 0) {
            const std::int64_t pts = c.picture->best_effort_timestamp != AV_NOPTS_VALUE
                                         ? c.picture->best_effort_timestamp
                                         : c.picture->pts;
            if (pts == n) {
                got = c.picture->width == width_ && c.picture->height == height_;
                if (got) {
                    av_frame_move_ref(out, c.picture);
                } else {
                    wrong = {c.picture->width, c.picture->height};
                }
            }
            c.lastDecoded = static_cast<int>(pts);
            av_frame_unref(c.picture);
            if (pts >= n) break;
        }
    };
    receive();  // a picture the decoder finished ahead
    // A decoder that holds pictures back (frame threads, reordering) gives
    // frame n up once it has the packets after it.
    const int last = std::min(frameCount_ - 1, n + DecoderDelay(c) + 1);
    while (!got && c.lastDecoded < n && next <= last) {
        if (SendOwnPacket(c, next) == VideoReadStatus::kOk) receive();
        ++next;
    }
    if (!got && c.lastDecoded < n && c.sentUpTo >= n) {
        // The end of the file, or a decoder still holding the picture: drain it.
        avcodec_send_packet(c.decoder, nullptr);
        receive();
        avcodec_flush_buffers(c.decoder);
        c.sentUpTo = -1;
    }
    if (!got) {
        c.lastDecoded = -1;
        return VideoReadStatus::kDecodeError;
    }
    c.lastDecoded = n;
    return VideoReadStatus::kOk;
}

VideoReadStatus VideoFileReader::DecodeForeignNext(AVFrame* out, int keepFrom, WrongSize& wrong)
{
    Codec& c = *codec_;
    for (;;) {
        const int rc = avcodec_receive_frame(c.decoder, c.picture);
        if (rc == 0) {
            const std::int64_t ts = c.picture->best_effort_timestamp;
            if (ts != AV_NOPTS_VALUE) {
                c.lastDecoded = static_cast<int>(
                    std::llround(static_cast<double>(ts - c.startTime) * av_q2d(c.streamTimeBase) * frameRate_));
            } else {
                ++c.lastDecoded;
            }
            // Pictures a seek passes on the way to its frame are not kept.
            bool ok = true;
            if (c.lastDecoded >= keepFrom) {
                ok = c.picture->width == width_ && c.picture->height == height_;
                if (ok) {
                    av_frame_move_ref(out, c.picture);
                } else {
                    wrong = {c.picture->width, c.picture->height};
                }
            }
            av_frame_unref(c.picture);
            return ok ? VideoReadStatus::kOk : VideoReadStatus::kDecodeError;
        }
        if (rc == AVERROR_EOF) return VideoReadStatus::kEndOfFile;
        if (rc != AVERROR(EAGAIN)) return VideoReadStatus::kDecodeError;
        if (c.endOfInput) return VideoReadStatus::kEndOfFile;
        av_packet_unref(c.packet);
        const int rr = av_read_frame(c.format, c.packet);
        if (rr < 0) {
            c.endOfInput = true;
            avcodec_send_packet(c.decoder, nullptr);
            continue;
        }
        if (c.packet->stream_index != c.stream) continue;
        avcodec_send_packet(c.decoder, c.packet);
    }
}

VideoReadStatus VideoFileReader::DecodeForeignPicture(int n, AVFrame* out, WrongSize& wrong)
{
    Codec& c = *codec_;
    if (n != c.lastDecoded + 1 || c.lastDecoded < 0) {
        const std::int64_t ts = c.startTime + av_rescale_q(n, av_inv_q(av_d2q(frameRate_, 1001000)), c.streamTimeBase);
        if (av_seek_frame(c.format, c.stream, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
            av_seek_frame(c.format, c.stream, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0) {
            return VideoReadStatus::kDecodeError;
        }
        avcodec_flush_buffers(c.decoder);
        c.endOfInput = false;
        c.lastDecoded = -1;
    }
    for (int guard = 0; guard < 100000; ++guard) {
        const VideoReadStatus s = DecodeForeignNext(out, n, wrong);
        if (s != VideoReadStatus::kOk) return s == VideoReadStatus::kEndOfFile ? VideoReadStatus::kOutOfRange : s;
        if (c.lastDecoded >= n) {
            c.lastDecoded = n;
            return VideoReadStatus::kOk;
        }
    }
    return VideoReadStatus::kDecodeError;
}

VideoReadStatus VideoFileReader::ReadData(int n, std::span<std::uint8_t> data, int& dataLength)
{
    dataLength = -1;
    if (!ownRecording_ || recordSize_ == 0) return VideoReadStatus::kNoData;
    // The record's chunk, header and record, in one read where the file
    // holds as much behind the frame; the same checks as below.
    if (static_cast<std::size_t>(n) < index_.frames.size() && data.size() >= recordSize_) {
        const AviFrameEntry& f = index_.frames[static_cast<std::size_t>(n)];
        const std::uint64_t chunk = f.videoPos + f.videoSize;
        const std::uint64_t bytes = std::uint64_t{8} + recordSize_;
        if (chunk <= file_.Size() && bytes <= file_.Size() - chunk) {
            recordChunk_.resize(static_cast<std::size_t>(bytes));
            if (file_.ReadAt(chunk, recordChunk_)) {
                platform::ByteReader r(recordChunk_.data() + 4, 4);
                if (std::memcmp(recordChunk_.data(), "01zv", 4) != 0 || r.U32() != recordSize_) {
                    return VideoReadStatus::kNoData;
                }
                std::memcpy(data.data(), recordChunk_.data() + 8, recordSize_);
                dataLength = static_cast<int>(recordSize_);
                return VideoReadStatus::kOk;
            }
        }
    }
    std::uint64_t pos = 0;
    std::uint32_t length = 0;
    if (!index_.DataRecordOf(file_, static_cast<std::size_t>(n), pos, length) || length != recordSize_ ||
        data.size() < length) {
        return VideoReadStatus::kNoData;
    }
    if (!file_.ReadAt(pos, data.first(length))) return VideoReadStatus::kNoData;
    dataLength = static_cast<int>(length);
    return VideoReadStatus::kOk;
}

VideoReadStatus VideoFileReader::DecodeFrameAt(std::span<std::uint8_t> frame, std::span<std::uint8_t> data,
                                               int& dataLength, int n)
{
    dataLength = -1;
    if (!IsOpened()) return VideoReadStatus::kNotOpen;
    if (n < 0 || n >= frameCount_) return VideoReadStatus::kOutOfRange;
    if (frame.size() < FrameBytes()) return VideoReadStatus::kBufferTooSmall;
    const VideoReadStatus s = DecodeFrame(n, frame);
    if (s != VideoReadStatus::kOk) return s;
    next_ = n + 1;
    if (ownRecording_) ReadData(n, data, dataLength);
    return VideoReadStatus::kOk;
}

VideoReadStatus VideoFileReader::DecodeNextFrame(std::span<std::uint8_t> frame)
{
    if (!IsOpened()) return VideoReadStatus::kNotOpen;
    if (frame.size() < FrameBytes()) return VideoReadStatus::kBufferTooSmall;
    if (ownRecording_) {
        if (next_ >= frameCount_) return VideoReadStatus::kEndOfFile;
        const VideoReadStatus s = DecodeFrame(next_, frame);
        if (s == VideoReadStatus::kOk) ++next_;
        return s;
    }
    // Other files go on by the pictures the decoder gives, whatever numbers
    // their time stamps give them: on the caller's thread.
    PauseAhead();
    if (next_ != codec_->lastDecoded + 1) {
        // A data read moved the position: seek there first.
        const VideoReadStatus s = DecodeHere(next_, frame);
        if (s == VideoReadStatus::kOk) ++next_;
        return s == VideoReadStatus::kOutOfRange ? VideoReadStatus::kEndOfFile : s;
    }
    WrongSize wrong;
    const VideoReadStatus s = Finish(DecodeForeignNext(codec_->held, 0, wrong), codec_->held, wrong, frame);
    if (s == VideoReadStatus::kOk) next_ = codec_->lastDecoded + 1;
    return s;
}

VideoReadStatus VideoFileReader::ReadFrameData(std::span<std::uint8_t> data, int& dataLength, int n)
{
    dataLength = -1;
    if (!IsOpened()) return VideoReadStatus::kNotOpen;
    if (n < 0 || n >= frameCount_) return VideoReadStatus::kOutOfRange;
    next_ = n + 1;
    return ReadData(n, data, dataLength);
}

VideoReadStatus VideoFileReader::ReadNextFrameData(std::span<std::uint8_t> data, int& dataLength)
{
    dataLength = -1;
    if (!IsOpened()) return VideoReadStatus::kNotOpen;
    if (next_ >= frameCount_) return VideoReadStatus::kEndOfFile;
    const int n = next_++;
    return ReadData(n, data, dataLength);
}

// Decoding ahead. The first thread decodes frames next, next + 1, ... by the
// same steps, in the same order, as the caller's thread would decode them
// reading on, so each picture is the one reading then would give. Further
// threads (own recordings) take the runs of frames from one key frame to the
// next in turn, each run decoded from its key frame on a decoder of the
// thread's own, as a jump to that key frame decodes it. A frame asked for out
// of that line is decoded on the caller's thread (the threads held idle) as
// without decoding ahead, and the threads go on after it.

void VideoFileReader::SetDecodeAhead(bool on)
{
    if (on == GetDecodeAhead()) return;
    if (!on) {
        Ahead& a = *ahead_;
        {
            std::lock_guard<std::mutex> lock(a.mutex);
            a.stop = true;
            for (auto& w : a.workers) w->wake.notify_all();
        }
        for (auto& w : a.workers) w->thread.Join();
        aheadHits_ += a.hits;
        ahead_.reset();
        return;
    }
    if (!IsOpened()) return;
    ahead_ = std::make_unique<Ahead>();
    Ahead& a = *ahead_;
    // Runs decode side by side only where a key frame starts afresh: no
    // picture of a run refers to one before its key frame.
    const std::size_t threads = ownRecording_ && codec_->decoder != nullptr && codec_->decoder->has_b_frames == 0
                                    ? aheadDecoders_
                                    : 1;
    a.depth = AheadDepth(threads);
    for (std::size_t i = 0; i < threads; ++i) {
        auto w = std::make_unique<Ahead::Worker>();
        if (i == 0) {
            w->codec = codec_.get();
        } else {
            // A decoder of its own that has seen the file's first pictures,
            // as the reader's has.
            w->ownCodec = std::make_unique<Codec>();
            if (!OpenDecoder(*w->ownCodec, codec_->decoder->codec, nullptr) || !ProbePictureSize(*w->ownCodec)) break;
            w->codec = w->ownCodec.get();
        }
        // A copy for each picture held, for the one the caller converts and one to spare.
        w->copies.assign(a.depth + 2, nullptr);
        a.workers.push_back(std::move(w));
    }
    for (std::size_t i = 0; i < a.workers.size(); ++i) {
        Ahead::Worker& w = *a.workers[i];
        if (!w.thread.Start("file decode", [this, &w, i] { AheadLoop(w, i); })) {
            // No thread to be had: those started stop; frames decode on the caller's.
            SetDecodeAhead(false);
            return;
        }
    }
}

void VideoFileReader::SetDecodeAheadThreads(int threads)
{
    const std::size_t n = static_cast<std::size_t>(std::clamp(threads, 1, kMaxAheadThreads));
    if (n == aheadDecoders_) return;
    aheadDecoders_ = n;
    if (!GetDecodeAhead()) return;
    SetDecodeAhead(false);
    SetDecodeAhead(true);
}

bool VideoFileReader::GetDecodeAhead() const { return ahead_ != nullptr; }

std::uint64_t VideoFileReader::GetDecodeAheadHits() const
{
    if (!ahead_) return aheadHits_;
    std::lock_guard<std::mutex> lock(ahead_->mutex);
    return aheadHits_ + ahead_->hits;
}

int VideoFileReader::GetDecodeAheadDepth() const { return ahead_ ? static_cast<int>(ahead_->depth) : 0; }

std::size_t VideoFileReader::AheadDepth(std::size_t threads) const
{
    const std::size_t fullPlanes = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3;
    const std::size_t byBytes = kAheadBytes / std::max<std::size_t>(fullPlanes, 1);
    if (threads <= 1) return std::clamp(byBytes, kMinAheadPictures, kMaxAheadPictures);
    // The bytes of a picture of the decoder's format (three full planes when
    // it has none yet), and the longest run.
    const int format = codec_->decoder != nullptr ? codec_->decoder->pix_fmt : AV_PIX_FMT_NONE;
    const int formatBytes = format == AV_PIX_FMT_NONE
                                ? -1
                                : av_image_get_buffer_size(static_cast<AVPixelFormat>(format), width_, height_, 64);
    const std::size_t pictureBytes = formatBytes > 0 ? static_cast<std::size_t>(formatBytes) : fullPlanes;
    std::size_t run = 1;
    for (int from = 0; from < frameCount_ && run < kMaxAheadPicturesEach;) {
        const int end = RunEnd(from, threads);
        run = std::max(run, static_cast<std::size_t>(end - from));
        from = end;
    }
    // Each thread holds its pictures and two copies more (HandOver).
    const std::size_t fit = kAheadBytesAll / std::max<std::size_t>(pictureBytes * threads, 1);
    const std::size_t depth = std::min(std::min(std::max(run, byBytes), kMaxAheadPicturesEach), fit > 2 ? fit - 2 : 0);
    return std::max(depth, kMinAheadPictures);
}

int VideoFileReader::RunEnd(int from, std::size_t threads) const
{
    // One thread reads on to the end; several take a run from key frame to key frame each.
    if (threads <= 1) return frameCount_;
    int end = from + 1;
    while (end < frameCount_ && index_.KeyFrameBefore(static_cast<std::size_t>(end)) != end) ++end;
    return end;
}

void VideoFileReader::AheadLoop(AheadWorker& w, std::size_t index)
{
    Ahead& a = *ahead_;
    std::unique_lock<std::mutex> lock(a.mutex);
    for (;;) {
        if (a.stop) return;
        const bool work = a.running && (w.next < w.end || a.claim < frameCount_);
        if (!work || w.queued >= a.depth) {
            // Sleeps until a picture of its is taken, the line changes or it stops.
            w.asleep = true;
            w.wake.wait(lock);
            w.asleep = false;
            continue;
        }
        if (w.next >= w.end) {
            w.next = a.claim;
            w.end = RunEnd(a.claim, a.workers.size());
            a.claim = w.end;
        }
        Ahead::Entry e;
        e.n = w.next;
        e.worker = index;
        if (!a.spare.empty()) {
            e.picture = a.spare.back();
            a.spare.pop_back();
        } else {
            e.picture = AllocateAheadPicture();
        }
        w.busy = true;
        lock.unlock();
        if (e.picture == nullptr) {
            e.status = VideoReadStatus::kDecodeError;
        } else {
            e.status = ownRecording_ ? DecodeOwnPicture(*w.codec, e.n, e.picture, e.wrong)
                                     : DecodeForeignPicture(e.n, e.picture, e.wrong);
            // On FFmpeg's own threads the decoder writes its pictures on
            // them, whoever converts: a copy would only cost this thread time.
            const AVCodecContext* d = w.codec->decoder;
            const bool decodesHere = d->thread_count <= 1 || d->active_thread_type == 0;
            if (e.status == VideoReadStatus::kOk && decodesHere) w.HandOver(e.picture);
        }
        lock.lock();
        w.busy = false;
        ++w.next;
        if (e.picture != nullptr) {
            // A frame the caller passed over while it decoded is let go of at once.
            if (e.n < a.first) {
                a.Recycle(e);
            } else {
                a.queue.push_back(e);
                ++w.queued;
            }
        }
        // After a frame that did not decode the caller's thread decides.
        if (e.status != VideoReadStatus::kOk || e.picture == nullptr) a.running = false;
        a.Tell();
    }
}

bool VideoFileReader::TakeAhead(int n, std::span<std::uint8_t> frame, VideoReadStatus& status)
{
    Ahead& a = *ahead_;
    std::unique_lock<std::mutex> lock(a.mutex);
    const bool inLine = n >= a.first && (a.Find(n) != a.queue.end() ||
                                         (a.running && (a.Decodes(n) || (n == a.claim && n < frameCount_))));
    if (!inLine) return false;
    // Frames skipped on the way were decoded, as reading on decodes them;
    // a thread waiting for room gets it.
    a.first = n;
    a.DropBefore(n);
    // Frame n is queued, or a thread (running) decodes it now or later. A
    // thread that stops without queueing it (no memory for a picture, or a
    // frame before it that did not decode) leaves it to this thread.
    a.WaitForThread(lock, [&] { return a.Find(n) != a.queue.end() || !a.running; });
    const auto found = a.Find(n);
    if (found == a.queue.end()) return false;
    Ahead::Entry e = *found;
    a.queue.erase(found);
    --a.workers[e.worker]->queued;
    a.first = n + 1;
    ++a.hits;
    a.Room(e.worker);
    lock.unlock();
    status = Finish(e.status, e.picture, e.wrong, frame);
    lock.lock();
    a.spare.push_back(e.picture);
    return true;
}

VideoReadStatus VideoFileReader::DecodeFrame(int n, std::span<std::uint8_t> frame)
{
    if (!ahead_) return DecodeHere(n, frame);
    VideoReadStatus s = VideoReadStatus::kOk;
    if (TakeAhead(n, frame, s)) return s;
    PauseAhead();
    s = DecodeHere(n, frame);
    if (s == VideoReadStatus::kOk) ResumeAhead(n + 1);
    return s;
}

void VideoFileReader::PauseAhead()
{
    if (!ahead_) return;
    Ahead& a = *ahead_;
    std::unique_lock<std::mutex> lock(a.mutex);
    a.running = false;
    a.Poke();
    a.WaitForThread(
        lock, [&] { return std::none_of(a.workers.begin(), a.workers.end(), [](const auto& w) { return w->busy; }); });
    for (Ahead::Entry& e : a.queue) a.Recycle(e);
    a.queue.clear();
    for (auto& w : a.workers) {
        w->queued = 0;
        w->next = w->end = 0;
    }
}

void VideoFileReader::ResumeAhead(int from)
{
    if (!ahead_ || from >= frameCount_) return;
    Ahead& a = *ahead_;
    std::lock_guard<std::mutex> lock(a.mutex);
    // The first thread's decoder, the caller's, goes on from the frame it gave.
    Ahead::Worker& w = *a.workers.front();
    w.next = from;
    w.end = RunEnd(from, a.workers.size());
    a.first = from;
    a.claim = w.end;
    a.running = true;
    for (auto& worker : a.workers) worker->wake.notify_all();
}

}  // namespace brennot::video
