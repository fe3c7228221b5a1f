/*
 * Keeps one BGRA image per layer, in which a view owns one cell, and blends them into a single
 * picture. The copy calls fill cells under a layer lock that the caller already holds.
 * ComposeViews takes each layer in turn into a work image and swaps that with the picture read by
 * CopyComposedCell, and PresentViews then tells the hook. SetCellSize has to come first, because
 * it allocates the images: until then the copy calls return kNoTexture and ComposeViews does
 * nothing.
 */
#include "views/LayerCompositor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brennot::views {

// With dimension 3, view 5 lands in column 1, row 2. A dimension below 1 counts as 1, which avoids
// a division by zero.
CellPlace CellPlaceOf(int view, int gridDimension)
{
    const int n = std::max(1, gridDimension);
    return {view / n, view % n};
}

DisplayGrid ComputeDisplayGrid(int sourceCount, int frameWidth, int frameHeight, int desktopWidth, int desktopHeight)
{
    DisplayGrid g;
    const int count = std::max(1, sourceCount);
    g.gridDimension = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    if (g.gridDimension * g.gridDimension < count) ++g.gridDimension;  // rounding of sqrt
    // Five 1920 x 1080 frames on a desktop of the same size need a 3 x 3 grid. At s = 2 it is 2880
    // wide, too much; at s = 4 it is 1440 x 810, so the cells are 480 x 270. The limit of 64 ends
    // the search even if nothing fits.
    int s = 1;
    // Halve until the grid of reduced frames fits the desktop (or nothing is left to halve).
    while (s < 64 &&
           (desktopWidth < g.gridDimension * (frameWidth / s) || desktopHeight < g.gridDimension * (frameHeight / s)))
        s *= 2;
    g.reduction = s;
    g.cellWidth = frameWidth / s;
    g.cellHeight = frameHeight / s;
    return g;
}

// ---- Arena cell guard ----------------------------------------------------------------

ArenaCellLock::ArenaCellLock(ArenaCellLock&& other) noexcept
    : lock_(std::move(other.lock_)),
      pixels_(other.pixels_),
      pitch_(other.pitch_),
      width_(other.width_),
      height_(other.height_)
{
    // Moving lock_ empties the source's lock, but a raw pointer is only copied. Clearing it makes
    // the source test false, so the cell is not drawn into through a guard that no longer holds
    // the lock.
    other.pixels_ = nullptr;
}

ArenaCellLock::~ArenaCellLock() = default;

// ---- Compositor ----------------------------------------------------------------------

LayerCompositor::LayerCompositor(int viewCount, int gridDimension)
    : viewCount_(std::clamp(viewCount, 0, kMaxViews)), grid_(std::max(1, gridDimension))
{
    // viewCount_ is clamped to kMaxViews, so an index that passes ValidView also lies inside these
    // fixed arrays.
    for (auto& r : registered_) r.store(false);
    for (auto& p : present_) p.store(false);
}

LayerCompositor::~LayerCompositor() = default;

void LayerCompositor::SetCellSize(int width, int height)
{
    cellWidth_ = std::max(0, width);
    cellHeight_ = std::max(0, height);
    // Every image gets this same size, which lets the blending walk them with one pixel count.
    // Cells of 480 x 270 in a grid of 3 take 1440 x 810 x 4 = 4665600 bytes.
    const std::size_t bytes = static_cast<std::size_t>(CompositeWidth()) * CompositeHeight() * 4u;
    for (int p = 0; p < kPlanes; ++p) {
        std::lock_guard<std::mutex> guard(PlaneLock(static_cast<Plane>(p)));
        planes_[p].assign(bytes, 0);
    }
    // The plane locks are released by now. The composition lock comes before the picture lock, the
    // same order as in ComposeViews; the reverse order could deadlock.
    std::lock_guard<platform::RecursiveLock> compose(composeLock_);
    shownArena_.assign(bytes, 0);
    composite_.assign(bytes, 0);
    std::lock_guard<std::mutex> picture(pictureLock_);
    picture_.assign(bytes, 0);
    firstRender_.store(true);
}

void LayerCompositor::SetFrameSize(int width, int height)
{
    frameWidth_ = width;
    frameHeight_ = height;
}

// ComposeViews and PresentViews do not read this flag; the hook calls go by the one that
// SetViewPresent sets.
void LayerCompositor::RegisterView(int view, bool registered)
{
    if (ValidView(view)) registered_[view].store(registered);
}

bool LayerCompositor::IsViewRegistered(int view) const { return ValidView(view) && registered_[view].load(); }

void LayerCompositor::SetViewPresent(int view, bool present)
{
    if (ValidView(view)) present_[view].store(present);
}

bool LayerCompositor::IsViewPresent(int view) const { return ValidView(view) && present_[view].load(); }

// Swaps the hook, then waits until the presents that are running a copy have finished, so what the
// old hook refers to may be destroyed after the return. The wait gives up hookMutex_, which
// PresentViews needs to lower the count. A hook must not call this itself: its own present is
// counted, and the wait would not end.
void LayerCompositor::SetPresentHook(std::function<void(int)> hook)
{
    std::unique_lock<std::mutex> lock(hookMutex_);
    presentHook_ = std::move(hook);
    // A present that copied the previous hook ends without waiting for a lock.
    hookIdle_.wait(lock, [this] { return hookCalls_ == 0; });
}

bool LayerCompositor::IsDeviceReady() const { return ready_.load() && cellWidth_ > 0 && cellHeight_ > 0; }

bool LayerCompositor::HasView(int channel) const { return IsViewRegistered(channel); }

// The stage, trajectory and contour use the base class's layer locks, the ones the frame threads
// hold while they copy. That is what keeps a composition from reading a half-written cell.
std::mutex& LayerCompositor::PlaneLock(Plane plane)
{
    switch (plane) {
    case kStage: return LayerLock(Layer::kVideo);
    case kTrajectory: return LayerLock(Layer::kTrajectory);
    case kContour: return LayerLock(Layer::kContour);
    default: return arenaLock_;
    }
}

// For view 5 in a grid of 3 with 480 x 270 cells, the pitch is 5760 bytes and the offset 2 x 270 x
// 5760 + 480 x 4 = 3112320. The callers check the view and the image first.
std::uint8_t* LayerCompositor::CellOrigin(std::vector<std::uint8_t>& image, int view) const
{
    const CellPlace place = CellPlaceOf(view, grid_);
    const std::size_t pitch = static_cast<std::size_t>(CompositeWidth()) * 4u;
    return image.data() + static_cast<std::size_t>(place.row) * cellHeight_ * pitch +
           static_cast<std::size_t>(place.column) * cellWidth_ * 4u;
}

namespace {

/// Reduces an overlay by the factor f: each destination pixel takes the first
/// pixel of its f x f block (rows top down, each left to right) whose blue,
/// green or red is set, else black.
void ReduceKeepingMarks(const std::uint8_t* src, std::size_t srcPitch, int f, std::uint8_t* dst, std::size_t dstPitch,
                        int width, int height)
{
    constexpr std::uint32_t kColour = 0x00FFFFFFu;  // blue, green, red of a little-endian BGRA word
    const std::size_t blockBytes = static_cast<std::size_t>(f) * 4u;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* blockRow = src + static_cast<std::size_t>(y) * f * srcPitch;
        std::uint8_t* out = dst + static_cast<std::size_t>(y) * dstPitch;
        for (int x = 0; x < width; ++x, out += 4) {
            const std::uint8_t* block = blockRow + static_cast<std::size_t>(x) * blockBytes;
            // Zero also means that nothing was found yet: a marked pixel has a colour bit set, so
            // it ends the outer loop as well. A block without marks is written as zero, alpha
            // included.
            std::uint32_t chosen = 0;
            for (int dy = 0; dy < f && chosen == 0; ++dy) {
                const std::uint8_t* p = block + static_cast<std::size_t>(dy) * srcPitch;
                for (int dx = 0; dx < f; ++dx, p += 4) {
                    std::uint32_t v;
                    std::memcpy(&v, p, 4);
                    // Alpha is left out of the test, so opaque black counts as background.
                    if ((v & kColour) != 0) {
                        chosen = v;
                        break;
                    }
                }
            }
            std::memcpy(out, &chosen, 4);
        }
    }
}

}  // namespace

int LayerCompositor::WriteCell(Plane plane, int view, const std::uint8_t* pixels, int width, int height)
{
    // The caller holds the plane's lock.
    std::vector<std::uint8_t>& image = planes_[plane];
    // Tested before the arguments, so a copy made before the cell size is set reports the absent
    // image, not a bad size.
    if (image.empty()) return kNoTexture;
    if (!ValidView(view) || pixels == nullptr || cellWidth_ <= 0 || cellHeight_ <= 0 || width <= 0 || height <= 0)
        return kBadSize;
    // A frame larger than the cell is reduced by the integer factor between
    // them (the display grid's power of two): cell pixel (x, y) of the video
    // is frame pixel (x f, y f); the overlays keep their drawn pixels.
    const int f = width / cellWidth_;
    // Both directions must give the same whole factor, which also keeps the reads inside the
    // frame. For a 480 x 270 cell, 1920 x 1080 gives 4 and 4; 1919 x 1080 gives 3 and 4 and is
    // refused. A frame 1925 wide still gives 4, and its last five columns are not shown.
    if (f < 1 || height / cellHeight_ != f || width < cellWidth_ * f || height < cellHeight_ * f) return kBadSize;
    const std::size_t pitch = static_cast<std::size_t>(CompositeWidth()) * 4u;
    std::uint8_t* dst = CellOrigin(image, view);
    const std::size_t srcPitch = static_cast<std::size_t>(width) * 4u;
    if (f == 1) {
        // Copied row by row, because a cell's rows lie a whole composite row apart while the
        // frame's rows are packed.
        for (int y = 0; y < cellHeight_; ++y)
            std::memcpy(dst + y * pitch, pixels + y * srcPitch, static_cast<std::size_t>(cellWidth_) * 4u);
        return kCopied;
    }
    if (plane != kStage) {
        // The overlays are one-pixel lines and marks on black: every second
        // row and column of them would lose the lines that lie on the
        // others. A cell pixel shows the first drawn pixel of its block.
        ReduceKeepingMarks(pixels, srcPitch, f, dst, pitch, cellWidth_, cellHeight_);
        return kCopied;
    }
    for (int y = 0; y < cellHeight_; ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::size_t>(y) * f * srcPitch);
        auto* out = reinterpret_cast<std::uint32_t*>(dst + y * pitch);
        for (int x = 0; x < cellWidth_; ++x) std::memcpy(out + x, src + static_cast<std::ptrdiff_t>(x) * f, 4);
    }
    return kCopied;
}

int LayerCompositor::CopyVideoLayer(int channel, const std::uint8_t* pixels, int width, int height)
{
    return WriteCell(kStage, channel, pixels, width, height);
}

int LayerCompositor::CopyTrajectoryLayer(int channel, const std::uint8_t* pixels, int width, int height)
{
    return WriteCell(kTrajectory, channel, pixels, width, height);
}

int LayerCompositor::CopyContourLayer(int channel, const std::uint8_t* pixels, int width, int height)
{
    return WriteCell(kContour, channel, pixels, width, height);
}

// Takes the plane's lock itself, unlike WriteCell. A thread that already holds it, through
// LayerLock or an ArenaCellLock, must not call this or a clear that covers that plane: std::mutex
// cannot be locked twice by one thread.
void LayerCompositor::ClearCell(Plane plane, int view)
{
    std::lock_guard<std::mutex> guard(PlaneLock(plane));
    std::vector<std::uint8_t>& image = planes_[plane];
    if (image.empty() || !ValidView(view) || cellWidth_ <= 0 || cellHeight_ <= 0) return;
    const std::size_t pitch = static_cast<std::size_t>(CompositeWidth()) * 4u;
    std::uint8_t* dst = CellOrigin(image, view);
    for (int y = 0; y < cellHeight_; ++y) std::memset(dst + y * pitch, 0, static_cast<std::size_t>(cellWidth_) * 4u);
}

// The lock is released between layers, so a composition on another thread may show some of them
// cleared and others not yet.
void LayerCompositor::ClearViewLayers(int view)
{
    ClearCell(kArena, view);
    ClearCell(kStage, view);
    ClearCell(kTrajectory, view);
    ClearCell(kContour, view);
}

void LayerCompositor::ClearViewOverlays(int view)
{
    ClearCell(kArena, view);
    ClearCell(kTrajectory, view);
    ClearCell(kContour, view);
}

void LayerCompositor::ClearViewExceptArena(int view)
{
    ClearCell(kStage, view);
    ClearCell(kTrajectory, view);
    ClearCell(kContour, view);
}

void LayerCompositor::ClearViewTracks(int view)
{
    ClearCell(kTrajectory, view);
    ClearCell(kContour, view);
}

void LayerCompositor::ClearViewArena(int view) { ClearCell(kArena, view); }
void LayerCompositor::ClearViewStage(int view) { ClearCell(kStage, view); }

ArenaCellLock LayerCompositor::LockArenaCell(int view)
{
    std::unique_lock<std::mutex> lock(arenaLock_);
    std::vector<std::uint8_t>& image = planes_[kArena];
    // On failure the guard gets an empty lock, and the local one releases the arena on return. The
    // caller must therefore test the guard before it draws.
    if (image.empty() || !ValidView(view) || cellWidth_ <= 0 || cellHeight_ <= 0)
        return ArenaCellLock(std::unique_lock<std::mutex>(), nullptr, 0, 0, 0);
    const int pitch = CompositeWidth() * 4;
    std::uint8_t* dst = CellOrigin(image, view);
    for (int y = 0; y < cellHeight_; ++y) std::memset(dst + y * pitch, 0, static_cast<std::size_t>(cellWidth_) * 4u);
    // The mutex stays locked inside the guard after the return. A composition that takes over the
    // arena waits for the guard to be destroyed, so it should live no longer than the drawing.
    return ArenaCellLock(std::move(lock), reinterpret_cast<std::uint32_t*>(dst), pitch, cellWidth_, cellHeight_);
}

namespace {

// Black means nothing drawn, whatever the alpha byte holds.
inline bool Present(const std::uint8_t* p) { return (p[0] | p[1] | p[2]) != 0; }

/// colour = colour k + layer (1 - k) where the layer is present, in fixed
/// point with 8 fractional bits (k = 1 keeps the colour exactly, k = 0 takes
/// the layer exactly).
void BlendOver(std::uint8_t* colour, const std::uint8_t* layer, std::size_t pixels, float k)
{
    const int w = static_cast<int>(std::lround(std::clamp(k, 0.0f, 1.0f) * 256.0f));
    if (w == 256) return;
    const int v = 256 - w;
    for (std::size_t i = 0; i < pixels; ++i, colour += 4, layer += 4) {
        if (!Present(layer)) continue;
        if (w == 0) {
            std::memcpy(colour, layer, 4);
            continue;
        }
        // Adding 128 rounds to the nearest value. With k = 0.5, w and v are 128, and colour 100
        // under layer 200 gives (12800 + 25600 + 128) >> 8 = 150. The weights add up to 256, so
        // the result cannot exceed 255.
        for (int c = 0; c < 4; ++c) colour[c] = static_cast<std::uint8_t>((colour[c] * w + layer[c] * v + 128) >> 8);
    }
}

}  // namespace

// Starts from the stage and blends arena, trajectory and contour over it in that order, so a later
// layer covers an earlier one where both are drawn.
void LayerCompositor::ComposeViews(bool updateArena)
{
    if (!IsDeviceReady()) return;
    std::lock_guard<platform::RecursiveLock> compose(composeLock_);
    if (firstRender_.exchange(false)) {
        // The first composition starts from black cells in every layer.
        for (int view = 0; view < viewCount_; ++view) ClearViewLayers(view);
        std::fill(shownArena_.begin(), shownArena_.end(), 0);
    }
    const float kA = arenaK_.load();
    const float kT = trajectoryK_.load();
    const float kC = contourK_.load();
    const std::size_t pixels = composite_.size() / 4u;
    {
        std::lock_guard<std::mutex> guard(PlaneLock(kStage));
        // SetCellSize replaces the planes before composite_, so the sizes can differ for a moment.
        // Copying then would overrun a buffer; this composition is dropped instead.
        if (planes_[kStage].size() != composite_.size()) return;
        std::memcpy(composite_.data(), planes_[kStage].data(), composite_.size());
    }
    if (updateArena) {
        std::lock_guard<std::mutex> guard(arenaLock_);
        // The arena is copied so that its lock is held for the copy only, not for the blend.
        // Without updateArena the previous copy is blended again, and new drawing stays unseen.
        shownArena_ = planes_[kArena];
    }
    BlendOver(composite_.data(), shownArena_.data(), pixels, kA);
    {
        std::lock_guard<std::mutex> guard(PlaneLock(kTrajectory));
        BlendOver(composite_.data(), planes_[kTrajectory].data(), pixels, kT);
    }
    {
        std::lock_guard<std::mutex> guard(PlaneLock(kContour));
        BlendOver(composite_.data(), planes_[kContour].data(), pixels, kC);
    }
    {
        std::lock_guard<std::mutex> picture(pictureLock_);
        // Swapping keeps readers waiting only for an exchange of buffers, not for a copy.
        // composite_ now holds the previous picture, which the next stage copy overwrites.
        picture_.swap(composite_);
    }
    composite_.resize(picture_.size());
    compositions_.fetch_add(1);
    // Set after the swap, so a presenter that sees the flag finds the new picture in place.
    composed_.store(true);
}

void LayerCompositor::PresentViews()
{
    // Taking the flag merges compositions: two of them before one present lead to a single round
    // of hook calls. The flag is used up even when no hook is set.
    if (!composed_.exchange(false)) return;
    std::function<void(int)> hook;
    {
        std::lock_guard<std::mutex> guard(hookMutex_);
        if (!presentHook_) return;
        hook = presentHook_;
        // Counted under the same lock as the copy. SetPresentHook thus either sees this call and
        // waits for it, or has already put the new hook in place.
        ++hookCalls_;
    }
    for (int view = 0; view < viewCount_; ++view)
        if (present_[view].load()) hook(view);
    {
        std::lock_guard<std::mutex> guard(hookMutex_);
        --hookCalls_;
    }
    // The count was lowered under the mutex, so a waiting SetPresentHook cannot miss this wake-up.
    hookIdle_.notify_all();
}

bool LayerCompositor::CopyComposedCell(int view, std::vector<std::uint8_t>& out, int* width, int* height) const
{
    // Held for the whole copy, so that a swap cannot mix rows of two compositions. On a false
    // return, out and the sizes are left as they were.
    std::lock_guard<std::mutex> picture(pictureLock_);
    if (!ValidView(view) || picture_.empty() || cellWidth_ <= 0 || cellHeight_ <= 0) return false;
    out.resize(static_cast<std::size_t>(cellWidth_) * cellHeight_ * 4u);
    const CellPlace place = CellPlaceOf(view, grid_);
    const std::size_t pitch = static_cast<std::size_t>(CompositeWidth()) * 4u;
    const std::uint8_t* src = picture_.data() + static_cast<std::size_t>(place.row) * cellHeight_ * pitch +
                              place.column * cellWidth_ * 4u;
    const std::size_t row = static_cast<std::size_t>(cellWidth_) * 4u;
    // Packs the rows: with 480-pixel cells in a grid of 3, they are read 5760 bytes apart and
    // written 1920 bytes apart.
    for (int y = 0; y < cellHeight_; ++y) std::memcpy(out.data() + y * row, src + y * pitch, row);
    if (width) *width = cellWidth_;
    if (height) *height = cellHeight_;
    return true;
}

}  // namespace brennot::views
