// The background image of a channel engine.

#include "engine/channel/scene/EngineBackground.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/tracking/TrackOverlay.h"
#include "engine/tracking/HZN_TrackingFunctionBody.h"
#include "engine/video/StructSet.h"
#include "platform/BinaryIO.h"
#include "platform/FileOps.h"

namespace brennot {

namespace {

// A null `error` means the caller does not want the message, so every failure path can report
// through here without testing the pointer first.
void SetError(std::string* error, std::string text)
{
    if (error) *error = std::move(text);
}

// The writer and the reader of the record share this id. With another value, recordings that
// already hold a background record would be refused by the Id() test when they are read back.
constexpr std::int32_t kBackgroundRecord = 1036;
// Written into the record as its third integer. The check in SetBackgroundFromRecord compares with
// a literal 4, so the two have to change together.
constexpr int kBackgroundBytesPerPixel = 4;

std::string SizeText(long long w, long long h) { return std::to_string(w) + " x " + std::to_string(h); }

}  // namespace

// ---- Ready flag and learning -------------------------------------------------------

void EngineBackground::SetBackgroundReady(bool ready)
{
    // SetReady takes the same lock again, which works because the engine lock is recursive. The
    // other methods here that call each other rely on this too.
    auto guard = Guard();
    SetReady(ready);
}

bool EngineBackground::IsBackgroundReady() const
{
    auto guard = Guard();
    return ready_;
}

void EngineBackground::SetBackgroundLearning(bool on)
{
    auto guard = Guard();
    learning_ = on;
}

bool EngineBackground::IsBackgroundLearning() const
{
    auto guard = Guard();
    return learning_;
}

bool EngineBackground::Ready() const
{
    auto guard = Guard();
    return ready_;
}

// This is the one place that writes `ready_`. The body tracker is told under the same lock, so
// code that holds the lock never sees the flag and the tracker's notice disagree.
void EngineBackground::SetReady(bool ready)
{
    auto guard = Guard();
    ready_ = ready;
    engine_.Tracking().SetBodyBackgroundAvailable(ready);
}

bool EngineBackground::Learning() const
{
    auto guard = Guard();
    return learning_;
}

void EngineBackground::SetLearning(bool on)
{
    auto guard = Guard();
    learning_ = on;
}

// Every path here that stores a new full-size background calls this afterwards or, in
// RestoreBackgroundImages, copies the saved half image back, so that both sizes show the same
// picture. Without both images allocated it does nothing.
void EngineBackground::BuildHalfBackground()
{
    auto guard = Guard();
    HZN_TrackImages& full = engine_.GetTrackOverlay()->trackImages;
    HZN_TrackImages& half = engine_.GetTrackOverlay()->trackImagesHalf;
    if (!full.IsAllocated() || !half.IsAllocated()) return;
    // Takes every second pixel of every second row, without averaging: half pixel (x 5, y 3) is
    // full pixel (x 10, y 6). The full image must therefore reach row 2 * (half height - 1); a
    // half image of 240 rows reads up to row 478.
    for (int y = 0; y < half.Height(); ++y) {
        const cv::Vec4b* s = full.background.ptr<cv::Vec4b>(2 * y);
        cv::Vec4b* d = half.background.ptr<cv::Vec4b>(y);
        for (int x = 0; x < half.Width(); ++x) d[x] = s[2 * x];
    }
}

void EngineBackground::LearnBackgroundFrame()
{
    auto guard = Guard();
    // When the frame cannot be stored, `learning_` stays on and the ready flag is untouched, so a
    // later frame can still be learned.
    if (!engine_.GetTrackOverlay()->trackImages.StoreBackground(engine_.WorkingBuffer()->data())) return;
    BuildHalfBackground();
    // Set only after both sizes are filled, so the tracker is not told of a background whose
    // half-size image is still the old one.
    SetReady(true);
    learning_ = false;
    context_.Post(engine_message::kBackgroundReady, static_cast<std::uint64_t>(engine_.GetChannelIndex()), 0);
}

// ---- Files and records ----------------------------------------------------------------

bool EngineBackground::LoadBackgroundFile(const std::string& path, std::string* error)
{
    auto guard = Guard();
    HZN_TrackImages& images = engine_.GetTrackOverlay()->trackImages;
    // The frame buffer has to exist first, because its size is what the file is checked against.
    if (!images.IsAllocated()) {
        SetError(error, "No frame to load a background image for.");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SetError(error, "Cannot open the background image file " + path + ".");
        return false;
    }
    std::uint8_t header[8] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    // A short read shows in gcount(), so a file of fewer than 8 bytes is refused before its width
    // and height are decoded.
    if (in.gcount() != static_cast<std::streamsize>(sizeof header)) {
        SetError(error, "The background image file " + path + " is damaged: its header is incomplete.");
        return false;
    }
    platform::ByteReader reader(header, sizeof header);
    // The file is two 32-bit integers, width then height, followed directly by the pixels, as
    // SaveBackgroundFile writes them. A negative value cannot equal the frame's size and ends in
    // the refusal below.
    const std::int32_t w = reader.I32();
    const std::int32_t h = reader.I32();
    if (w != images.Width() || h != images.Height()) {
        // Never take pixels of another size: they would not fit the buffer.
        SetError(error, "The background image in " + path + " is " + SizeText(w, h) + " pixels, but the frame is " +
                            SizeText(images.Width(), images.Height()) + " pixels. The background was not loaded.");
        return false;
    }
    // The byte count comes from the frame's own buffer, not from the file, so a header cannot make
    // this allocation larger than a frame. Bytes after the last row are not read.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(images.FrameBytes()));
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    if (in.gcount() != static_cast<std::streamsize>(pixels.size())) {
        SetError(error, "The background image file " + path + " is damaged: it ends before its last row.");
        return false;
    }
    // The file is read completely into `pixels` before this point, so a file that ends early never
    // leaves a half-replaced background.
    images.StoreBackground(pixels.data());
    BuildHalfBackground();
    SetReady(true);
    return true;
}

bool EngineBackground::LoadExperimentBackgroundFile(const std::string& path, std::string* error)
{
    // The experiment's file gets the same size check: a file of another size
    // is refused rather than read into a buffer it does not fit.
    return LoadBackgroundFile(path, error);
}

bool EngineBackground::SetBackgroundFromRecord(int width, int height, int bytesPerPixel, const std::uint8_t* pixels,
                                               std::size_t byteCount, std::string* error)
{
    auto guard = Guard();
    HZN_TrackImages& images = engine_.GetTrackOverlay()->trackImages;
    const std::size_t need = static_cast<std::size_t>(images.FrameBytes());
    // Extra bytes after the image are accepted, fewer are not. The pixel size must be 4 because
    // the buffer is stored as it comes, without conversion.
    if (!images.IsAllocated() || width != images.Width() || height != images.Height() || bytesPerPixel != 4 ||
        pixels == nullptr || byteCount < need) {
        SetError(error, "The recording's background image (" + SizeText(width, height) + ", " +
                            std::to_string(bytesPerPixel) + " bytes per pixel) does not fit the frame (" +
                            SizeText(images.Width(), images.Height()) + ", 4 bytes per pixel).");
        // Unlike a refused file, a refused record turns the background off: the image still in
        // memory would not belong to the recording being opened.
        SetReady(false);
        return false;
    }
    images.StoreBackground(pixels);
    BuildHalfBackground();
    SetReady(true);
    return true;
}

bool EngineBackground::SaveBackgroundFile(const std::string& path, std::string* error) const
{
    // The image is copied under the lock and written outside it: the frames
    // do not wait for the disk.
    platform::ByteWriter header;
    std::vector<std::uint8_t> pixels;
    {
        auto guard = Guard();
        const HZN_TrackImages& images = engine_.GetTrackOverlay()->trackImages;
        if (!images.IsAllocated()) {
            SetError(error, "No background image to save.");
            return false;
        }
        header.I32(images.Width());
        header.I32(images.Height());
        pixels.resize(static_cast<std::size_t>(images.FrameBytes()));
        images.LoadBackground(pixels.data());
    }
    // From here on only the local copies are used, so a frame learned meanwhile cannot mix into
    // the file.
    platform::AtomicFileWriter out{std::filesystem::path(path)};
    out.Write(header.data().data(), header.data().size());
    out.Write(pixels.data(), pixels.size());
    std::string message;
    // The results of the two writes are not looked at one by one; the outcome of the save is taken
    // from Commit.
    if (!out.Commit(&message)) {
        SetError(error, "Cannot save the background image file " + path + ": " + message);
        return false;
    }
    // Done after the commit, so a failed save does not change the attributes of a file already at
    // `path`.
    platform::markReadOnly(path);
    return true;
}

// ---- Background copies -----------------------------------------------------------

bool EngineBackground::SaveBackgroundImages()
{
    auto guard = Guard();
    const HZN_TrackImages& full = engine_.GetTrackOverlay()->trackImages;
    const HZN_TrackImages& half = engine_.GetTrackOverlay()->trackImagesHalf;
    if (!ready_ || !full.IsAllocated() || full.background.empty()) return false;
    const auto fullBytes = static_cast<std::size_t>(full.FrameBytes());
    // The buffer is kept between calls and allocated again only when the frame's byte count has
    // changed.
    if (saved_.size() != fullBytes) saved_.Allocate(fullBytes);
    if (!full.LoadBackground(saved_.data())) return false;
    // Without a half image this is 0, which empties `savedHalf_`; RestoreBackgroundImages then
    // takes its rebuild branch if a half image exists by that time. A 320 x 240 half image of
    // 4-byte pixels gives 307200 bytes.
    const std::size_t halfBytes = half.IsAllocated() && !half.background.empty()
                                      ? half.background.total() * half.background.elemSize()
                                      : 0;
    if (savedHalf_.size() != halfBytes) savedHalf_.Allocate(halfBytes);
    if (halfBytes > 0 && half.background.isContinuous())
        std::memcpy(savedHalf_.data(), half.background.data, halfBytes);
    // The size is kept besides the byte count because different shapes can have equal counts: 640
    // x 480 and 480 x 640 hold the same number of pixels.
    savedWidth_ = engine_.GetFrameWidth();
    savedHeight_ = engine_.GetFrameHeight();
    return true;
}

bool EngineBackground::RestoreBackgroundImages()
{
    auto guard = Guard();
    HZN_TrackImages& full = engine_.GetTrackOverlay()->trackImages;
    HZN_TrackImages& half = engine_.GetTrackOverlay()->trackImagesHalf;
    // Restoring needs `ready_` to be still set. It does not turn a cleared background on again,
    // and it leaves the copies in place, so it can be repeated.
    if (!ready_ || saved_.empty() || savedWidth_ != engine_.GetFrameWidth() ||
        savedHeight_ != engine_.GetFrameHeight() || saved_.size() != static_cast<std::size_t>(full.FrameBytes()))
        return false;
    if (!full.StoreBackground(saved_.data())) return false;
    const std::size_t halfBytes = half.IsAllocated() && !half.background.empty()
                                      ? half.background.total() * half.background.elemSize()
                                      : 0;
    // The saved half image is used only when it matches the present one byte for byte in size;
    // otherwise the half image is sampled again from the full one just restored.
    if (halfBytes > 0 && halfBytes == savedHalf_.size() && half.background.isContinuous())
        std::memcpy(half.background.data, savedHalf_.data(), halfBytes);
    else
        BuildHalfBackground();
    return true;
}

bool EngineBackground::GetBackgroundImageBottomUp(std::uint8_t* destination, std::size_t size) const
{
    auto guard = Guard();
    const HZN_TrackImages& full = engine_.GetTrackOverlay()->trackImages;
    // Rows are packed without padding: a width of 5 gives 15 bytes per row, not 16. A consumer
    // that expects rows aligned to 4 bytes has to allow for that.
    const std::size_t row = static_cast<std::size_t>(engine_.GetFrameWidth()) * 3;
    if (!ready_ || destination == nullptr || !full.IsAllocated() || full.background.empty() ||
        full.background.rows != engine_.GetFrameHeight() || full.background.cols != engine_.GetFrameWidth() ||
        full.background.channels() != 4 || size < row * static_cast<std::size_t>(engine_.GetFrameHeight()))
        return false;
    for (int y = 0; y < engine_.GetFrameHeight(); ++y) {
        // Output row 0 comes from the last image row; with a height of 480, y = 0 reads row 479
        // and y = 479 reads row 0.
        const std::uint8_t* s = full.background.ptr(engine_.GetFrameHeight() - 1 - y);
        std::uint8_t* d = destination + static_cast<std::size_t>(y) * row;
        for (int x = 0; x < engine_.GetFrameWidth(); ++x) {
            // The fourth byte of each source pixel is dropped, hence the steps of 3 and 4 and the
            // test for 4 channels above.
            d[3 * x + 0] = s[4 * x + 0];
            d[3 * x + 1] = s[4 * x + 1];
            d[3 * x + 2] = s[4 * x + 2];
        }
    }
    return true;
}

// ---- Record in a recording's record set -------------------------------------------

bool EngineBackground::AddBackgroundToSettingsSet(StructSetWriter& set) const
{
    auto guard = Guard();
    const HZN_TrackImages& images = engine_.GetTrackOverlay()->trackImages;
    if (!ready_ || !images.IsAllocated()) return false;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(images.FrameBytes()));
    images.LoadBackground(pixels.data());
    std::vector<std::uint8_t> ints;
    for (std::int32_t v : {images.Width(), images.Height(), kBackgroundBytesPerPixel, 0})
        for (int i = 0; i < 4; ++i) ints.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
    // The order of the pieces matters: the reader takes the pixels from piece 1 and the integers
    // from fixed offsets.
    return set.AddVariable(kBackgroundRecord, static_cast<std::int32_t>(pixels.size()), {ints, pixels});
}

bool EngineBackground::SetBackgroundFromRecord(const StructSetRecord& record, std::string* error)
{
    // A record of another kind is refused here without touching the ready flag; only a background
    // record that does not fit the frame clears it.
    if (record.Id() != kBackgroundRecord || record.Count() < 0) {
        if (error) *error = "The recording holds no background image.";
        return false;
    }
    const std::span<const std::uint8_t> pixels = record.Piece(1);
    // Offsets 8, 12 and 16 are the first three integers written by AddBackgroundToSettingsSet; the
    // fourth, 0, is not read. The other overload does the size checks and takes the lock.
    return SetBackgroundFromRecord(record.I32(8), record.I32(12), record.I32(16), pixels.data(), pixels.size(), error);
}

}  // namespace brennot
