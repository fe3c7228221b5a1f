/*
 * Keeps the layout of one frame's record as item counts plus a list of event ids, and derives byte
 * offsets from them. Adding items only raises counts and a running size; MakeBuffers4DynValues
 * turns these into final offsets, allocates the record and sets ready_, without which the setters
 * do nothing. Decoding a stored header fills the same counts and list, so both directions end in
 * the same placement step. Values then pass through little-endian Put and Get helpers on record_,
 * while event items are found through the per-id offset lists in byId_.
 */
#include "engine/video/DynValuesHeader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/BinaryIO.h"

namespace brennot {

namespace {
constexpr float kPi = 3.1415927410125732f;
// Maps event ids 2004 to 2011 to the lists 0 to 7 of byId_. The id must have passed IsEventId
// first, since another one would give an index outside those eight lists.
std::size_t slotOf(std::int32_t id) { return static_cast<std::size_t>(id - dynid::kFirstEvent); }
}  // namespace

// Sizes include the item's own 4-byte id. The event ids not listed, such as 2004 or 2007, take 12
// bytes: id, state field and one float. The result 0 marks an id that has no place in the record.
std::size_t DynValuesHeader::ItemSize(std::int32_t id)
{
    switch (id) {
    case dynid::kTime: return 16;
    case dynid::kFrameNumber: return 8;
    case dynid::kPoints: return 12;
    case dynid::kAuxItem: return 16;
    case dynid::kMotionMeasure:
    case dynid::kInputState: return 8;
    case dynid::kEventThreshold:
    case dynid::kEventAngle: return 16;
    case dynid::kInputEvent: return 8;
    default: return IsEventId(id) ? 12 : 0;
    }
}

void DynValuesHeader::Report(const char* where, std::int32_t id)
{
    // A damaged header can hold thousands of wrong ids: keep the first few
    // messages and count the rest in one.
    ++reported_;
    char text[96];
    if (reported_ <= kMaxErrors) {
        std::snprintf(text, sizeof text, "Wrong Event Id in %s : Id = %d!", where, static_cast<int>(id));
        errors_.emplace_back(text);
        return;
    }
    // With 16 messages kept, the 17th wrong id appends "1 more wrong ids" and the 18th replaces
    // that text with "2 more wrong ids", so the list stops growing at 17 entries.
    std::snprintf(text, sizeof text, "%zu more wrong ids in %s!", reported_ - kMaxErrors, where);
    if (errors_.size() > kMaxErrors) {
        errors_.back() = text;
    } else {
        errors_.emplace_back(text);
    }
}

void DynValuesHeader::AddTime()
{
    // A record holds one time at most, so a repeated call changes nothing.
    if (countTime_) return;
    countTime_ = 1;
    offTime_ = recordSize_;
    recordSize_ += 16;
    // The layout no longer matches record_, so the setters stay blocked until
    // MakeBuffers4DynValues runs again. The offset stored above is provisional for the same
    // reason.
    ready_ = false;
}

void DynValuesHeader::AddFrameNumber()
{
    if (countFrame_) return;
    countFrame_ = 1;
    offFrame_ = recordSize_;
    recordSize_ += 8;
    ready_ = false;
}

// Calls add up: AddPoints(2) and then AddPoints(3) give one block of 5 points, 60 bytes, and a
// single header entry {2002, 5}. MakeBuffers4DynValues makes the block contiguous even if other
// items were added between the calls.
void DynValuesHeader::AddPoints(int n)
{
    if (n <= 0) return;
    offPoints_ = recordSize_;
    countPoints_ += n;
    recordSize_ += 12 * static_cast<std::size_t>(n);
    ready_ = false;
}

void DynValuesHeader::AddAuxItems(int n)
{
    if (n <= 0) return;
    offAux_ = recordSize_;
    countAux_ += n;
    recordSize_ += 16 * static_cast<std::size_t>(n);
    ready_ = false;
}

// Unlike time and frame number, each call adds another 8-byte item. SetMotionMeasure and
// GetMotionMeasure work on the first one.
void DynValuesHeader::AddMotionMeasure()
{
    offMotion_ = recordSize_;
    countMotion_ += 1;
    recordSize_ += 8;
    ready_ = false;
}

void DynValuesHeader::AddInputState()
{
    offInput_ = recordSize_;
    countInput_ += 1;
    recordSize_ += 8;
    ready_ = false;
}

// The order of the calls matters: the n-th event added with the same id becomes index n-1 for the
// setters and getters of that id.
bool DynValuesHeader::AddEvent2header(std::int32_t id)
{
    if (!IsEventId(id)) {
        Report("AddEvent2header", id);
        return false;
    }
    events_.push_back({id, recordSize_});
    recordSize_ += ItemSize(id);
    ready_ = false;
    return true;
}

std::size_t DynValuesHeader::ComputedRecordSize() const
{
    std::size_t size = 16 * static_cast<std::size_t>(countTime_) + 8 * static_cast<std::size_t>(countFrame_) +
                       12 * static_cast<std::size_t>(countPoints_) + 16 * static_cast<std::size_t>(countAux_) +
                       8 * static_cast<std::size_t>(countMotion_) + 8 * static_cast<std::size_t>(countInput_);
    for (const auto& e : events_) size += ItemSize(e.id);
    return size;
}

// Recomputes every offset from zero, so it can run again after more items were added. Example:
// time, frame number, two points, one motion measure and one 2005 event are placed at 0, 16, 24,
// 48 and 56, and the record is 72 bytes.
bool DynValuesHeader::MakeBuffers4DynValues()
{
    // Items are placed in the stored order of the header (time, frame number,
    // points, 2003 items, motion measure, input state, then the events), so
    // that a decoder of the header finds each item where the writer put it,
    // whatever order the Add calls came in.
    std::size_t off = 0;
    offTime_ = off;
    off += 16 * static_cast<std::size_t>(countTime_);
    offFrame_ = off;
    off += 8 * static_cast<std::size_t>(countFrame_);
    offPoints_ = off;
    off += 12 * static_cast<std::size_t>(countPoints_);
    offAux_ = off;
    off += 16 * static_cast<std::size_t>(countAux_);
    offMotion_ = off;
    off += 8 * static_cast<std::size_t>(countMotion_);
    offInput_ = off;
    off += 8 * static_cast<std::size_t>(countInput_);
    for (auto& list : byId_) list.clear();
    bool ok = true;
    std::vector<EventSlot> kept;
    kept.reserve(events_.size());
    for (const auto& e : events_) {
        if (!IsEventId(e.id)) {
            Report("MakeBuffers4DynValues", e.id);
            ok = false;
            continue;
        }
        kept.push_back({e.id, off});
        // Position k in this list is the offset of the k-th event with this id, which lets ItemAt
        // find an item without scanning events_.
        byId_[slotOf(e.id)].push_back(off);
        off += ItemSize(e.id);
    }
    events_ = std::move(kept);
    recordSize_ = off;
    // Discards all values of the previous record. Pointers and spans into the old record must not
    // be used after this.
    record_.assign(recordSize_, 0);
    // Every item carries its own id, also before the first setter runs.
    if (countTime_) PutI32(offTime_, dynid::kTime);
    if (countFrame_) PutI32(offFrame_, dynid::kFrameNumber);
    for (int i = 0; i < countPoints_; ++i) PutI32(offPoints_ + 12 * static_cast<std::size_t>(i), dynid::kPoints);
    for (int i = 0; i < countAux_; ++i) PutI32(offAux_ + 16 * static_cast<std::size_t>(i), dynid::kAuxItem);
    for (int i = 0; i < countMotion_; ++i) PutI32(offMotion_ + 8 * static_cast<std::size_t>(i), dynid::kMotionMeasure);
    for (int i = 0; i < countInput_; ++i) PutI32(offInput_ + 8 * static_cast<std::size_t>(i), dynid::kInputState);
    for (const auto& e : events_) PutI32(e.offset, e.id);
    ready_ = true;
    return ok;
}

// A fixed kind takes one entry whatever its count, while each event has its own. Time, five points
// and two events make 4 entries, so HeaderSize is 32 bytes. The conditions must stay in step with
// those in WriteHeader.
std::size_t DynValuesHeader::EntryCount() const
{
    return static_cast<std::size_t>(countTime_ > 0) + static_cast<std::size_t>(countFrame_ > 0) +
           static_cast<std::size_t>(countPoints_ > 0) + static_cast<std::size_t>(countAux_ > 0) +
           static_cast<std::size_t>(countMotion_ > 0) + static_cast<std::size_t>(countInput_ > 0) + events_.size();
}

// The order of entries must equal the placement order in MakeBuffers4DynValues, because the header
// stores no offsets and DecodeDynHeader refuses fixed entries that come out of order.
std::vector<std::uint8_t> DynValuesHeader::WriteHeader() const
{
    platform::ByteWriter w;
    auto entry = [&w](std::int32_t id, int count) {
        w.I32(id);
        w.I32(count);
    };
    if (countTime_) entry(dynid::kTime, 1);
    if (countFrame_) entry(dynid::kFrameNumber, 1);
    if (countPoints_ > 0) entry(dynid::kPoints, countPoints_);
    if (countAux_ > 0) entry(dynid::kAuxItem, countAux_);
    if (countMotion_ > 0) entry(dynid::kMotionMeasure, countMotion_);
    if (countInput_ > 0) entry(dynid::kInputState, countInput_);
    for (const auto& e : events_) entry(e.id, 1);
    return w.Take();
}

// Leaves record_ empty, so MakeBuffers4DynValues must follow before values can be loaded or read.
// A return on an oversized count keeps the entries decoded up to there.
bool DynValuesHeader::DecodeDynHeader(std::span<const std::uint8_t> block)
{
    Clear();
    // Every item takes at least 8 bytes of a record of at most kMaxRecordSize,
    // so a longer header cannot be one this program wrote.
    if (block.size() > kMaxHeaderSize) {
        char text[96];
        std::snprintf(text, sizeof text, "The data-record header of %zu bytes is damaged!", block.size());
        errors_.emplace_back(text);
        return false;
    }
    // A block with leftover bytes makes the result false, but its whole entries are still decoded:
    // 20 bytes give two entries and 4 ignored bytes.
    bool ok = (block.size() % 8) == 0;
    platform::ByteReader r(block);
    const std::size_t entries = block.size() / 8;
    std::size_t i = 0;
    // Tests the size before anything is added. The products are 64-bit, so even the largest count,
    // 16 x 2147483647, cannot wrap around and pass as small.
    auto tooBig = [this](std::int64_t add) {
        return add < 0 || static_cast<std::uint64_t>(recordSize_) + static_cast<std::uint64_t>(add) > kMaxRecordSize;
    };
    // Fixed entries up to the first event id. They are placed in the order
    // MakeBuffers4DynValues places them, each kind once, so the playback
    // layout reads every value where the header says it is; an entry out of
    // that order (only a damaged header has one) is reported and stepped over.
    int lastRank = -1;
    auto inOrder = [&](int rank, std::int32_t id) {
        // The rank must strictly rise, which refuses duplicates as well as wrong order. Points (2)
        // after time (0) is fine, with the frame number simply absent; a second points entry is
        // reported.
        if (rank > lastRank) {
            lastRank = rank;
            return true;
        }
        Report("DecodeDynHeader", id);
        ok = false;
        return false;
    };
    for (; i < entries; ++i) {
        const std::int32_t id = r.I32();
        const std::int32_t count = r.I32();
        if (IsEventId(id)) {
            // Hand this entry to the event loop below.
            r.Seek(i * 8);
            // Leaves the loop before i is advanced, so the event loop starts with this same entry
            // and the reader and i stay in step.
            break;
        }
        std::int64_t n = count;
        switch (id) {
        case dynid::kTime:
            if (!inOrder(0, id)) break;
            if (tooBig(16)) return false;
            offTime_ = recordSize_;
            // The count stored in the entry is not used for time and frame number; each is taken
            // as one item.
            countTime_ = 1;
            recordSize_ += 16;
            break;
        case dynid::kFrameNumber:
            if (!inOrder(1, id)) break;
            if (tooBig(8)) return false;
            offFrame_ = recordSize_;
            countFrame_ = 1;
            recordSize_ += 8;
            break;
        case dynid::kPoints:
            if (!inOrder(2, id)) break;
            if (n < 0 || tooBig(12 * n)) return false;
            offPoints_ = recordSize_;
            countPoints_ += count;
            recordSize_ += 12 * static_cast<std::size_t>(n);
            break;
        case dynid::kAuxItem:
            if (!inOrder(3, id)) break;
            if (n < 0 || tooBig(16 * n)) return false;
            offAux_ = recordSize_;
            countAux_ += count;
            recordSize_ += 16 * static_cast<std::size_t>(n);
            break;
        case dynid::kMotionMeasure:
            if (!inOrder(4, id)) break;
            if (n < 0 || tooBig(8 * n)) return false;
            offMotion_ = recordSize_;
            countMotion_ += count;
            recordSize_ += 8 * static_cast<std::size_t>(n);
            break;
        case dynid::kInputState:
            if (!inOrder(5, id)) break;
            if (n < 0 || tooBig(8 * n)) return false;
            offInput_ = recordSize_;
            countInput_ += count;
            recordSize_ += 8 * static_cast<std::size_t>(n);
            break;
        default: break;  // unknown fixed ids are stepped over
        }
    }
    // Everything from the first event id to the end of the block is events.
    for (; i < entries; ++i) {
        const std::int32_t id = r.I32();
        r.I32();  // count, always 1
        // A fixed id that appears after the first event is reported here too, since events end the
        // fixed part for good.
        if (!IsEventId(id)) {
            Report("DecodeDynHeader", id);
            ok = false;
            continue;
        }
        // Must come before AddEvent2header, which enlarges recordSize_ without a limit of its own.
        if (tooBig(static_cast<std::int64_t>(ItemSize(id)))) return false;
        AddEvent2header(id);
    }
    return ok;
}

// Before MakeBuffers4DynValues record_ is empty and nothing is copied. The item ids come from the
// source as well and overwrite those already placed.
void DynValuesHeader::LoadFrameValues(std::span<const std::uint8_t> source)
{
    const std::size_t n = std::min(source.size(), record_.size());
    // An empty span may hold a null pointer, which memcpy does not allow even for zero bytes.
    if (n) std::memcpy(record_.data(), source.data(), n);
}

// Bytes of a slot beyond the record's size are left as they were.
void DynValuesHeader::StoreFrameValues(std::span<std::uint8_t> slot) const
{
    const std::size_t n = std::min(slot.size(), record_.size());
    if (n) std::memcpy(slot.data(), record_.data(), n);
}

// Writes the low byte first whatever the machine's byte order: 2001 (0x07D1) is stored as D1 07 00
// 00. A write that would pass the end of the record is dropped.
void DynValuesHeader::PutI32(std::size_t off, std::int32_t v)
{
    if (off + 4 > record_.size()) return;
    const auto u = static_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k) record_[off + k] = static_cast<std::uint8_t>(u >> (8 * k));
}

// Stores the float's bit pattern through memcpy, since reading it through an integer pointer would
// be undefined behaviour.
void DynValuesHeader::PutF32(std::size_t off, float v)
{
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    PutI32(off, static_cast<std::int32_t>(u));
}

// The counterpart of PutI32; a position outside the record reads as 0, so getters on an empty
// record return zeros.
std::int32_t DynValuesHeader::GetI32(std::size_t off) const
{
    if (off + 4 > record_.size()) return 0;
    std::uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(record_[off + k]) << (8 * k);
    return static_cast<std::int32_t>(u);
}

float DynValuesHeader::GetF32(std::size_t off) const
{
    const auto u = static_cast<std::uint32_t>(GetI32(off));
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}

// The item is the id, four zero bytes and the double at offset 8. The memcpy has no bounds check
// of its own and relies on ready_, which guarantees that all 16 bytes are inside record_.
void DynValuesHeader::SetTime(double seconds)
{
    if (!countTime_ || !ready_) return;
    PutI32(offTime_, dynid::kTime);
    PutI32(offTime_ + 4, 0);
    platform::ByteWriter w;
    w.F64(seconds);
    std::memcpy(record_.data() + offTime_ + 8, w.data().data(), 8);
}

void DynValuesHeader::SetFrameNumber(std::int32_t frame)
{
    if (!countFrame_ || !ready_) return;
    PutI32(offFrame_, dynid::kFrameNumber);
    PutI32(offFrame_ + 4, frame);
}

void DynValuesHeader::SetPoint(float x, float y, int index)
{
    if (!ready_ || index < 0 || index >= countPoints_) return;
    // With the points at offset 24, index 2 starts at 48 and has x at 52 and y at 56.
    const std::size_t off = offPoints_ + 12 * static_cast<std::size_t>(index);
    PutI32(off, dynid::kPoints);
    PutF32(off + 4, x);
    PutF32(off + 8, y);
}

void DynValuesHeader::SetMotionMeasure(std::int32_t value)
{
    if (!ready_ || countMotion_ <= 0) return;
    PutI32(offMotion_, dynid::kMotionMeasure);
    PutI32(offMotion_ + 4, value);
}

void DynValuesHeader::SetInputState(std::uint8_t state)
{
    if (!ready_ || countInput_ <= 0) return;
    PutI32(offInput_, dynid::kInputState);
    PutI32(offInput_ + 4, state);
}

// The index counts only events of the same id: in the order 2004, 2005, 2004, index 1 of id 2004
// is the third event. The pointer is valid until the record is rebuilt or cleared.
std::uint8_t* DynValuesHeader::ItemAt(std::int32_t id, int index)
{
    if (!ready_ || !IsEventId(id) || index < 0) return nullptr;
    const auto& list = byId_[slotOf(id)];
    if (static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return record_.data() + list[static_cast<std::size_t>(index)];
}

const std::uint8_t* DynValuesHeader::ItemAt(std::int32_t id, int index) const
{
    // The non-const version changes nothing itself, and the result is handed out as const again.
    return const_cast<DynValuesHeader*>(this)->ItemAt(id, index);
}

// Shared by the event setters. The number of floats must fit ItemSize: none for 8 bytes, one for
// 12, two for 16. PutF32 checks only the end of the whole record, so one float too many would
// overwrite the next item.
void DynValuesHeader::PutEvent(std::int32_t id, int index, std::uint8_t state, float first, float second, int floats)
{
    std::uint8_t* p = ItemAt(id, index);
    if (!p) return;
    const std::size_t off = static_cast<std::size_t>(p - record_.data());
    const std::size_t size = ItemSize(id);
    // Clears the three bytes after the state byte and any float not written below, so nothing of
    // the previous frame remains.
    std::memset(p, 0, size);
    PutI32(off, id);
    record_[off + 4] = state;
    if (floats >= 1) PutF32(off + 8, first);
    if (floats >= 2) PutF32(off + 12, second);
}

void DynValuesHeader::SetEvent2004(int index, bool active, float value)
{
    PutEvent(dynid::kEventZone, index, active ? 1 : 0, active ? value : 0.0f, 0.0f, 1);
}
// The threshold is stored even while the event is inactive; only the value is forced to 0.
void DynValuesHeader::SetEvent2005(int index, bool active, float threshold, float value)
{
    PutEvent(dynid::kEventThreshold, index, active ? 1 : 0, threshold, active ? value : 0.0f, 2);
}
void DynValuesHeader::SetEvent2006(int index, bool active, float angleRadians, float value)
{
    // An angle of about 1.5708 radians is stored as 90 degrees.
    const float degrees = angleRadians * 180.0f / kPi;
    PutEvent(dynid::kEventAngle, index, active ? 1 : 0, degrees, active ? value : 0.0f, 2);
}
void DynValuesHeader::SetEvent2007(int index, std::uint8_t state)
{
    PutEvent(dynid::kGlobalCombination, index, state, 0.0f, 0.0f, 1);
}
void DynValuesHeader::SetEvent2008(int index, bool active, float value)
{
    PutEvent(dynid::kEventKind5, index, active ? 1 : 0, active ? value : 0.0f, 0.0f, 1);
}
// The parameter is kept while inactive, unlike the values of 2004 and 2008.
void DynValuesHeader::SetEvent2009(int index, bool active, float parameter)
{
    PutEvent(dynid::kPhotometryEvent, index, active ? 1 : 0, parameter, 0.0f, 1);
}
void DynValuesHeader::SetEvent2010(int index, std::uint8_t state)
{
    PutEvent(dynid::kZoneSequence, index, state, 0.0f, 0.0f, 1);
}
void DynValuesHeader::SetEvent2011(int index, std::uint8_t state)
{
    // This item has only 8 bytes, so no float may follow the state.
    PutEvent(dynid::kInputEvent, index, state, 0.0f, 0.0f, 0);
}

bool DynValuesHeader::SetEventItemBytes(std::int32_t id, int index, std::span<const std::uint8_t> item)
{
    std::uint8_t* p = ItemAt(id, index);
    if (!p || item.size() != ItemSize(id)) return false;
    std::memcpy(p, item.data(), item.size());
    // Restores the id after the copy, so the item keeps the id of its place whatever the source
    // bytes held.
    PutI32(static_cast<std::size_t>(p - record_.data()), id);
    return true;
}

double DynValuesHeader::GetTimestamp() const
{
    // Tests the record's bounds in place of ready_; without a built record the answer is 0.0.
    if (!countTime_ || offTime_ + 16 > record_.size()) return 0.0;
    platform::ByteReader r(record_.data() + offTime_ + 8, 8);
    return r.F64();
}

std::int32_t DynValuesHeader::GetFrameNumber() const
{
    if (!countFrame_) return 0;
    return GetI32(offFrame_ + 4);
}

DynValuesHeader::Point DynValuesHeader::GetPoint(int index) const
{
    if (index < 0 || index >= countPoints_) return {};
    const std::size_t off = offPoints_ + 12 * static_cast<std::size_t>(index);
    return {GetF32(off + 4), GetF32(off + 8)};
}

std::uint16_t DynValuesHeader::GetMotionMeasure() const
{
    if (countMotion_ <= 0) return 0;
    // Only the low 16 bits are returned: a stored 70000 reads back as 4464.
    return static_cast<std::uint16_t>(GetI32(offMotion_ + 4) & 0xFFFF);
}

std::uint8_t DynValuesHeader::GetInputState() const
{
    // The state byte is the item's fifth byte, hence the 5. Any nonzero state is returned as 1.
    if (countInput_ <= 0 || offInput_ + 5 > record_.size()) return 0;
    return record_[offInput_ + 4] ? 1 : 0;
}

std::optional<DynEventItem> DynValuesHeader::GetEventItem(std::int32_t id, int index) const
{
    const std::uint8_t* p = ItemAt(id, index);
    if (!p) return std::nullopt;
    const std::size_t off = static_cast<std::size_t>(p - record_.data());
    DynEventItem item;
    // The id comes from the record's bytes, so after LoadFrameValues it shows what the stored
    // record held. The switch below uses the requested id, which defines the layout.
    item.id = GetI32(off);
    item.state = record_[off + 4];
    switch (id) {
    case dynid::kEventThreshold:
    case dynid::kEventAngle:
        item.first = GetF32(off + 8);
        item.second = GetF32(off + 12);
        break;
    case dynid::kEventZone:
    case dynid::kEventKind5:
    case dynid::kPhotometryEvent: item.first = GetF32(off + 8); break;
    default: break;
    }
    return item;
}

// The span points into record_ and is no copy: later setters show through it, and rebuilding or
// clearing the record makes it invalid.
std::span<const std::uint8_t> DynValuesHeader::GetEventItemBytes(std::int32_t id, int index) const
{
    const std::uint8_t* p = ItemAt(id, index);
    if (!p) return {};
    return {p, ItemSize(id)};
}

// Counts in events_, so it also works before MakeBuffers4DynValues, when ItemAt finds nothing yet.
int DynValuesHeader::EventCount(std::int32_t id) const
{
    if (!IsEventId(id)) return 0;
    int n = 0;
    for (const auto& e : events_) n += e.id == id;
    return n;
}

std::int32_t DynValuesHeader::EventIdAt(int n) const
{
    if (n < 0 || static_cast<std::size_t>(n) >= events_.size()) return 0;
    return events_[static_cast<std::size_t>(n)].id;
}

void DynValuesHeader::Clear()
{
    countTime_ = countFrame_ = countPoints_ = countAux_ = countMotion_ = countInput_ = 0;
    offTime_ = offFrame_ = offPoints_ = offAux_ = offMotion_ = offInput_ = 0;
    recordSize_ = 0;
    events_.clear();
    // Only the inner lists are emptied; byId_ must keep its eight lists because slotOf indexes
    // them directly.
    for (auto& list : byId_) list.clear();
    record_.clear();
    record_.shrink_to_fit();
    ready_ = false;
    errors_.clear();
    // Must be reset along with errors_, otherwise the next wrong ids could be counted as surplus
    // and lose their own messages.
    reported_ = 0;
}

}  // namespace brennot
