#pragma once
// The statistics engine: one StatEntry per sender key in creation order, the count of all
// radio telegrams that passed the filter, the time-limit scan with its violation queue,
// and the telegram filter.
//
// Entries are found through a hash index and the time-limit scan looks only at entries
// whose deadline has passed, so the cost per telegram does not grow with the number of
// senders.

#include "monitor/Clock.h"
#include "monitor/LocalTimeConverter.h"
#include "monitor/StatEntry.h"
#include "monitor/TelegramFilter.h"
#include "monitor/ViolationQueue.h"
#include "monitor/ViolationSink.h"

#include "linkwell/BasicTelegram.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace monitor {

// Not thread-safe except for the violation queue: everything else runs on the
// user-interface thread. Keeps references to the clock and the sink (if any), which must
// outlive it.
class CProductStatistics {
public:
    explicit CProductStatistics(IClock& clock, IViolationSink* sink = nullptr);

    void SetViolationSink(IViolationSink* sink) { m_sink = sink; }

    // The statistics step of one radio telegram that passed the filter (after the
    // choice-index step, so for switch telegrams m_org holds the choice index).
    // `withSubtelegrams`: the receiver reports subtelegram counts in frame byte 13. A
    // telegram of a limited entry that came within the limit calls the sink's ReleaseDtr.
    // `receiver`: the receiver that heard the telegram on a site port (counted in the
    // entry's m_heardBy), empty on other ports.
    // Returns the updated entry; the reference stays valid until the next call that changes
    // the entries.
    const StatEntry& Update(const TelegramStructure::BasicTelegram& telegram, bool withSubtelegrams,
                            std::string_view receiver = {});

    // Sets the upper time limit (ms, 0 = none; a negative value counts as 0) of the entry
    // with this key, clears its violation count, drops its queued records and queues it
    // once so that its line gets refreshed. Returns 0, or -1 when no entry has the key.
    int SetTimeLimit(int org, DWORD id, BYTE status, int limitMs);

    // Counts a violation for every limited entry whose last telegram (or last counted
    // violation) lies more than its limit before now, in list order: count + 1, last time
    // := now, elapsed time summed, sink informed, a copy queued. Returns the number counted.
    // Reads the clock only while some entry has a limit.
    int ScanViolations();

    // Takes the oldest queued record; false when the queue is empty. Thread-safe.
    bool PopViolation(StatEntry& out) { return m_violations.Pop(out); }

    // Empties entries and queue; the filter is kept.
    void Clear();

    // Entries in creation order (m_number is the index).
    const std::vector<StatEntry>& Entries() const { return m_entries; }
    template <typename F> void ForEachEntry(F&& f) const {
        for (const StatEntry& e : m_entries)
            f(e);
    }
    // The entry of a key, or nullptr.
    const StatEntry* FindEntry(int org, DWORD id, BYTE status) const;

    double CorrectNumberOfTelegrams() const { return m_correctNumberOfTelegrams; }
    int LimitedEntryCount() const { return m_limitedCount; }
    std::size_t QueuedViolations() const { return m_violations.Size(); }

    CTelegramFilter& Filter() { return m_filter; }
    const CTelegramFilter& Filter() const { return m_filter; }

protected:
    // Seeding of counters and sums, for subclasses that restore or probe state. Changing
    // times or limits this way is not supported.
    StatEntry& EntryAt(std::size_t pos) { return m_entries.at(pos); }
    void SetCorrectNumberOfTelegrams(double value) { m_correctNumberOfTelegrams = value; }

private:
    struct Deadline {
        std::int64_t at; // the entry is violated once now is later than this
        std::uint32_t pos;
    };

    static std::uint64_t Key(int org, DWORD id, BYTE status);
    static void CountReceiver(StatEntry& e, std::string_view receiver);
    int FindPos(int org, DWORD id, BYTE status) const;
    void PushDeadline(std::uint32_t pos);
    void RebuildDeadlines();
    void CountViolation(StatEntry& e, const SYSTEMTIME& now, std::int64_t nowMs);

    struct KeyHash {
        std::size_t operator()(std::uint64_t k) const noexcept;
    };

    IClock& m_clock;
    IViolationSink* m_sink;
    CLocalTimeConverter m_timeConverter;
    std::vector<StatEntry> m_entries;
    std::unordered_map<std::uint64_t, std::uint32_t, KeyHash> m_index;
    double m_correctNumberOfTelegrams = 0;
    int m_limitedCount = 0;
    // Min-heap on `at` of the limited entries. Records go stale when an entry's time or
    // limit changes; they are recognised on the way out and dropped, and the heap is
    // rebuilt when stale records outnumber the live ones.
    std::vector<Deadline> m_deadlines;
    std::vector<std::uint32_t> m_due; // scratch of ScanViolations
    CViolationQueue m_violations;
    CTelegramFilter m_filter;
};

} // namespace monitor
