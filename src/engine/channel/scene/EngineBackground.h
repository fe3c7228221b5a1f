#pragma once
// The background image of a channel engine: learning it from a frame, its
// files and its record in a recording, the copies kept while a file plays,
// and the ready flag the body tracker follows.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/channel/EngineConcern.h"
#include "engine/frames/AlignedBuffer.h"

namespace brennot {

class StructSetWriter;
class StructSetRecord;

/// The background image concern of a ChannelEngine (`engine.Background()`).
///
/// Threading: the operations and the frame path's steps take the engine lock
/// themselves; state is handed out as scoped accesses that hold it. The image itself lives in
/// the tracking overlay's track images (full and half size), which the body
/// tracker reads; this concern owns when it is ready and how it gets there.
class EngineBackground : public EngineConcern {
public:
    EngineBackground(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock)
        : EngineConcern(engine, context, lock)
    {
    }

    /// Whether a background image is ready; setting it tells the body tracker.
    void SetBackgroundReady(bool ready);
    bool IsBackgroundReady() const;
    /// While on, the next frame becomes the background image.
    void SetBackgroundLearning(bool on);
    bool IsBackgroundLearning() const;

    /// Loads a background image file of the frame's size. A file that cannot
    /// be read, is short or holds another size is refused with a message in
    /// `error`; the background and its ready flag then stay as they were.
    bool LoadBackgroundFile(const std::string& path, std::string* error = nullptr);
    /// The same for the experiment's background file.
    bool LoadExperimentBackgroundFile(const std::string& path, std::string* error = nullptr);
    /// A recording's background record (width, height, bytes per pixel and
    /// the pixels); a mismatch clears the ready flag.
    bool SetBackgroundFromRecord(int width, int height, int bytesPerPixel, const std::uint8_t* pixels,
                                 std::size_t byteCount, std::string* error = nullptr);
    /// Writes the background file (replacing it safely) and marks it read-only.
    bool SaveBackgroundFile(const std::string& path, std::string* error = nullptr) const;
    /// The background record (1036) of a recording's record set: width,
    /// height, bytes per pixel, 0, then the pixels; nothing while no
    /// background is ready.
    bool AddBackgroundToSettingsSet(StructSetWriter& set) const;
    /// The same record read back from a recording.
    bool SetBackgroundFromRecord(const StructSetRecord& record, std::string* error = nullptr);
    /// While a background is ready: keep a copy of the full and the
    /// half-size background, and put it back (false when none is ready, none
    /// was kept, or the frame size changed since).
    bool SaveBackgroundImages();
    bool RestoreBackgroundImages();
    /// While a background is ready: the background as 3-byte pixels (blue,
    /// green, red), the bottom row first, into `destination` of at least
    /// width x height x 3 bytes; false otherwise.
    bool GetBackgroundImageBottomUp(std::uint8_t* destination, std::size_t size) const;

    // Steps of the frame path (they take the engine lock too).
    bool Ready() const;
    void SetReady(bool ready);
    bool Learning() const;
    void SetLearning(bool on);
    /// The working frame becomes the background; learning ends and the main
    /// window is told.
    void LearnBackgroundFrame();
    /// The half-size background from the full one.
    void BuildHalfBackground();

private:
    bool ready_ = false;
    bool learning_ = false;
    // The copies SaveBackgroundImages keeps, and the frame size they are of.
    AlignedBuffer saved_;
    AlignedBuffer savedHalf_;
    int savedWidth_ = 0;
    int savedHeight_ = 0;
};

}  // namespace brennot
