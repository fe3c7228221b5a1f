#pragma once
// The one compositor of every video view: a composite picture divided into
// a square grid of cells (one per source) in four layers, stage (the video
// frame), trajectory, arena and contour, blended bottom up with three
// transparency coefficients. The engines write their cells from their frame
// threads; the video views write the arena layer from the user-interface
// thread; the render thread composes. A presenter (the Qt video views) reads
// the composed picture; it is told which views changed, with no lock held.
//
// Threading:
// - copy*Layer run on frame threads with the engine lock and the layer's
//   lock (ViewCompositor::LayerLock) held, as PresentFrame does.
// - The arena layer has a lock of its own, held by ArenaCellLock for as long
//   as the caller draws into the cell.
// - ComposeViews runs on the render thread (or the user-interface thread): it
//   takes each layer's lock in turn, never two at once, then the picture lock.
// - PresentViews runs after it with no lock held and calls the present hook
//   outside every lock of this class.
// - The coefficients are atomics, read once per composition.
// - Set-up (SetCellSize, SetFrameSize) must not run while frames flow: the
//   main frame takes every engine lock around it.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/channel/display/ViewCompositor.h"
#include "platform/RecursiveLock.h"

namespace brennot::views {

/// Cells of a grid of dimension n, filled column by column: the cell of view
/// i starts at column i / n, row i mod n.
struct CellPlace {
    int column = 0;
    int row = 0;
};
CellPlace CellPlaceOf(int view, int gridDimension);

/// Grid dimension ceil(sqrt(count)) and the power-of-two reduction that fits
/// the grid of frames into the desktop.
struct DisplayGrid {
    int gridDimension = 1;
    int reduction = 1;
    int cellWidth = 0;
    int cellHeight = 0;
};
DisplayGrid ComputeDisplayGrid(int sourceCount, int frameWidth, int frameHeight, int desktopWidth, int desktopHeight);

class LayerCompositor;

/// Holds the arena layer's lock with one view's cell zero-filled and open for
/// drawing; the cell is published at the next RenderViews(true).
class ArenaCellLock {
public:
    ArenaCellLock(ArenaCellLock&& other) noexcept;
    ArenaCellLock& operator=(ArenaCellLock&&) = delete;
    ~ArenaCellLock();

    /// False when the cell could not be opened (no layer, bad view, no size).
    explicit operator bool() const { return pixels_ != nullptr; }
    std::uint32_t* Pixels() const { return pixels_; }
    /// Bytes per row.
    int Pitch() const { return pitch_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    friend class LayerCompositor;
    ArenaCellLock(std::unique_lock<std::mutex> lock, std::uint32_t* pixels, int pitch, int width, int height)
        : lock_(std::move(lock)), pixels_(pixels), pitch_(pitch), width_(width), height_(height)
    {
    }

    std::unique_lock<std::mutex> lock_;
    std::uint32_t* pixels_ = nullptr;
    int pitch_ = 0;
    int width_ = 0;
    int height_ = 0;
};

class LayerCompositor : public ViewCompositor {
public:
    static constexpr int kMaxViews = 8;

    LayerCompositor(int viewCount, int gridDimension);
    ~LayerCompositor() override;
    LayerCompositor(const LayerCompositor&) = delete;
    LayerCompositor& operator=(const LayerCompositor&) = delete;

    // Set-up.
    void SetCellSize(int width, int height);
    void SetFrameSize(int width, int height);
    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }
    int CompositeWidth() const { return cellWidth_ * grid_; }
    int CompositeHeight() const { return cellHeight_ * grid_; }
    int GridDimension() const { return grid_; }
    int ViewCount() const { return viewCount_; }

    /// A view joins (true) or leaves the composition's presented views.
    void RegisterView(int view, bool registered);
    bool IsViewRegistered(int view) const;
    void SetViewPresent(int view, bool present);
    bool IsViewPresent(int view) const;
    /// Ready once a presenter is attached and the cell size is set.
    void SetReady(bool ready) { ready_.store(ready); }

    /// Called after a composition for every view whose present flag is set,
    /// on the presenting thread with no lock held; must not block (the Qt
    /// presenter schedules a repaint). Once this returns, the previous hook
    /// no longer runs.
    void SetPresentHook(std::function<void(int view)> hook);

    // ViewCompositor.
    bool IsDeviceReady() const override;
    bool HasView(int channel) const override;
    int CopyVideoLayer(int channel, const std::uint8_t* pixels, int width, int height) override;
    int CopyTrajectoryLayer(int channel, const std::uint8_t* pixels, int width, int height) override;
    int CopyContourLayer(int channel, const std::uint8_t* pixels, int width, int height) override;
    /// Composes every layer; the arena layer's changes are taken over only
    /// when updateArena is true.
    void ComposeViews(bool updateArena) override;
    /// Calls the present hook for the present views after a composition.
    void PresentViews() override;

    // Arena layer (user-interface thread).
    ArenaCellLock LockArenaCell(int view);

    // Clears of one view's cell, each layer under its own lock in turn.
    void ClearViewLayers(int view);       // arena, stage, trajectory, contour
    void ClearViewOverlays(int view);     // arena, trajectory, contour
    void ClearViewExceptArena(int view);  // stage, trajectory, contour
    void ClearViewTracks(int view);       // trajectory, contour
    void ClearViewArena(int view);
    void ClearViewStage(int view);

    // Blend coefficients, 0 (layer opaque) to 1 (layer hidden).
    void SetArenaTransparency(float k) { arenaK_.store(k); }
    void SetTrajectoryTransparency(float k) { trajectoryK_.store(k); }
    void SetContourTransparency(float k) { contourK_.store(k); }
    float ArenaTransparency() const { return arenaK_.load(); }
    float TrajectoryTransparency() const { return trajectoryK_.load(); }
    float ContourTransparency() const { return contourK_.load(); }

    /// Copies one view's cell of the last composition (BGRA, tightly packed)
    /// into `out`; false when there is none. Any thread.
    bool CopyComposedCell(int view, std::vector<std::uint8_t>& out, int* width, int* height) const;
    std::uint64_t Compositions() const { return compositions_.load(); }

private:
    enum Plane { kStage = 0, kTrajectory = 1, kArena = 2, kContour = 3, kPlanes = 4 };
    int WriteCell(Plane plane, int view, const std::uint8_t* pixels, int width, int height);
    void ClearCell(Plane plane, int view);
    std::mutex& PlaneLock(Plane plane);
    std::uint8_t* CellOrigin(std::vector<std::uint8_t>& image, int view) const;
    bool ValidView(int view) const { return view >= 0 && view < viewCount_; }

    const int viewCount_;
    const int grid_;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    std::atomic<bool> ready_{false};
    std::array<std::atomic<bool>, kMaxViews> registered_{};
    std::array<std::atomic<bool>, kMaxViews> present_{};
    std::atomic<float> arenaK_{0.5f};
    std::atomic<float> trajectoryK_{0.0f};
    std::atomic<float> contourK_{0.0f};

    std::array<std::vector<std::uint8_t>, kPlanes> planes_;
    std::mutex arenaLock_;  // a leaf lock: the arena layer's; nothing else is taken under it
    std::atomic<bool> firstRender_{true};

    // One composition at a time. Ranked: the layer locks and the picture lock
    // (leaves) are taken under it. Guards the two members below.
    platform::RecursiveLock composeLock_{platform::LockRank::kComposition, "composition"};
    std::vector<std::uint8_t> shownArena_;  // the arena as last taken over
    std::vector<std::uint8_t> composite_;
    mutable std::mutex pictureLock_;  // a leaf lock: nothing else is taken under it
    std::vector<std::uint8_t> picture_;
    std::atomic<std::uint64_t> compositions_{0};
    std::atomic<bool> composed_{false};  // a composition not yet presented

    // A leaf lock: the hook is copied under it and runs outside it. Guards
    // the members below.
    std::mutex hookMutex_;
    std::condition_variable hookIdle_;  // no present runs the hook
    std::function<void(int)> presentHook_;
    int hookCalls_ = 0;  // presents running the hook
};

}  // namespace brennot::views
