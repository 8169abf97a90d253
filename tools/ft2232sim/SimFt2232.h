#pragma once

#include "ft2232sim/SimRadioModule.h"

#include "WaitClock.h"
#include "linkwell/D2xxTypes.h"
#include "linkwell/Types.h"

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// Channel A of a simulated FT2232 in its synchronous serial engine mode, with a radio
// module (CSimRadioModule) on its SPI lines. Bytes written while the engine mode is on are
// executed as engine commands:
//   0x80/0x82 value, direction  set the low (ADBUS) / high (ACBUS) lines
//   0x81/0x83                   answer the low / high line levels (one byte)
//   0x84/0x85                   loop-back on / off (the module is then cut off)
//   0x86 lo, hi                 clock divisor
//   0x87                        send immediate (nothing to do here)
//   0x88/0x89                   wait until ADBUS5 (the module's ready line) is high / low
//   0x11 lo, hi, data           clock (len + 1) bytes out to the module
//   0x24 lo, hi                 clock (len + 1) bytes in from the module
//   anything else               answered with 0xFA and the command byte
// ADBUS3 is the module's chip select; ADBUS5 reads the module's ready line and ACBUS1 its
// status line, whatever their direction bits say.
//
// A wait the module does not satisfy stalls the engine; later commands stay queued until
// the module is ready or the transmit side is purged. While stalled, at most the transmit
// capacity is queued; a write beyond it is short, as a real write would time out.
//
// Received bytes become readable after the read delay on the clock given at construction
// (at once without a clock). Read returns what is readable at once instead of waiting.
//
// Threads: every call is thread-safe; the module's calls are made under this chip's lock.
class CSimFt2232 {
public:
    // One execution of 0x80 or 0x82.
    struct LineEvent {
        DWORD time; // clock ticks, 0 without a clock
        bool highByte;
        BYTE value;
        BYTE direction;
    };

    explicit CSimFt2232(std::shared_ptr<CWaitClock> clock = nullptr);
    CSimFt2232(const CSimFt2232&) = delete;
    CSimFt2232& operator=(const CSimFt2232&) = delete;

    CSimRadioModule& Module() { return m_module; }

    // --- inspection and set-up
    std::vector<BYTE> WrittenBytes() const; // everything written since the last clear
    void ClearWrittenBytes();
    std::vector<LineEvent> LineEvents() const;
    BYTE LowValue() const;
    BYTE LowDirection() const;
    BYTE HighValue() const;
    BYTE HighDirection() const;
    WORD ClockDivisor() const;
    bool LoopbackEnabled() const;
    BYTE BitMode() const;
    BYTE LatencyTimer() const;
    DWORD ReadTimeout() const;
    DWORD WriteTimeout() const;
    std::size_t QueuedCommandBytes() const; // written but not executed (stalled)
    int CycleCount() const;
    void SetReadDelay(DWORD milliseconds);
    void SetTransmitCapacity(DWORD bytes);
    d2xx::ProgramData Eeprom() const;
    void SetEeprom(const d2xx::ProgramData& data);

    // --- driver side
    d2xx::Status SetBitMode(BYTE mask, BYTE mode);
    d2xx::Status SetLatencyTimer(BYTE milliseconds);
    d2xx::Status SetTimeouts(DWORD readMs, DWORD writeMs);
    DWORD QueueStatus();
    d2xx::Status Read(BYTE* buffer, DWORD count, DWORD* done);
    d2xx::Status Write(const BYTE* buffer, DWORD count, DWORD* done);
    void Purge(DWORD mask);
    d2xx::Status EeRead(d2xx::ProgramData* data);
    d2xx::Status EeProgram(const d2xx::ProgramData* data);
    void Cycle();

private:
    struct Received {
        BYTE value;
        DWORD readyAt;
    };

    DWORD NowLocked() const;
    void RunLocked();
    bool StepLocked(); // false when the next command cannot run yet
    CSimRadioModule::NextTransfer LookAheadLocked() const;
    void AnswerLocked(BYTE value);
    void LinesChangedLocked(bool highByte);
    DWORD ReadableLocked() const;

    mutable std::mutex m_lock;
    std::shared_ptr<CWaitClock> m_clock;
    CSimRadioModule m_module;
    std::deque<BYTE> m_queued; // written commands not yet executed
    DWORD m_clockOutLeft = 0;  // data bytes still expected by a running 0x11
    std::deque<Received> m_received;
    std::vector<BYTE> m_written;
    std::vector<LineEvent> m_events;
    BYTE m_lowValue = 0;
    BYTE m_lowDirection = 0;
    BYTE m_highValue = 0;
    BYTE m_highDirection = 0;
    WORD m_divisor = 0;
    bool m_loopback = true; // the engine starts with loop-back on
    BYTE m_bitMode = 0;
    BYTE m_latency = 16;
    DWORD m_readTimeout = 0;
    DWORD m_writeTimeout = 0;
    DWORD m_readDelay = 0;
    DWORD m_capacity = 4096;
    int m_cycles = 0;
    d2xx::ProgramData m_eeprom;
};
