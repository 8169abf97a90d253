#pragma once
// Reception statistics of one sender key: ID, ORG (the choice index for switch telegrams)
// and the whole status byte. Because the status byte is part of the key, first
// transmissions and repeated telegrams of one sender are kept apart.

#include "linkwell/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace monitor {

// Bits of StatEntry::m_flags (and, with STAT_OVF_LIST_FULL, of the view's summary flags).
// A bit is raised when a running double no longer grows by what was added.
enum StatOverflowFlag : DWORD {
    STAT_OVF_ORIGINAL = 0x01,  // NumberOfOriginalTelegram (O_NOOT)
    STAT_OVF_REPEATED = 0x02,  // NumberOfRepeatedTelegram (O_NORT)
    STAT_OVF_SUM_TIME = 0x04,  // SumTimeDifference (O_STD)
    STAT_OVF_SUM_POWER = 0x08, // SumTimeDifferencePower (O_STDP)
    STAT_OVF_TOTAL = 0x10,     // the engine's CorrectNumberOfTelegrams (O_TNOT)
    STAT_OVF_LIST_FULL = 0x20, // the statistics window had no room for a line (O_SLL)
};

// One receiver of a site that heard a sender, with the telegrams of the entry it heard.
struct ReceiverCount {
    std::string name;
    double count = 0;
};

struct StatEntry {
    int m_number = 0;  // position in the entry list at creation (0, 1, 2, ...)
    int m_org = 0;     // ORG or choice index (key)
    DWORD m_id = 0;    // sender ID (key)
    DWORD m_data = 0;  // data bytes 3..0 of the last telegram (frame bytes 4..7)
    BYTE m_status = 0; // status byte (key)
    std::string m_typeName;
    double NumberOfOriginalTelegram = 0; // repeater count 0
    double NumberOfRepeatedTelegram = 0; // repeater count not 0
    SYSTEMTIME m_prevTime{};             // reception time of the last telegram
    SYSTEMTIME m_lastTime{};             // as m_prevTime, moved forward by every counted violation
    double m_timeDifference = 0;         // seconds between the last two telegrams
    int m_lastSub = 0;                   // subtelegram count of the last telegram
    int m_maxSub = 0;
    int m_minSub = 0x7FFFFFFF;
    double m_meanTimeDifference = 0; // seconds; -1 after an overflow
    double m_deviation = 0;          // seconds, sample deviation; -1 after an overflow
    BYTE m_bRepeated = 0;
    DWORD m_flags = 0;                 // StatOverflowFlag bits, accumulated over the entry's life
    double SumTimeDifference = 0;      // seconds
    double SumTimeDifferencePower = 0; // seconds squared
    double m_meanSub = 0;
    double m_sumSub = 0;
    BYTE m_bNew = 1;
    int m_timeLimit = 0;        // ms; 0 = no limit
    int m_violationCount = 0;   // limit violations counted
    int m_elapsedSinceLast = 0; // ms since the last telegram, summed over the violations
    // On a port that relays the telegrams of several receivers (a site): the receivers that
    // heard this entry's telegrams, in the order they were first heard. Empty on other ports.
    std::vector<ReceiverCount> m_heardBy;

    // m_prevTime and m_lastTime as local millisecond counts (CLocalTimeConverter), kept
    // alongside so that neither the update nor the violation scan converts calendar times
    // of stored entries.
    std::int64_t m_prevTimeMs = 0;
    std::int64_t m_lastTimeMs = 0;

    // Repeater count of a status byte (bits 3..0).
    static int RepeaterCount(BYTE status) { return status & 0x0F; }
};

} // namespace monitor
