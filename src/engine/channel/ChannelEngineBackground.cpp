// The background image of the channel engine, and the scaling of its design.

#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "platform/BinaryIO.h"
#include "platform/FileOps.h"

namespace brennot {

namespace {

// Fills the background image that the body tracker uses, from the current working frame, an image
// file or a recording, and saves it to a file. Each of these sources first makes sure that the
// pixels fit the frame, then stores them in the full-size track images, samples the half-size copy
// from them and at last raises the ready flag. The engine itself is the lock: the entry points
// take it, while the two helpers that build the half image and set the flag rely on their caller.
// Errors are returned as text through an optional string.
void SetError(std::string* error, std::string text)
{
    if (error) *error = std::move(text);
}

std::string SizeText(long long w, long long h) { return std::to_string(w) + " x " + std::to_string(h); }

}  // namespace

// ---- Design scaling -------------------------------------------------------------

void ChannelEngine::ScaleGeometry(int newWidth, int newHeight, int oldWidth, int oldHeight)
{
    std::lock_guard<ChannelEngine> guard(*this);
    // Sizes of zero or less leave everything as it is, which also keeps the divisions below from
    // dividing by zero.
    if (oldWidth <= 0 || oldHeight <= 0 || newWidth <= 0 || newHeight <= 0) return;
    // The axes scale apart: going from 640 x 480 to 1280 x 720 gives sx = 2 and sy = 1.5.
    const float sx = static_cast<float>(newWidth) / static_cast<float>(oldWidth);
    const float sy = static_cast<float>(newHeight) / static_cast<float>(oldHeight);
    if (arena_) {
        arena_->Scale(sx, sy);
        // Runs after the scaling, so whatever follows the arena sees the new geometry. The
        // calibration below is scaled even when there is no arena.
        ArenaChanged();
    }
    calibration_.Scale(sx, sy);
}

// ---- Background image -----------------------------------------------------------

void ChannelEngine::SetBackgroundReady(bool ready)
{
    // The engine and the body tracker each keep a copy of this flag. Change it through this
    // method, or the two will disagree.
    backgroundReady_ = ready;
    bodyTracker_.backgroundAvailable = ready;
}

void ChannelEngine::BuildHalfBackground()
{
    HZN_TrackImages& full = trackOverlay_.trackImages;
    HZN_TrackImages& half = trackOverlay_.trackImagesHalf;
    if (!full.IsAllocated() || !half.IsAllocated()) return;
    for (int y = 0; y < half.Height(); ++y) {
        // Takes one pixel of every 2 x 2 block without averaging. A half image of 320 x 240 reads
        // up to column 638 and row 478, so the full image must be at least 639 x 479.
        const cv::Vec4b* s = full.background.ptr<cv::Vec4b>(2 * y);
        cv::Vec4b* d = half.background.ptr<cv::Vec4b>(y);
        for (int x = 0; x < half.Width(); ++x) d[x] = s[2 * x];
    }
}

void ChannelEngine::LearnBackgroundFrame()
{
    std::lock_guard<ChannelEngine> guard(*this);
    // If the frame is not stored, learning stays switched on and the ready flag keeps its value.
    if (!trackOverlay_.trackImages.StoreBackground(workingFrame_.data())) return;
    BuildHalfBackground();
    SetBackgroundReady(true);
    backgroundLearning_ = false;
    PostToMain(engine_message::kBackgroundReady, static_cast<std::uint64_t>(channelIndex_), 0);
}

// The file is two 32-bit integers, width then height, followed by the pixel bytes. Each check
// comes before the first change to the engine, so a refused file leaves the earlier background and
// its ready flag in place.
bool ChannelEngine::LoadBackgroundFile(const std::string& path, std::string* error)
{
    std::lock_guard<ChannelEngine> guard(*this);
    HZN_TrackImages& images = trackOverlay_.trackImages;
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
    if (in.gcount() != static_cast<std::streamsize>(sizeof header)) {
        SetError(error, "The background image file " + path + " is damaged: its header is incomplete.");
        return false;
    }
    platform::ByteReader reader(header, sizeof header);
    const std::int32_t w = reader.i32();
    const std::int32_t h = reader.i32();
    if (w != images.Width() || h != images.Height()) {
        // Never take pixels of another size: they would not fit the buffer.
        SetError(error, "The background image in " + path + " is " + SizeText(w, h) + " pixels, but the frame is " +
                            SizeText(images.Width(), images.Height()) + " pixels. The background was not loaded.");
        return false;
    }
    // The size comes from the frame, not from the file, and the pixels land in a temporary buffer,
    // so a file that ends early cannot leave half an image behind. Bytes after the last row are
    // ignored.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(images.FrameBytes()));
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    if (in.gcount() != static_cast<std::streamsize>(pixels.size())) {
        SetError(error, "The background image file " + path + " is damaged: it ends before its last row.");
        return false;
    }
    images.StoreBackground(pixels.data());
    BuildHalfBackground();
    SetBackgroundReady(true);
    return true;
}

bool ChannelEngine::LoadExperimentBackgroundFile(const std::string& path, std::string* error)
{
    // The experiment's file gets the same size check: a file of another size
    // is refused rather than read into a buffer it does not fit.
    return LoadBackgroundFile(path, error);
}

bool ChannelEngine::SetBackgroundFromRecord(int width, int height, int bytesPerPixel, const std::uint8_t* pixels,
                                            std::size_t byteCount, std::string* error)
{
    std::lock_guard<ChannelEngine> guard(*this);
    HZN_TrackImages& images = trackOverlay_.trackImages;
    const std::size_t need = static_cast<std::size_t>(images.FrameBytes());
    if (!images.IsAllocated() || width != images.Width() || height != images.Height() || bytesPerPixel != 4 ||
        pixels == nullptr || byteCount < need) {
        SetError(error, "The recording's background image (" + SizeText(width, height) + ", " +
                            std::to_string(bytesPerPixel) + " bytes per pixel) does not fit the frame (" +
                            SizeText(images.Width(), images.Height()) + ", 4 bytes per pixel).");
        // Unlike a refused file, a refused recording image clears the ready flag, so an earlier
        // background is no longer used for it.
        SetBackgroundReady(false);
        return false;
    }
    images.StoreBackground(pixels);
    BuildHalfBackground();
    SetBackgroundReady(true);
    return true;
}

bool ChannelEngine::SaveBackgroundFile(const std::string& path, std::string* error) const
{
    // Locking changes the engine, so this const method has to cast its constness away to take the
    // lock.
    std::lock_guard<ChannelEngine> guard(const_cast<ChannelEngine&>(*this));
    const HZN_TrackImages& images = trackOverlay_.trackImages;
    if (!images.IsAllocated()) {
        SetError(error, "No background image to save.");
        return false;
    }
    platform::ByteWriter header;
    // Width before height, the order in which LoadBackgroundFile reads them back.
    header.i32(images.Width());
    header.i32(images.Height());
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(images.FrameBytes()));
    images.LoadBackground(pixels.data());
    platform::AtomicFileWriter out{std::filesystem::path(path)};
    out.write(header.data().data(), header.data().size());
    out.write(pixels.data(), pixels.size());
    std::string message;
    if (!out.commit(&message)) {
        SetError(error, "Cannot save the background image file " + path + ": " + message);
        return false;
    }
    // Reached only after a successful commit; a failed save returns above.
    platform::markReadOnly(path);
    return true;
}

}  // namespace brennot
