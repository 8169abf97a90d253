/*
 * Simulates the command engine of one FT2232 channel. Write appends bytes to a transmit queue, and
 * RunLocked executes commands from its front through StepLocked until the queue is empty or a
 * command cannot run yet, because its header is incomplete or its wait is unmet. Answers from
 * reads and clock-ins go to a receive queue stamped with a ready time; Read and QueueStatus first
 * rerun the engine, then count only the bytes whose time has come. Changes to the low lines are
 * logged and passed to the radio module as chip select, and every *Locked helper expects m_lock
 * held.
 */
#include "ft2232sim/SimFt2232.h"

#include <algorithm>

namespace {

constexpr BYTE SET_LOW = 0x80;
constexpr BYTE GET_LOW = 0x81;
constexpr BYTE SET_HIGH = 0x82;
constexpr BYTE GET_HIGH = 0x83;
constexpr BYTE LOOPBACK_ON = 0x84;
constexpr BYTE LOOPBACK_OFF = 0x85;
constexpr BYTE DIVISOR = 0x86;
constexpr BYTE SEND_IMMEDIATE = 0x87;
constexpr BYTE WAIT_HIGH = 0x88;
constexpr BYTE WAIT_LOW = 0x89;
constexpr BYTE CLOCK_OUT = 0x11;
constexpr BYTE CLOCK_IN = 0x24;
constexpr BYTE BAD_COMMAND = 0xFA;

constexpr BYTE CHIP_SELECT = 0x08; // ADBUS3
constexpr BYTE DATA_IN = 0x04;     // ADBUS2, idles high
constexpr BYTE READY = 0x20;       // ADBUS5
constexpr BYTE STATUS = 0x02;      // ACBUS1

// Bytes a command occupies before any clocked data.
std::size_t HeaderLength(BYTE command) {
    // Commands taking a two-byte argument (value and direction, divisor low and high, length low
    // and high) occupy 3 bytes; every other byte, including an unknown one, occupies 1, so an
    // unknown byte is consumed alone and answered with 0xFA.
    switch (command) {
    case SET_LOW:
    case SET_HIGH:
    case DIVISOR:
    case CLOCK_OUT:
    case CLOCK_IN:
        return 3;
    default:
        return 1;
    }
}

} // namespace

CSimFt2232::CSimFt2232(std::shared_ptr<CWaitClock> clock) : m_clock(std::move(clock)) {
    // Only the vendor and product ids are set; every other EEPROM field keeps its default until
    // SetEeprom or EeProgram.
    m_eeprom.VendorId = 0x0403;
    m_eeprom.ProductId = 0x6010;
}

std::vector<BYTE> CSimFt2232::WrittenBytes() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_written;
}

void CSimFt2232::ClearWrittenBytes() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_written.clear();
    // The line events are cleared together with the written bytes, so both logs restart from the
    // same point.
    m_events.clear();
}

std::vector<CSimFt2232::LineEvent> CSimFt2232::LineEvents() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_events;
}

BYTE CSimFt2232::LowValue() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lowValue;
}

BYTE CSimFt2232::LowDirection() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lowDirection;
}

BYTE CSimFt2232::HighValue() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_highValue;
}

BYTE CSimFt2232::HighDirection() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_highDirection;
}

WORD CSimFt2232::ClockDivisor() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_divisor;
}

bool CSimFt2232::LoopbackEnabled() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_loopback;
}

BYTE CSimFt2232::BitMode() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_bitMode;
}

BYTE CSimFt2232::LatencyTimer() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_latency;
}

DWORD CSimFt2232::ReadTimeout() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_readTimeout;
}

DWORD CSimFt2232::WriteTimeout() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_writeTimeout;
}

std::size_t CSimFt2232::QueuedCommandBytes() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_queued.size();
}

int CSimFt2232::CycleCount() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_cycles;
}

void CSimFt2232::SetReadDelay(DWORD milliseconds) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_readDelay = milliseconds;
}

void CSimFt2232::SetTransmitCapacity(DWORD bytes) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Zero is raised to one: with a capacity of 0 the full check in Write would always be true,
    // and no byte could ever be queued.
    m_capacity = std::max<DWORD>(bytes, 1);
}

d2xx::ProgramData CSimFt2232::Eeprom() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_eeprom;
}

void CSimFt2232::SetEeprom(const d2xx::ProgramData& data) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_eeprom = data;
}

d2xx::Status CSimFt2232::SetBitMode(BYTE /*mask*/, BYTE mode) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bitMode = mode;
    // Only leaving the engine mode clears the queue; setting the engine mode again keeps whatever
    // is queued, and the mask is ignored.
    if (mode != d2xx::BITMODE_MPSSE) {
        m_queued.clear(); // leaving the engine mode drops what it had not done
        m_clockOutLeft = 0;
    }
    return d2xx::STATUS_OK;
}

d2xx::Status CSimFt2232::SetLatencyTimer(BYTE milliseconds) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Zero is refused and the old latency stays in place.
    if (milliseconds == 0) {
        return d2xx::STATUS_INVALID_PARAMETER;
    }
    m_latency = milliseconds;
    return d2xx::STATUS_OK;
}

d2xx::Status CSimFt2232::SetTimeouts(DWORD readMs, DWORD writeMs) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_readTimeout = readMs;
    m_writeTimeout = writeMs;
    return d2xx::STATUS_OK;
}

DWORD CSimFt2232::QueueStatus() {
    std::lock_guard<std::mutex> guard(m_lock);
    RunLocked(); // the module may have become ready since the last call
    return ReadableLocked();
}

d2xx::Status CSimFt2232::Read(BYTE* buffer, DWORD count, DWORD* done) {
    std::lock_guard<std::mutex> guard(m_lock);
    RunLocked();
    // ReadableLocked counts from the front and stops at the first byte not yet ready, so bytes
    // always come out in the order they were answered, even if a later one would be ready sooner.
    const DWORD take = std::min(count, ReadableLocked());
    for (DWORD i = 0; i < take; ++i) {
        buffer[i] = m_received.front().value;
        m_received.pop_front();
    }
    *done = take;
    return d2xx::STATUS_OK;
}

d2xx::Status CSimFt2232::Write(const BYTE* buffer, DWORD count, DWORD* done) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Every byte is logged before the mode check, including bytes the loop below then refuses.
    m_written.insert(m_written.end(), buffer, buffer + count);
    if (m_bitMode != d2xx::BITMODE_MPSSE) {
        *done = count; // serial mode: the bytes leave on the UART, nothing to simulate
        return d2xx::STATUS_OK;
    }
    DWORD accepted = 0;
    // When the queue is full, the engine runs once to make room; if it is still full, it is
    // stalled at a wait and the write is cut short. For example, with capacity 4 and a 10-byte
    // write that begins with an unmet 0x88, four bytes are queued, the run at the fifth stalls,
    // and done is 4.
    for (; accepted < count; ++accepted) {
        if (m_queued.size() >= m_capacity) {
            RunLocked();
            if (m_queued.size() >= m_capacity) {
                break;
            }
        }
        m_queued.push_back(buffer[accepted]);
    }
    // Runs whatever was accepted, so a complete command sequence has taken effect before Write
    // returns.
    RunLocked();
    *done = accepted;
    return d2xx::STATUS_OK;
}

void CSimFt2232::Purge(DWORD mask) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Purging the receive side drops answers that are not yet ready as well.
    if ((mask & d2xx::PURGE_RX) != 0) {
        m_received.clear();
    }
    if ((mask & d2xx::PURGE_TX) != 0) {
        // Purging the transmit side drops stalled commands and ends a running clock-out, so the
        // next byte written is read as a command.
        m_queued.clear();
        m_clockOutLeft = 0;
    }
}

d2xx::Status CSimFt2232::EeRead(d2xx::ProgramData* data) {
    // The data is checked before the lock is taken; an invalid block leaves the EEPROM image
    // untouched.
    if (!d2xx::IsProgramDataValid(data)) {
        return d2xx::STATUS_INVALID_PARAMETER;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    *data = m_eeprom;
    return d2xx::STATUS_OK;
}

d2xx::Status CSimFt2232::EeProgram(const d2xx::ProgramData* data) {
    if (!d2xx::IsProgramDataValid(data)) {
        return d2xx::STATUS_INVALID_PARAMETER;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_eeprom = *data;
    return d2xx::STATUS_OK;
}

void CSimFt2232::Cycle() {
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_cycles;
}

DWORD CSimFt2232::NowLocked() const {
    // Without a clock the time is always 0, so every answer is stamped 0 and is readable at once.
    return m_clock ? m_clock->GetTickCount() : 0;
}

DWORD CSimFt2232::ReadableLocked() const {
    const DWORD now = NowLocked();
    DWORD readable = 0;
    for (const Received& byte : m_received) {
        // Wrap-safe "readyAt <= now".
        if (static_cast<std::int32_t>(now - byte.readyAt) < 0) {
            break;
        }
        ++readable;
    }
    return readable;
}

void CSimFt2232::AnswerLocked(BYTE value) {
    // The read delay only applies with a clock; without one it is ignored and the byte is due at
    // 0.
    m_received.push_back({value, NowLocked() + (m_clock ? m_readDelay : 0)});
}

void CSimFt2232::LinesChangedLocked(bool highByte) {
    m_events.push_back({NowLocked(), highByte, highByte ? m_highValue : m_lowValue,
                        highByte ? m_highDirection : m_lowDirection});
    // Only low-byte changes reach the module: ADBUS3 is passed as whether it is driven and at
    // which level.
    if (!highByte) {
        m_module.OnChipSelectLine((m_lowDirection & CHIP_SELECT) != 0,
                                  (m_lowValue & CHIP_SELECT) != 0);
    }
}

void CSimFt2232::RunLocked() {
    if (m_bitMode != d2xx::BITMODE_MPSSE) {
        return;
    }
    // The loop has an empty body; StepLocked does the work and ends the loop when it cannot go on.
    while (!m_queued.empty() && StepLocked()) {
    }
}

CSimRadioModule::NextTransfer CSimFt2232::LookAheadLocked() const {
    // m_queued[0] is the wait itself.
    std::size_t at = 1;
    // The data bytes of a clock-out are never scanned, because the first clock command found ends
    // the search; other commands are skipped by their header length. A queue that ends before any
    // transfer gives None.
    while (at < m_queued.size()) {
        const BYTE command = m_queued[at];
        if (command == CLOCK_OUT) {
            return CSimRadioModule::NextTransfer::Write;
        }
        if (command == CLOCK_IN) {
            return CSimRadioModule::NextTransfer::Read;
        }
        at += HeaderLength(command);
    }
    return CSimRadioModule::NextTransfer::None;
}

bool CSimFt2232::StepLocked() {
    // While a 0x11 is running, each step takes one data byte; it reaches the module only with
    // loop-back off and the module selected, and is otherwise dropped.
    if (m_clockOutLeft > 0) {
        const BYTE value = m_queued.front();
        m_queued.pop_front();
        --m_clockOutLeft;
        if (!m_loopback && m_module.IsSelected()) {
            m_module.ShiftIn(value);
        }
        return true;
    }
    const BYTE command = m_queued.front();
    const std::size_t header = HeaderLength(command);
    // A partial header stalls the engine, and the bytes stay queued until a later Write completes
    // the command.
    if (m_queued.size() < header) {
        return false; // the rest of the command has not been written yet
    }
    const BYTE arg1 = header > 1 ? m_queued[1] : 0;
    const BYTE arg2 = header > 2 ? m_queued[2] : 0;
    // Waits are checked before the header is removed, so an unmet wait stays at the front and is
    // tried again on the next run.
    switch (command) {
    case WAIT_HIGH:
        if (!m_module.CanPassWaitForHigh(LookAheadLocked())) {
            return false;
        }
        break;
    case WAIT_LOW:
        if (!m_module.CanPassWaitForLow()) {
            return false;
        }
        break;
    default:
        break;
    }
    m_queued.erase(m_queued.begin(), m_queued.begin() + static_cast<std::ptrdiff_t>(header));

    // The length is little-endian plus one: 0x11 0x01 0x00 clocks 2 bytes, and the largest length,
    // 65536, still fits in a DWORD.
    const DWORD length = (static_cast<DWORD>(arg1) | (static_cast<DWORD>(arg2) << 8)) + 1;
    switch (command) {
    case SET_LOW:
        m_lowValue = arg1;
        m_lowDirection = arg2;
        LinesChangedLocked(false);
        break;
    case SET_HIGH:
        m_highValue = arg1;
        m_highDirection = arg2;
        LinesChangedLocked(true);
        break;
    case GET_LOW: {
        // Output bits read back as driven, and input bits read low except DATA_IN, which reads
        // high; the ready bit then comes from the module whatever its direction. For example,
        // value 0x08 and direction 0x0B give 0x08 | 0x04 = 0x0C, and 0x2C when the module is
        // ready.
        BYTE pins = static_cast<BYTE>((m_lowValue & m_lowDirection) | (DATA_IN & ~m_lowDirection));
        pins = static_cast<BYTE>(m_module.ReadyLine() ? (pins | READY) : (pins & ~READY));
        AnswerLocked(pins);
        break;
    }
    case GET_HIGH: {
        BYTE pins = static_cast<BYTE>(m_highValue & m_highDirection);
        // An ACBUS1 set as an output answers its driven level; as an input it reads high only when
        // the module's status line is high.
        if ((m_highDirection & STATUS) == 0 && m_module.StatusLine()) {
            pins = static_cast<BYTE>(pins | STATUS);
        }
        AnswerLocked(pins);
        break;
    }
    case LOOPBACK_ON:
        m_loopback = true;
        break;
    case LOOPBACK_OFF:
        m_loopback = false;
        break;
    case DIVISOR:
        m_divisor = static_cast<WORD>(arg1 | (arg2 << 8));
        break;
    case SEND_IMMEDIATE:
    case WAIT_HIGH:
    case WAIT_LOW:
        break;
    case CLOCK_OUT:
        // The data bytes that follow are consumed one per step by the branch at the top.
        m_clockOutLeft = length;
        break;
    case CLOCK_IN:
        for (DWORD i = 0; i < length; ++i) {
            if (m_loopback) {
                AnswerLocked(0x00); // data out idles low and is looped back
            } else {
                // An unselected module shifts nothing out, so those bytes read as 0xFF.
                AnswerLocked(m_module.IsSelected() ? m_module.ShiftOut() : 0xFF);
            }
        }
        break;
    default:
        // An unknown command is answered with two bytes, 0xFA and then the command itself.
        AnswerLocked(BAD_COMMAND);
        AnswerLocked(command);
        break;
    }
    return true;
}
