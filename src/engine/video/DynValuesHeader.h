#pragma once
// The per-frame value record of a recording and its "ZVDN" header.
//
// Every recorded frame carries one fixed-size record of the values the source
// computed for it (time, frame number, tracked points, motion measure, input
// state, event and combination states). The header is a list of 8-byte
// {int32 id, int32 count} entries describing which items the record holds;
// it is stored once per recording. Each item in the record begins with its
// own 4-byte id, so a record is self-describing item by item.
//
// The same class builds the layout before a recording (Add*, then
// MakeBuffers4DynValues, then WriteHeader), fills the current frame's record
// (Set*, then StoreFrameValues), and on playback decodes a stored header
// (DecodeDynHeader, MakeBuffers4DynValues) and reads records back
// (LoadFrameValues, Get*).
//
// Threading: not thread-safe. The owning engine builds, fills and reads it
// under its own lock; the copy made by StoreFrameValues is the hand-over to
// the recorder.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brennot {

/// Value ids of the per-frame record.
namespace dynid {
inline constexpr std::int32_t kTime = 2000;
inline constexpr std::int32_t kFrameNumber = 2001;
inline constexpr std::int32_t kPoints = 2002;
inline constexpr std::int32_t kAuxItem = 2003;
/// Event of target kind 0 or 1: active, value.
inline constexpr std::int32_t kEventZone = 2004;
/// Event of target kind 2: active, threshold parameter, value.
inline constexpr std::int32_t kEventThreshold = 2005;
/// Event of target kind 3 or 4: active, angle parameter in degrees, value.
inline constexpr std::int32_t kEventAngle = 2006;
/// Global event combination: state.
inline constexpr std::int32_t kGlobalCombination = 2007;
/// Event of target kind 5: active, value.
inline constexpr std::int32_t kEventKind5 = 2008;
/// Photometry event (target kind 6): active, parameter.
inline constexpr std::int32_t kPhotometryEvent = 2009;
/// Zone sequence: its state byte.
inline constexpr std::int32_t kZoneSequence = 2010;
/// Input event: state of its trigger-box input.
inline constexpr std::int32_t kInputEvent = 2011;
inline constexpr std::int32_t kMotionMeasure = 3000;
inline constexpr std::int32_t kInputState = 3001;

inline constexpr std::int32_t kFirstEvent = 2004;
inline constexpr std::int32_t kLastEvent = 2011;
}  // namespace dynid

/// One decoded event item of the current record.
struct DynEventItem {
    std::int32_t id = 0;
    std::uint8_t state = 0;  ///< active / state byte (low byte of the field)
    float first = 0.0f;      ///< value (2004, 2008), parameter (2005, 2006, 2009); 0 otherwise
    float second = 0.0f;     ///< value for 2005 and 2006; 0 otherwise
};

class DynValuesHeader {
public:
    /// Title of the error messages of the codec.
    static constexpr const char* kErrorTitle = "Error in reading AVI data!";
    /// Upper bound of a decoded record (a damaged header cannot make it larger).
    static constexpr std::size_t kMaxRecordSize = 1u << 20;
    /// Upper bound of a stored header: one 8-byte entry per item of the
    /// largest record, and a few to spare.
    static constexpr std::size_t kMaxHeaderSize = kMaxRecordSize + 64;
    /// Wrong-id messages kept; further ones are counted in one last message.
    static constexpr std::size_t kMaxErrors = 16;

    DynValuesHeader() = default;

    static bool IsEventId(std::int32_t id) { return id >= dynid::kFirstEvent && id <= dynid::kLastEvent; }
    /// Bytes of one item of `id` in the frame record (0 for an unknown id).
    static std::size_t ItemSize(std::int32_t id);

    // ---- building (recording side) ----
    void AddTime();
    void AddFrameNumber();
    /// Adds n tracked points; n <= 0 adds nothing (no {2002, 0} entry).
    void AddPoints(int n);
    /// Adds n items of id 2003 (no layout of the program uses them).
    void AddAuxItems(int n);
    void AddMotionMeasure();
    void AddInputState();
    /// Adds one event value; false (and a reported message) for a non-event id.
    bool AddEvent2header(std::int32_t id);
    /// Sizes the frame record from the counts and places every item; every
    /// item's id is written into the zeroed record. False when an event id
    /// in the offset list is invalid (reported, skipped).
    bool MakeBuffers4DynValues();
    /// The "ZVDN" payload: the entries in stored order.
    std::vector<std::uint8_t> WriteHeader() const;

    // ---- reading side ----
    /// Decodes a stored header. Resets first. False when the block is
    /// malformed (odd size, negative or oversized counts) or held a wrong
    /// event id; the layout is kept as far as it was decoded.
    bool DecodeDynHeader(std::span<const std::uint8_t> block);
    /// Copies one stored record into the current one; a short source fills
    /// only what it holds (the rest keeps its previous contents).
    void LoadFrameValues(std::span<const std::uint8_t> source);

    // ---- per-frame setters (write the item id and the value) ----
    void SetTime(double seconds);
    void SetFrameNumber(std::int32_t frame);
    /// y measured upward (frame height minus the image row); 0, 0 when lost.
    void SetPoint(float x, float y, int index);
    void SetMotionMeasure(std::int32_t value);
    void SetInputState(std::uint8_t state);
    // Event items by index within their id. Out-of-range indices are ignored.
    void SetEvent2004(int index, bool active, float value);
    void SetEvent2005(int index, bool active, float threshold, float value);
    /// `angleRadians` is stored in degrees.
    void SetEvent2006(int index, bool active, float angleRadians, float value);
    void SetEvent2007(int index, std::uint8_t state);
    void SetEvent2008(int index, bool active, float value);
    void SetEvent2009(int index, bool active, float parameter);
    void SetEvent2010(int index, std::uint8_t state);
    void SetEvent2011(int index, std::uint8_t state);
    /// Copies a whole item (its id included) of that id by index; the size
    /// must equal ItemSize(id).
    bool SetEventItemBytes(std::int32_t id, int index, std::span<const std::uint8_t> item);
    /// Copies the whole current record into `slot` (at most slot.size() bytes).
    void StoreFrameValues(std::span<std::uint8_t> slot) const;

    // ---- getters on the current record ----
    double GetTimestamp() const;
    std::int32_t GetFrameNumber() const;
    struct Point {
        float x = 0.0f;
        float y = 0.0f;
    };
    Point GetPoint(int index) const;
    std::uint16_t GetMotionMeasure() const;
    std::uint8_t GetInputState() const;
    std::optional<DynEventItem> GetEventItem(std::int32_t id, int index) const;
    std::span<const std::uint8_t> GetEventItemBytes(std::int32_t id, int index) const;

    void Clear();

    // ---- layout queries ----
    std::size_t FrameRecordSize() const { return recordSize_; }
    std::size_t HeaderSize() const { return 8 * EntryCount(); }
    bool BuffersReady() const { return ready_; }
    int PointCount() const { return countPoints_; }
    int AuxCount() const { return countAux_; }
    int MotionCount() const { return countMotion_; }
    int InputStateCount() const { return countInput_; }
    int EventCount() const { return static_cast<int>(events_.size()); }
    int EventCount(std::int32_t id) const;
    bool HasTime() const { return countTime_ > 0; }
    bool HasFrameNumber() const { return countFrame_ > 0; }
    /// Id of the n-th event value in layout order.
    std::int32_t EventIdAt(int n) const;
    const std::vector<std::uint8_t>& FrameRecord() const { return record_; }
    /// The wrong-id messages reported since the last Clear (texts of kErrorTitle),
    /// at most kMaxErrors + 1.
    const std::vector<std::string>& Errors() const { return errors_; }

private:
    struct EventSlot {
        std::int32_t id;
        std::size_t offset;
    };
    std::size_t EntryCount() const;
    std::size_t ComputedRecordSize() const;
    void Report(const char* where, std::int32_t id);
    std::uint8_t* ItemAt(std::int32_t id, int index);
    const std::uint8_t* ItemAt(std::int32_t id, int index) const;
    void PutI32(std::size_t off, std::int32_t v);
    void PutF32(std::size_t off, float v);
    std::int32_t GetI32(std::size_t off) const;
    float GetF32(std::size_t off) const;
    void PutEvent(std::int32_t id, int index, std::uint8_t state, float first, float second, int floats);

    int countTime_ = 0, countFrame_ = 0, countPoints_ = 0, countAux_ = 0;
    int countMotion_ = 0, countInput_ = 0;
    std::size_t offTime_ = 0, offFrame_ = 0, offPoints_ = 0, offAux_ = 0;
    std::size_t offMotion_ = 0, offInput_ = 0;
    std::size_t recordSize_ = 0;     // running size while adding; final size after
    std::vector<EventSlot> events_;  // the event offset stream, in order
    std::vector<std::vector<std::size_t>> byId_ = std::vector<std::vector<std::size_t>>(8);
    std::vector<std::uint8_t> record_;
    bool ready_ = false;
    std::vector<std::string> errors_;
    std::size_t reported_ = 0;
};

}  // namespace brennot
