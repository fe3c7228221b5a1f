#pragma once
// The event words to the recording system: a queue of 80 entries, each a
// time and up to 8 words, sent with 40 kHz time stamps counted from the
// recording system's time zero.

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>

#include "engine/channel/outputs/EventWordSenderInterface.h"
#include "platform/RecursiveLock.h"

namespace brennot {

class RecordingClient;

/// Send modes: none (-1, nothing is sent), the recording system's client
/// (0), a callback (1).
enum class EventWordMode : int { kNone = -1, kClient = 0, kCallback = 1 };

/// The engines' event-word queue. An entry is a time in seconds since the
/// recording's time 0 and its words; a flush sends each entry's words at its
/// time stamp T = base + time x 40000 ticks, the next word of the same entry
/// at T + 1 (carrying into the high bits), and so on.
///
/// A queue that fills up (80 entries between two flushes) is flushed at
/// once, so no entry is overwritten before it was sent. Words beyond the
/// eighth of one entry are counted as dropped.
///
/// Threading: every member takes the sender's mutex (engines of several
/// sources send); the client and the callback are called under it and must
/// not call back into the sender.
class EventWordSender final : public EventWordSenderInterface {
public:
    static constexpr int kEntryCount = 80;
    static constexpr int kWordsPerEntry = 8;
    static constexpr double kTicksPerSecond = 40000.0;
    /// Mode 1: the word, its time stamp and the count (1).
    using Callback = std::function<void(const std::uint16_t* word, const std::int64_t* timestamp, int count)>;

    /// Mode 0 with `client` (null: mode -1).
    void SetClient(RecordingClient* client);
    /// Mode 1 with `callback`.
    void SetCallback(Callback callback);
    EventWordMode Mode() const;
    /// Mode 0 with a client: the client was opened (the program closes it at exit).
    bool IsClientOpen() const;

    /// The ticks of time 0 (the recording system's time zero).
    void SetBaseTimestamp(std::uint64_t ticks);
    std::uint64_t BaseTimestamp() const;

    /// The time of the current entry.
    void SetTime(double seconds);
    /// Appends a word to the current entry.
    void AddWord(std::uint16_t word);
    /// The current entry is queued; the next one begins (empty).
    void NextEntry();
    /// Forgets every queued entry.
    void Reset();
    /// Sends every queued entry (and the current one when it has words).
    void Flush();
    /// The low 32 bits of base + seconds x 40000; the whole value is kept
    /// as the last time stamp.
    std::uint32_t Timestamp(double seconds);
    std::uint64_t LastTimestamp() const;

    int QueuedEntries() const;
    std::uint64_t WordsSent() const;
    std::uint64_t WordsDropped() const;
    /// Flushes forced by a full queue.
    std::uint64_t FullQueueFlushes() const;
    int Restarts() const;
    /// The two start flags of mode 1 (set by Restart).
    bool StartFlagsSet() const;
    void ClearStartFlags();

    // EventWordSenderInterface: words of one time stamp form one entry.
    void Restart() override;
    void SendWord(std::uint16_t word, std::uint64_t timestamp40kHz) override;
    void EndOfFrame() override { Flush(); }

private:
    struct Entry {
        double time = 0.0;
        std::array<std::uint16_t, kWordsPerEntry> words{};
        int count = 0;
    };

    void NextEntryLocked();
    void FlushLocked();
    std::uint64_t TicksLocked(double seconds) const;
    void SendOneLocked(std::uint16_t word, std::uint64_t ticks);

    // Ranked: the recording client's peer lock (a leaf) is taken under it.
    mutable platform::RecursiveLock mutex_{platform::LockRank::kEventWords, "event words"};
    EventWordMode mode_ = EventWordMode::kNone;
    RecordingClient* client_ = nullptr;
    Callback callback_;
    std::array<Entry, kEntryCount> entries_{};
    /// Entries queued (the current one is entries_[entryCount_]).
    int entryCount_ = 0;
    int readIndex_ = 0;
    std::uint64_t base_ = 0;
    std::uint64_t last_ = 0;
    std::uint64_t sent_ = 0;
    std::uint64_t dropped_ = 0;
    std::uint64_t fullFlushes_ = 0;
    int restarts_ = 0;
    bool startFlags_[2] = {false, false};
};

/// Single words with a running 64-bit counter as their time stamp: mode 0
/// through the client (counter low, counter high AND 0xFF), mode 1 through
/// the callback; the counter then rises by 1. Mode -1 sends nothing and
/// keeps the counter. Thread-safe.
class SingleWordSender {
public:
    using Callback = EventWordSender::Callback;

    void SetClient(RecordingClient* client);
    void SetCallback(Callback callback);
    EventWordMode Mode() const;
    void Send(std::uint16_t word);
    std::uint64_t Counter() const;
    void SetCounter(std::uint64_t counter);

private:
    // Ranked: the recording client's peer lock (a leaf) is taken under it.
    mutable platform::RecursiveLock mutex_{platform::LockRank::kEventWords, "event words"};
    EventWordMode mode_ = EventWordMode::kNone;
    RecordingClient* client_ = nullptr;
    Callback callback_;
    std::uint32_t counterLow_ = 0;
    std::uint32_t counterHigh_ = 0;
};

}  // namespace brennot
