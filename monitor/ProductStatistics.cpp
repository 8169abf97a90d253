/*
 * Counts telegrams per sender key and keeps timing figures for each. It also tracks per-entry time
 * limits. Update finds or appends an entry through the hash index and bumps its original or
 * repeated counter. It then updates gap, mean, deviation and subtelegram figures and re-arms the
 * entry's deadline. SetTimeLimit and ScanViolations share a min-heap of deadlines, whose stale
 * records are skipped or purged. Each violation updates the entry, informs the sink and queues a
 * copy. Call order matters: a deadline comes from the last telegram or violation time, so it only
 * exists after Update or a counted violation.
 */
#include "monitor/ProductStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace monitor {

using TelegramStructure::BasicTelegram;

namespace {

// Only these kind values count towards the overall telegram total.
bool IsRadioKind(int kind) {
    return kind == 0 || kind == 1 || kind == 2 || kind == 3 || kind == 6;
}

// Counters and elapsed times stop at the top instead of wrapping.
int SaturatedAdd(int value, std::int64_t add) {
    // Adding in 64 bits cannot overflow: INT_MAX - 1 plus 5 yields INT_MAX instead of a negative
    // number.
    const std::int64_t sum = static_cast<std::int64_t>(value) + add;
    if (sum > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

// Orders by deadline time, then by position, so equal times come out lowest position first.
bool Later(const auto& a, const auto& b) {
    return a.at > b.at || (a.at == b.at && a.pos > b.pos);
}

// A "greater" comparator turns the standard heap functions into a min-heap, so front() holds the
// earliest deadline.
constexpr auto kHeapOrder = [](const auto& a, const auto& b) { return Later(a, b); };

} // namespace

// Spreads keys that differ only in a few bits, such as consecutive ids, across the buckets with
// xor-shifts and multiplications.
std::size_t CProductStatistics::KeyHash::operator()(std::uint64_t k) const noexcept {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return static_cast<std::size_t>(k);
}

CProductStatistics::CProductStatistics(IClock& clock, IViolationSink* sink)
    : m_clock(clock), m_sink(sink) {}

// The id fills the upper 32 bits, the low 24 bits of org the next 24 and status the low 8.
// Example: org 5, id 0x1234, status 0x30 gives 0x0000123400000530.
std::uint64_t CProductStatistics::Key(int org, DWORD id, BYTE status) {
    return (static_cast<std::uint64_t>(id) << 32) |
           ((static_cast<std::uint64_t>(static_cast<std::uint32_t>(org)) & 0xFFFFFF) << 8) | status;
}

int CProductStatistics::FindPos(int org, DWORD id, BYTE status) const {
    const auto it = m_index.find(Key(org, id, status));
    if (it == m_index.end())
        return -1;
    const StatEntry& e = m_entries[it->second];
    // The key keeps only 24 bits of org, so the stored fields are compared to accept only the
    // exact triple.
    if (e.m_org != org || e.m_id != id || e.m_status != status)
        return -1;
    return static_cast<int>(it->second);
}

const StatEntry* CProductStatistics::FindEntry(int org, DWORD id, BYTE status) const {
    const int pos = FindPos(org, id, status);
    return pos < 0 ? nullptr : &m_entries[pos];
}

void CProductStatistics::CountReceiver(StatEntry& e, std::string_view receiver) {
    // A site has a handful of receivers: a look along the list beats any index.
    for (ReceiverCount& heard : e.m_heardBy) {
        if (heard.name == receiver) {
            heard.count += 1;
            return;
        }
    }
    e.m_heardBy.push_back({std::string(receiver), 1});
}

const StatEntry& CProductStatistics::Update(const BasicTelegram& t, bool withSubtelegrams,
                                            std::string_view receiver) {
    const int org = t.m_org;
    const BYTE status = t.m_status;
    int pos = FindPos(org, t.m_id, status);
    const bool isNew = pos < 0;
    if (isNew) {
        // A new key is appended right away; that is where it would go once computed.
        pos = static_cast<int>(m_entries.size());
        m_entries.emplace_back();
        m_index.emplace(Key(org, t.m_id, status), static_cast<std::uint32_t>(pos));
    }
    StatEntry& e = m_entries[pos];
    if (!isNew)
        e.m_bNew = 0;

    e.m_typeName = t.m_typeName;
    if (!receiver.empty())
        CountReceiver(e, receiver);

    double n;
    if (StatEntry::RepeaterCount(status) != 0) {
        e.m_bRepeated = 1;
        e.m_status = status;
        const double old = e.NumberOfRepeatedTelegram;
        e.NumberOfRepeatedTelegram = old + 1;
        // A double stops growing once 1 can no longer be added exactly; the unchanged value sets
        // the overflow flag instead of counting silently.
        if (!(e.NumberOfRepeatedTelegram > old))
            e.m_flags |= STAT_OVF_REPEATED;
        n = e.NumberOfRepeatedTelegram;
    } else {
        e.m_bRepeated = 0;
        const double old = e.NumberOfOriginalTelegram;
        e.NumberOfOriginalTelegram = old + 1;
        if (!(e.NumberOfOriginalTelegram > old))
            e.m_flags |= STAT_OVF_ORIGINAL;
        n = e.NumberOfOriginalTelegram;
    }

    if (IsRadioKind(t.m_kind)) {
        const double old = m_correctNumberOfTelegrams;
        m_correctNumberOfTelegrams = old + 1;
        if (!(m_correctNumberOfTelegrams > old))
            e.m_flags |= STAT_OVF_TOTAL;
    }

    const BYTE* frame = t.m_serialTelegram;
    // Bytes 4 to 7 of the frame are read most significant first: 12 34 56 78 gives 0x12345678.
    e.m_data = (static_cast<DWORD>(frame[4]) << 24) | (static_cast<DWORD>(frame[5]) << 16) |
               (static_cast<DWORD>(frame[6]) << 8) | frame[7];

    const std::int64_t receivedMs = m_timeConverter.ToMs(t.m_time);
    std::int64_t d = 0;
    // The gap stays 0 on an entry's first telegram and while either counter stands at exactly 1.
    // It is taken as an absolute value in milliseconds.
    if (!isNew && e.NumberOfOriginalTelegram != 1 && e.NumberOfRepeatedTelegram != 1) {
        d = receivedMs - e.m_prevTimeMs;
        if (d < 0)
            d = -d;
    }
    e.m_timeDifference = static_cast<double>(d) / 1000.0;

    e.m_prevTime = t.m_time;
    e.m_lastTime = t.m_time;
    e.m_prevTimeMs = receivedMs;
    e.m_lastTimeMs = receivedMs;
    e.m_elapsedSinceLast = 0;

    // A limited entry whose telegram came within its limit (including d = 0) tells the sink to
    // release DTR.
    if (e.m_timeLimit != 0 && e.m_timeLimit > d && m_sink)
        m_sink->ReleaseDtr();

    if (withSubtelegrams) {
        const int s = frame[13];
        e.m_lastSub = s;
        e.m_sumSub += s;
        // The mean divides by the counter just incremented for this telegram's kind.
        e.m_meanSub = e.m_sumSub / n;
        if (s > e.m_maxSub)
            e.m_maxSub = s;
        if (s < e.m_minSub)
            e.m_minSub = s;
    }

    // A new entry gets its key fields only now and returns before the sums and the deadline, so
    // its first deadline is pushed by SetTimeLimit.
    if (isNew) {
        e.m_id = t.m_id;
        e.m_org = org;
        e.m_status = status;
        e.m_number = pos;
        return e;
    }

    if (e.NumberOfOriginalTelegram > 1 || e.NumberOfRepeatedTelegram > 1) {
        const double oldSum = e.SumTimeDifference;
        e.SumTimeDifference = oldSum + e.m_timeDifference;
        if ((!(e.SumTimeDifference > oldSum) && d > 100) || d < 0)
            e.m_flags |= STAT_OVF_SUM_TIME;
        // There are n - 1 gaps for n telegrams.
        e.m_meanTimeDifference = e.SumTimeDifference / (n - 1);

        const double oldPower = e.SumTimeDifferencePower;
        e.SumTimeDifferencePower = oldPower + e.m_timeDifference * e.m_timeDifference;
        if ((!(e.SumTimeDifferencePower > oldPower) && d >= 100) || d < 0)
            e.m_flags |= STAT_OVF_SUM_POWER;

        if (n == 2) {
            e.m_deviation = 0;
        } else {
            const double mean = e.m_meanTimeDifference;
            // Sample variance of the gaps: gaps 1 s and 3 s (n = 3) give mean 2, sum of squares
            // 10, radicand (10 - 4 * 2) / 1 = 2 and deviation about 1.414.
            const double radicand = (e.SumTimeDifferencePower - mean * mean * (n - 1)) / (n - 2);
            // Equal gaps can leave a rounding residue just below zero.
            e.m_deviation = radicand > 0 ? std::sqrt(radicand) : 0.0;
        }

        // When the flags are set but STAT_OVF_TOTAL is not among them, mean and deviation are set
        // to -1 as a marker.
        if (e.m_flags != 0 && !(e.m_flags & STAT_OVF_TOTAL)) {
            e.m_meanTimeDifference = -1;
            e.m_deviation = -1;
        }
    }

    // The refreshed last time gives a later deadline; the earlier record becomes stale.
    if (e.m_timeLimit > 0)
        PushDeadline(static_cast<std::uint32_t>(pos));
    return e;
}

int CProductStatistics::SetTimeLimit(int org, DWORD id, BYTE status, int limitMs) {
    const int pos = FindPos(org, id, status);
    if (pos < 0)
        return -1;
    if (limitMs < 0)
        limitMs = 0;
    StatEntry& e = m_entries[pos];
    // The limited count changes only when an entry switches between no limit and some limit, not
    // when one limit replaces another.
    if (limitMs > 0 && e.m_timeLimit == 0)
        ++m_limitedCount;
    else if (e.m_timeLimit != 0 && limitMs == 0)
        --m_limitedCount;
    e.m_timeLimit = limitMs;
    e.m_violationCount = 0;
    m_violations.RemoveEntry(e.m_number);
    // The entry is queued once even without a violation so that its shown line picks up the new
    // limit and cleared count.
    m_violations.Push(e);
    if (limitMs > 0)
        PushDeadline(static_cast<std::uint32_t>(pos));
    return 0;
}

void CProductStatistics::PushDeadline(std::uint32_t pos) {
    const StatEntry& e = m_entries[pos];
    m_deadlines.push_back({e.m_lastTimeMs + e.m_timeLimit, pos});
    std::push_heap(m_deadlines.begin(), m_deadlines.end(), kHeapOrder);
    // Stale records pile up as entries refresh. With 10 limited entries, the heap is rebuilt once
    // it holds more than 84 records.
    if (m_deadlines.size() > 2 * static_cast<std::size_t>(m_limitedCount) + 64)
        RebuildDeadlines();
}

void CProductStatistics::RebuildDeadlines() {
    std::erase_if(m_deadlines, [this](const Deadline& d) {
        const StatEntry& e = m_entries[d.pos];
        // Keeps only records that still match the entry's current limit and last time.
        return e.m_timeLimit <= 0 || e.m_lastTimeMs + e.m_timeLimit != d.at;
    });
    // The records left for one position now share the same deadline, so sorting by position and
    // dropping duplicates keeps exactly one per entry.
    std::sort(m_deadlines.begin(), m_deadlines.end(),
              [](const Deadline& a, const Deadline& b) { return a.pos < b.pos; });
    m_deadlines.erase(
        std::unique(m_deadlines.begin(), m_deadlines.end(),
                    [](const Deadline& a, const Deadline& b) { return a.pos == b.pos; }),
        m_deadlines.end());
    std::make_heap(m_deadlines.begin(), m_deadlines.end(), kHeapOrder);
}

int CProductStatistics::ScanViolations() {
    if (m_deadlines.empty())
        return 0;
    const SYSTEMTIME now = m_clock.Now();
    const std::int64_t nowMs = m_timeConverter.ToMs(now);

    m_due.clear();
    // A deadline counts only once now is strictly later. With limit 5000 and last time 10000, a
    // scan at 15000 counts nothing and one at 15001 counts a violation.
    while (!m_deadlines.empty() && nowMs > m_deadlines.front().at) {
        std::pop_heap(m_deadlines.begin(), m_deadlines.end(), kHeapOrder);
        const Deadline d = m_deadlines.back();
        m_deadlines.pop_back();
        const StatEntry& e = m_entries[d.pos];
        // Stale records are popped and discarded without counting.
        if (e.m_timeLimit > 0 && e.m_lastTimeMs + e.m_timeLimit == d.at)
            m_due.push_back(d.pos);
    }
    // Violations are counted and queued in list order.
    std::sort(m_due.begin(), m_due.end());
    // An entry with several live records is counted at most once per scan.
    m_due.erase(std::unique(m_due.begin(), m_due.end()), m_due.end());
    for (std::uint32_t pos : m_due) {
        CountViolation(m_entries[pos], now, nowMs);
        // CountViolation moved the last time to now, so the next violation needs another full
        // limit: 15001 + 5000 = 20001 in the example above.
        PushDeadline(pos);
    }
    return static_cast<int>(m_due.size());
}

void CProductStatistics::CountViolation(StatEntry& e, const SYSTEMTIME& now, std::int64_t nowMs) {
    // The time since the last telegram or violation is added to the saturating elapsed sum.
    const std::int64_t elapsed = nowMs - e.m_lastTimeMs;
    e.m_violationCount = SaturatedAdd(e.m_violationCount, 1);
    e.m_lastTime = now;
    e.m_lastTimeMs = nowMs;
    e.m_elapsedSinceLast = SaturatedAdd(e.m_elapsedSinceLast, elapsed);
    if (m_sink)
        m_sink->OnViolation(e, now);
    m_violations.Push(e);
}

// The filter is not reset.
void CProductStatistics::Clear() {
    m_entries.clear();
    m_index.clear();
    m_deadlines.clear();
    m_due.clear();
    m_violations.Clear();
    m_correctNumberOfTelegrams = 0;
    m_limitedCount = 0;
}

} // namespace monitor
