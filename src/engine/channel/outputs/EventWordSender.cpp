/*
 * Queues event words in timed entries and sends them on a flush, either through the recording
 * client or through a callback. Words arrive by SetTime, AddWord and NextEntry, or by SendWord,
 * which forms the entries itself; both ways fill the same current entry. Ticks are computed only
 * when the flush runs, so the base and the mode in force at that moment apply to everything
 * queued. SingleWordSender bypasses the queue and stamps each word with its own counter. Methods
 * ending in Locked expect the caller to hold the mutex.
 */
#include "engine/channel/outputs/EventWordSender.h"

#include <cmath>

#include "engine/channel/recording/RecordingClient.h"

namespace brennot {

// Client and callback exclude each other, so setting one clears the other. Queued entries are kept
// and go out by the new route. The client is held as a plain pointer and must outlive its use
// here.
void EventWordSender::SetClient(RecordingClient* client)
{
    std::lock_guard guard(mutex_);
    client_ = client;
    callback_ = nullptr;
    mode_ = client ? EventWordMode::kClient : EventWordMode::kNone;
}

void EventWordSender::SetCallback(Callback callback)
{
    std::lock_guard guard(mutex_);
    client_ = nullptr;
    callback_ = std::move(callback);
    mode_ = callback_ ? EventWordMode::kCallback : EventWordMode::kNone;
}

EventWordMode EventWordSender::Mode() const
{
    std::lock_guard guard(mutex_);
    return mode_;
}

bool EventWordSender::IsClientOpen() const
{
    std::lock_guard guard(mutex_);
    return mode_ == EventWordMode::kClient && client_ != nullptr;
}

void EventWordSender::SetBaseTimestamp(std::uint64_t ticks)
{
    std::lock_guard guard(mutex_);
    base_ = ticks;
}

std::uint64_t EventWordSender::BaseTimestamp() const
{
    std::lock_guard guard(mutex_);
    return base_;
}

// A new entry starts at time 0, so the time has to be set again after each NextEntry; otherwise
// its words are stamped from the base itself.
void EventWordSender::SetTime(double seconds)
{
    std::lock_guard guard(mutex_);
    entries_[static_cast<std::size_t>(entryCount_)].time = seconds;
}

void EventWordSender::AddWord(std::uint16_t word)
{
    std::lock_guard guard(mutex_);
    Entry& e = entries_[static_cast<std::size_t>(entryCount_)];
    // The ninth word is dropped and counted here, whereas SendWord opens another entry for it.
    if (e.count >= kWordsPerEntry) {
        ++dropped_;
        return;
    }
    e.words[static_cast<std::size_t>(e.count++)] = word;
}

void EventWordSender::NextEntry()
{
    std::lock_guard guard(mutex_);
    NextEntryLocked();
}

void EventWordSender::NextEntryLocked()
{
    ++entryCount_;
    // A full queue goes out now rather than wrapping over entries not yet
    // sent.
    if (entryCount_ >= kEntryCount) {
        ++fullFlushes_;
        FlushLocked();
    }
    // The slot may hold an entry from an earlier round, so it is emptied before use. After a
    // forced flush the index is 0 again, which keeps it inside the array.
    entries_[static_cast<std::size_t>(entryCount_)] = Entry{};
}

// Queued words are lost without being sent or counted as dropped. The counters, the base and the
// last time stamp stay.
void EventWordSender::Reset()
{
    std::lock_guard guard(mutex_);
    entryCount_ = 0;
    readIndex_ = 0;
    entries_[0] = Entry{};
}

void EventWordSender::Flush()
{
    std::lock_guard guard(mutex_);
    // FlushLocked stops before the current entry, so an entry with words is first closed to be
    // included.
    if (entries_[static_cast<std::size_t>(entryCount_)].count > 0) {
        NextEntryLocked();
        if (entryCount_ == 0) return;  // the full queue was flushed with it
    }
    FlushLocked();
}

void EventWordSender::FlushLocked()
{
    for (int i = readIndex_; i < entryCount_; ++i) {
        const Entry& e = entries_[static_cast<std::size_t>(i)];
        // With base 1000, an entry at 0.5 s with three words is sent at 21000, 21001 and 21002,
        // and last_ keeps 21000, the stamp of the first word.
        std::uint64_t t = TicksLocked(e.time);
        last_ = t;
        for (int w = 0; w < e.count; ++w) SendOneLocked(e.words[static_cast<std::size_t>(w)], t++);
    }
    // The queue is emptied whatever became of the words: with mode kNone, or when the client
    // refuses them, they are not tried again.
    readIndex_ = 0;
    entryCount_ = 0;
    entries_[0] = Entry{};
}

std::uint64_t EventWordSender::TicksLocked(double seconds) const
{
    // Rounded, so that a time made from whole ticks gives those ticks back.
    const double ticks = std::round(seconds * kTicksPerSecond);
    // A negative time counts back from the base in callback mode, through unsigned wraparound, and
    // is held at the base otherwise. With base 100000, -0.5 s gives 80000 here and 100000 below.
    if (mode_ == EventWordMode::kCallback) return base_ + static_cast<std::uint64_t>(static_cast<std::int64_t>(ticks));
    return base_ + (ticks > 0.0 ? static_cast<std::uint64_t>(ticks) : 0u);
}

void EventWordSender::SendOneLocked(std::uint16_t word, std::uint64_t ticks)
{
    switch (mode_) {
    case EventWordMode::kClient:
        // The client takes 40 bits of the stamp, the low 32 and the next 8: 4294967301 is passed
        // as 5 and 1. A refused word counts as dropped.
        if (client_ && client_->SendTimestampedUserEventWord(word, static_cast<std::uint32_t>(ticks & 0xFFFFFFFFu),
                                                             static_cast<std::uint8_t>((ticks >> 32) & 0xFFu)))
            ++sent_;
        else
            ++dropped_;
        break;
    case EventWordMode::kCallback:
        if (callback_) {
            // The callback gets pointers to locals, valid only during the call, so it has to copy
            // what it wants to keep.
            const auto stamp = static_cast<std::int64_t>(ticks);
            callback_(&word, &stamp, 1);
            ++sent_;
        }
        break;
    case EventWordMode::kNone: break;
    }
}

// Queues and sends nothing, yet replaces the last time stamp, as a flush does. With base 0 the
// returned 32 bits wrap after about 107374 s, close to 30 hours; LastTimestamp has the whole
// value.
std::uint32_t EventWordSender::Timestamp(double seconds)
{
    std::lock_guard guard(mutex_);
    last_ = TicksLocked(seconds);
    return static_cast<std::uint32_t>(last_ & 0xFFFFFFFFu);
}

std::uint64_t EventWordSender::LastTimestamp() const
{
    std::lock_guard guard(mutex_);
    return last_;
}

// The current entry is not included, even when it already has words.
int EventWordSender::QueuedEntries() const
{
    std::lock_guard guard(mutex_);
    return entryCount_ - readIndex_;
}

std::uint64_t EventWordSender::WordsSent() const
{
    std::lock_guard guard(mutex_);
    return sent_;
}

std::uint64_t EventWordSender::WordsDropped() const
{
    std::lock_guard guard(mutex_);
    return dropped_;
}

std::uint64_t EventWordSender::FullQueueFlushes() const
{
    std::lock_guard guard(mutex_);
    return fullFlushes_;
}

int EventWordSender::Restarts() const
{
    std::lock_guard guard(mutex_);
    return restarts_;
}

bool EventWordSender::StartFlagsSet() const
{
    std::lock_guard guard(mutex_);
    return startFlags_[0] && startFlags_[1];
}

void EventWordSender::ClearStartFlags()
{
    std::lock_guard guard(mutex_);
    startFlags_[0] = startFlags_[1] = false;
}

// Drops queued words unsent and zeroes the sent and dropped counts, but keeps the base, the last
// time stamp and the count of full flushes. Outside callback mode the start flags stay as they
// were.
void EventWordSender::Restart()
{
    std::lock_guard guard(mutex_);
    entryCount_ = 0;
    readIndex_ = 0;
    entries_[0] = Entry{};
    sent_ = 0;
    dropped_ = 0;
    ++restarts_;
    if (mode_ == EventWordMode::kCallback) startFlags_[0] = startFlags_[1] = true;
}

void EventWordSender::SendWord(std::uint16_t word, std::uint64_t timestamp40kHz)
{
    std::lock_guard guard(mutex_);
    // The base is added again at the flush, so the stamp passed in is relative to it: 60000
    // becomes 1.5 s and leaves as base + 60000.
    const double seconds = static_cast<double>(timestamp40kHz) / kTicksPerSecond;
    Entry* e = &entries_[static_cast<std::size_t>(entryCount_)];
    // Equal stamps give exactly equal seconds, so the direct comparison is enough to group them.
    // NextEntryLocked may flush and move the current entry to slot 0, hence the pointer is fetched
    // again.
    if (e->count > 0 && (e->time != seconds || e->count >= kWordsPerEntry)) {
        NextEntryLocked();
        e = &entries_[static_cast<std::size_t>(entryCount_)];
    }
    if (e->count == 0) e->time = seconds;
    e->words[static_cast<std::size_t>(e->count++)] = word;
}

// ---- SingleWordSender ---------------------------------------------------------

void SingleWordSender::SetClient(RecordingClient* client)
{
    std::lock_guard guard(mutex_);
    client_ = client;
    callback_ = nullptr;
    mode_ = client ? EventWordMode::kClient : EventWordMode::kNone;
}

void SingleWordSender::SetCallback(Callback callback)
{
    std::lock_guard guard(mutex_);
    client_ = nullptr;
    callback_ = std::move(callback);
    mode_ = callback_ ? EventWordMode::kCallback : EventWordMode::kNone;
}

EventWordMode SingleWordSender::Mode() const
{
    std::lock_guard guard(mutex_);
    return mode_;
}

// The counter rises even if the client refuses the word or is missing, so a stamp is not reused.
// With kNone the early return keeps it unchanged.
void SingleWordSender::Send(std::uint16_t word)
{
    std::lock_guard guard(mutex_);
    const std::uint64_t counter = (static_cast<std::uint64_t>(counterHigh_) << 32) | counterLow_;
    switch (mode_) {
    case EventWordMode::kClient:
        if (client_)
            client_->SendTimestampedUserEventWord(word, counterLow_, static_cast<std::uint8_t>(counterHigh_ & 0xFFu));
        break;
    case EventWordMode::kCallback:
        if (callback_) {
            const auto stamp = static_cast<std::int64_t>(counter);
            callback_(&word, &stamp, 1);
        }
        break;
    case EventWordMode::kNone: return;
    }
    // The sum is made in 64 bits so that the carry reaches the high half: 4294967295 is followed
    // by low 0 and high 1.
    const std::uint64_t next = counter + 1;
    counterLow_ = static_cast<std::uint32_t>(next & 0xFFFFFFFFu);
    counterHigh_ = static_cast<std::uint32_t>(next >> 32);
}

std::uint64_t SingleWordSender::Counter() const
{
    std::lock_guard guard(mutex_);
    return (static_cast<std::uint64_t>(counterHigh_) << 32) | counterLow_;
}

// Sets the stamp of the next word itself; the counter rises only after a send. Changing the client
// or callback does not reset it.
void SingleWordSender::SetCounter(std::uint64_t counter)
{
    std::lock_guard guard(mutex_);
    counterLow_ = static_cast<std::uint32_t>(counter & 0xFFFFFFFFu);
    counterHigh_ = static_cast<std::uint32_t>(counter >> 32);
}

}  // namespace brennot
