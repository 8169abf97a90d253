/*
 * Drives an FT2232 channel in MPSSE mode as the SPI link to a module. OpenLocked configures the
 * chip. Send, Receive and CallFunction then queue command bytes in m_commands, and Execute writes
 * them in one piece; the line helpers only queue, so no pin changes until Execute runs. Each
 * public entry takes m_lock and clears leftover commands, while the *Locked and private helpers
 * expect the lock held and m_handle open. m_settings chooses between two transfer modes: grouped
 * transfers send four bytes per chip-select pulse, paced by the module's ready line; continuous
 * transfers keep one chip-select active throughout.
 */
#include "DLP2232Device.h"

#include "MpsseCommandBuffer.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// Line masks in the low byte (ADBUS) and high byte (ACBUS).
constexpr BYTE LINE_CHIP_SELECT = 0x08; // ADBUS3
constexpr BYTE LINE_RESET = 0x10;       // ADBUS4
constexpr BYTE LINE_STATUS = 0x02;      // ACBUS1
constexpr BYTE LINE_AUX = 0x04;         // ACBUS2

// Line set-up after Open, and the safe state left behind by Close.
constexpr BYTE OPEN_LOW_VALUE = 0x20;
// In the set-bits commands a set direction bit makes the line an output. The open state drives
// chip select and reset (both inside 0x7B) and the aux line (0x04), and reads the status line as
// an input.
constexpr BYTE OPEN_LOW_DIRECTION = 0x7B;
constexpr BYTE OPEN_HIGH_VALUE = 0x00;
constexpr BYTE OPEN_HIGH_DIRECTION = 0x04;
constexpr BYTE CLOSE_LOW_VALUE = 0x40;
// 0x60 leaves out the chip select and reset bits, so Close turns those lines into inputs.
constexpr BYTE CLOSE_LOW_DIRECTION = 0x60;

// Bytes clocked per chip-select pulse in grouped mode; a shorter tail is padded with zeros.
constexpr DWORD GROUP_SIZE = 4;
// The command buffer is written out whenever it holds more than this many bytes.
constexpr DWORD EXECUTE_THRESHOLD = 8000;
constexpr DWORD SYNC_TIMEOUT_MS = 1000;
// SpiClockHz divides this by (divisor + 1) * 2.
constexpr DWORD ENGINE_BASE_CLOCK_HZ = 12000000;

// Function-local statics are built on first use. The provider is only read or replaced while
// holding this lock, so a test may swap it while other threads construct devices.
std::mutex& ProviderLock() {
    static std::mutex lock;
    return lock;
}

CDLP2232Device::D2xxProvider& Provider() {
    static CDLP2232Device::D2xxProvider provider;
    return provider;
}

// Calls the provider under the lock. Outside the lock it falls back to the system API when no
// provider is set or the provider returns null.
std::unique_ptr<CD2xxApi> MakeDefaultApi() {
    std::unique_ptr<CD2xxApi> api;
    {
        std::lock_guard<std::mutex> guard(ProviderLock());
        if (Provider()) {
            api = Provider()();
        }
    }
    return api ? std::move(api) : CD2xxApi::CreateSystemApi();
}

} // namespace

CDLP2232Device::CDLP2232Device() : CDLP2232Device(MakeDefaultApi(), nullptr) {}

// A null api or clock is replaced by the system one, so m_api and m_clock are set from here on.
// m_scratch holds MAX_TRANSFER bytes, the largest count Send and Receive accept.
CDLP2232Device::CDLP2232Device(std::unique_ptr<CD2xxApi> api, std::shared_ptr<CWaitClock> clock)
    : m_api(api ? std::move(api) : CD2xxApi::CreateSystemApi()),
      m_clock(clock ? std::move(clock) : CWaitClock::System()),
      m_commands(std::make_unique<CMpsseCommandBuffer>()), m_scratch(MAX_TRANSFER) {}

// Close drives the lines into their closed state and releases the channel; it returns at once when
// no handle is held.
CDLP2232Device::~CDLP2232Device() {
    Close();
}

void CDLP2232Device::SetD2xxProviderForTesting(D2xxProvider provider) {
    std::lock_guard<std::mutex> guard(ProviderLock());
    Provider() = std::move(provider);
}

// Always reports success, whether or not the code is known.
BOOL CDLP2232Device::FormatErrorMsg(UINT code, std::string& text) {
    // Another code leaves the text as it was.
    if (const char* known = linkwell::ErrorText(linkwell::EErrorSource::Usb, code))
        text = known;
    return TRUE;
}

// Defaults: divisor 5 gives a 1 MHz SPI clock, chip select is negative, and transfers are grouped
// because "CS 4 bytes" is 1. Only a null list returns FALSE.
BOOL CDLP2232Device::EnumParam(CParamList* params) {
    if (params == nullptr) {
        return FALSE;
    }
    params->AddParam("Clock Divisor", WORD{5});
    params->AddParam("Latency", BYTE{1});
    CParam* chipSelect = params->AddParam("Chipselect", 0);
    chipSelect->AddValue(DWORD{0}, "Negative");
    chipSelect->AddValue(DWORD{1}, "Positive");
    params->AddParam("CS 4 bytes", 1)->SetDescription("Set CS after each 4 bytes");
    params->AddParam("Safety Timeout", DWORD{300});
    params->AddParam("Queue Timeout", DWORD{100});
    params->AddParam("FTDI Timeout", DWORD{5000});
    params->AddParam("Reset Duration", DWORD{5});
    return TRUE;
}

BOOL CDLP2232Device::EnumPorts(CStringArray& ports) {
    std::lock_guard<CTurnLock> guard(m_lock);
    ports.clear();
    DWORD count = 0;
    if (m_api->ListDevices(&count) != d2xx::STATUS_OK) {
        SetError(ERR_LIST_DEVICES);
        return FALSE;
    }
    DWORD listed = 0;
    if (m_api->CreateDeviceInfoList(&listed) != d2xx::STATUS_OK) {
        SetError(ERR_INFO_LIST);
        return FALSE;
    }
    // A working driver that lists no channel still counts as a failure, with ERR_NO_DEVICE.
    if (listed == 0) {
        SetError(ERR_NO_DEVICE);
        return FALSE;
    }
    std::vector<d2xx::DeviceInfoNode> nodes(listed);
    DWORD got = listed;
    if (m_api->GetDeviceInfoList(nodes.data(), &got) != d2xx::STATUS_OK) {
        SetError(ERR_GET_DEVICE_INFO);
        return FALSE;
    }
    // The driver may report a count different from the snapshot size, so the list is cut to the
    // smaller of the two and no unfilled record is read.
    nodes.resize(std::min(got, listed));
    for (const d2xx::DeviceInfoNode& node : nodes) {
        // strnlen keeps the copy inside the field even when the serial number has no terminator.
        const std::string serial(node.SerialNumber,
                                 strnlen(node.SerialNumber, sizeof(node.SerialNumber)));
        // Keeps only FT2232 entries of type 2232C whose serial number ends in 'A'.
        if (node.ID == d2xx::USB_ID_FT2232 && node.Type == d2xx::DEVICE_2232C && !serial.empty() &&
            serial.back() == 'A') {
            ports.push_back(serial);
        }
    }
    return TRUE;
}

// Reads the atomic flag without m_lock, so it answers even while another thread holds the lock
// during a transfer.
BOOL CDLP2232Device::IsDeviceOpen() {
    return m_open.load() ? TRUE : FALSE;
}

BOOL CDLP2232Device::Open(const std::string& port, CParamList* params) {
    std::lock_guard<CTurnLock> guard(m_lock);
    return OpenLocked(port, params);
}

BOOL CDLP2232Device::OpenLocked(const std::string& port, CParamList* params) {
    CParamList defaults;
    if (params == nullptr) {
        EnumParam(&defaults);
        params = &defaults;
    }
    Settings settings;
    settings.clockDivisor = params->GetWORD("Clock Divisor");
    settings.chipSelectPositive = params->GetBOOL("Chipselect");
    settings.groupedTransfers = params->GetBOOL("CS 4 bytes");
    settings.safetyTimeout = params->GetDWORD("Safety Timeout");
    settings.queueTimeout = params->GetDWORD("Queue Timeout");
    settings.ftdiTimeout = params->GetDWORD("FTDI Timeout");
    settings.resetDuration = params->GetDWORD("Reset Duration");
    const BYTE latency = params->GetBYTE("Latency");
    // m_settings is stored before the channel opens, so it changes even when Open then fails.
    m_settings = settings;

    m_portName = port;
    d2xx::Handle handle = nullptr;
    // A null handle returned with a success status also counts as failure.
    if (m_api->OpenEx(port.c_str(), &handle) != d2xx::STATUS_OK || handle == nullptr) {
        SetError(ERR_OPEN_DEVICE);
        return FALSE;
    }
    m_handle = handle;

    // Any failure from here on closes the channel again, so that a later Open can claim it.
    auto fail = [this]() {
        m_api->Close(m_handle);
        m_handle = nullptr;
        m_open = false;
        return FALSE;
    };
    DWORD waiting = 0;
    // The queue size is not used; this call only checks that the new handle answers.
    if (m_api->GetQueueStatus(m_handle, &waiting) != d2xx::STATUS_OK) {
        return fail();
    }
    if (m_api->SetLatencyTimer(m_handle, latency) != d2xx::STATUS_OK) {
        SetError(ERR_SET_LATENCY);
        return fail();
    }
    if (m_api->SetTimeouts(m_handle, settings.ftdiTimeout, settings.ftdiTimeout) !=
        d2xx::STATUS_OK) {
        return fail();
    }
    // Puts the engine into MPSSE mode; the line, clock and chip-select commands below only work
    // after that.
    if (!Synchronise()) {
        return fail();
    }

    // Pin states, clock divisor, inactive chip select and loopback off all reach the chip in one
    // Execute, and m_open turns true only after it succeeds.
    m_commands->Clear();
    m_lowValue = OPEN_LOW_VALUE;
    m_lowDirection = OPEN_LOW_DIRECTION;
    m_highValue = OPEN_HIGH_VALUE;
    m_highDirection = OPEN_HIGH_DIRECTION;
    AppendLowByte();
    AppendHighByte();
    m_commands->Append(mpsse::SET_CLOCK_DIVISOR);
    m_commands->Append(static_cast<BYTE>(settings.clockDivisor & 0xFF));
    m_commands->Append(static_cast<BYTE>(settings.clockDivisor >> 8));
    SetChipSelect(false);
    m_commands->Append(mpsse::LOOPBACK_OFF);
    if (!Execute()) {
        return fail();
    }
    m_open = true;
    return TRUE;
}

// Resets the bit mode and enters MPSSE, then drops stale input. It then sends two invalid commands
// and reads whatever answer arrives within SYNC_TIMEOUT_MS, so those answer bytes do not stay
// queued for the first real read.
BOOL CDLP2232Device::Synchronise() {
    if (m_api->SetBitMode(m_handle, 0, d2xx::BITMODE_RESET) != d2xx::STATUS_OK ||
        m_api->SetBitMode(m_handle, 0, d2xx::BITMODE_MPSSE) != d2xx::STATUS_OK) {
        SetError(ERR_SET_BIT_MODE);
        return FALSE;
    }
    DWORD waiting = 0;
    DWORD done = 0;
    if (m_api->GetQueueStatus(m_handle, &waiting) == d2xx::STATUS_OK && waiting > 0) {
        // At most the scratch size is discarded here.
        const DWORD discard = std::min<DWORD>(waiting, static_cast<DWORD>(m_scratch.size()));
        m_api->Read(m_handle, m_scratch.data(), discard, &done);
    }

    m_commands->Clear();
    m_commands->Append(mpsse::BAD_COMMAND_1);
    m_commands->Append(mpsse::BAD_COMMAND_2);
    if (!Execute()) {
        return FALSE;
    }
    // The engine answers each invalid command with 0xFA and the command byte.
    const DWORD start = m_clock->GetTickCount();
    waiting = 0;
    // Unsigned tick subtraction gives the right elapsed time across a counter wrap. The loop also
    // ends early if the status call fails.
    while (m_api->GetQueueStatus(m_handle, &waiting) == d2xx::STATUS_OK && waiting == 0 &&
           m_clock->GetTickCount() - start < SYNC_TIMEOUT_MS) {
        m_clock->Sleep(1);
    }
    const DWORD answer = std::min<DWORD>(waiting, static_cast<DWORD>(m_scratch.size()));
    // Success rests only on the read call. If the queue is still empty at the timeout, answer is 0
    // and Read is asked for zero bytes.
    return m_api->Read(m_handle, m_scratch.data(), answer, &done) == d2xx::STATUS_OK ? TRUE : FALSE;
}

BOOL CDLP2232Device::Close() {
    std::lock_guard<CTurnLock> guard(m_lock);
    return CloseLocked();
}

BOOL CDLP2232Device::CloseLocked() {
    // Without a handle there is nothing to do, so a second Close and the destructor after Close
    // both succeed.
    if (m_handle == nullptr) {
        return TRUE;
    }
    m_commands->Clear();
    m_lowValue = CLOSE_LOW_VALUE;
    m_lowDirection = CLOSE_LOW_DIRECTION;
    m_highValue = 0;
    m_highDirection = 0;
    AppendLowByte();
    AppendHighByte();
    // If the closed line state cannot be written, the port is cycled instead, and the close still
    // goes ahead.
    if (!Execute()) {
        if (m_api->CyclePort(m_handle) != d2xx::STATUS_OK) {
            SetError(ERR_CYCLE_PORT);
        }
    }
    // On a failed close the handle and m_open stay set, so a later Close tries again.
    if (m_api->Close(m_handle) != d2xx::STATUS_OK) {
        return FALSE;
    }
    m_handle = nullptr;
    m_open = false;
    return TRUE;
}

BOOL CDLP2232Device::Send(const BYTE* data, DWORD count) {
    std::lock_guard<CTurnLock> guard(m_lock);
    if (count > MAX_TRANSFER) {
        SetError(ERR_BUFFER_OVERFLOW);
        return FALSE;
    }
    // A count of 0 with null data passes both checks.
    if (data == nullptr && count > 0) {
        SetError(ERR_EXECUTE);
        return FALSE;
    }
    // Commands left over from a failed operation are dropped, never sent late.
    m_commands->Clear();
    return m_settings.groupedTransfers != 0 ? SendGrouped(data, count)
                                            : SendContinuous(data, count);
}

BOOL CDLP2232Device::SendGrouped(const BYTE* data, DWORD count) {
    // The wait is queued before the purge because purging clears the chip's buffers, not
    // m_commands.
    m_commands->Append(mpsse::WAIT_WHILE_LOW);
    if (!PurgeBuffers()) {
        return FALSE;
    }
    // Example: count 6 sends a full group at offset 0, then 2 data bytes plus 2 zeros at offset 4.
    // Count 0 sends only the initial wait.
    for (DWORD offset = 0; offset < count; offset += GROUP_SIZE) {
        BYTE group[GROUP_SIZE] = {};
        std::memcpy(group, data + offset, std::min(GROUP_SIZE, count - offset));
        SetChipSelect(true);
        m_commands->AppendClockCommand(mpsse::CLOCK_BYTES_OUT_FALLING_MSB, GROUP_SIZE);
        m_commands->Append(group, GROUP_SIZE);
        SetChipSelect(false);
        // After each group the engine stalls until the ready line goes low, then until it is high
        // again, so the module paces every group.
        m_commands->Append(mpsse::WAIT_WHILE_HIGH);
        m_commands->Append(mpsse::WAIT_WHILE_LOW);
        // Long transfers are written out in batches once the buffer passes EXECUTE_THRESHOLD.
        if (m_commands->Size() > EXECUTE_THRESHOLD && !Execute()) {
            return FALSE;
        }
    }
    return Execute();
}

BOOL CDLP2232Device::SendContinuous(const BYTE* data, DWORD count) {
    if (count == 0) {
        return TRUE; // a zero-length clocking command would clock 65536 bytes
    }
    m_commands->Append(mpsse::WAIT_WHILE_LOW);
    if (!PurgeBuffers()) {
        return FALSE;
    }
    SetChipSelect(true);
    // One clocking command moves at most 64 KiB; chip select stays active across pieces.
    for (DWORD offset = 0; offset < count; offset += mpsse::MAX_CLOCK_BYTES) {
        const DWORD piece = std::min(mpsse::MAX_CLOCK_BYTES, count - offset);
        // The batch check runs before a piece is appended, so the buffer can pass the threshold by
        // up to one piece before it is written.
        if (m_commands->Size() > EXECUTE_THRESHOLD && !Execute()) {
            return FALSE;
        }
        m_commands->AppendClockCommand(mpsse::CLOCK_BYTES_OUT_FALLING_MSB, piece);
        m_commands->Append(data + offset, piece);
    }
    SetChipSelect(false);
    return Execute();
}

BOOL CDLP2232Device::Receive(BYTE* data, DWORD count, DWORD* received) {
    std::lock_guard<CTurnLock> guard(m_lock);
    DWORD ignored = 0;
    // A null received pointer is replaced by a local so the helpers can always write through it;
    // the count starts at zero for every early return.
    if (received == nullptr) {
        received = &ignored;
    }
    *received = 0;
    if (count > MAX_TRANSFER) {
        SetError(ERR_BUFFER_OVERFLOW);
        return FALSE;
    }
    if (data == nullptr && count > 0) {
        SetError(ERR_READ_FAILED);
        return FALSE;
    }
    m_commands->Clear();
    return m_settings.groupedTransfers != 0 ? ReceiveGrouped(data, count, received)
                                            : ReceiveContinuous(data, count, received);
}

BOOL CDLP2232Device::ReceiveGrouped(BYTE* data, DWORD count, DWORD* received) {
    m_commands->Append(mpsse::WAIT_WHILE_LOW);
    // Rounds up to whole groups: count 10 clocks 3 groups, 12 bytes.
    const DWORD groups = (count + GROUP_SIZE - 1) / GROUP_SIZE;
    for (DWORD group = 0; group < groups; ++group) {
        SetChipSelect(true);
        m_commands->AppendClockCommand(mpsse::CLOCK_BYTES_IN_RISING_MSB, GROUP_SIZE);
        SetChipSelect(false);
        m_commands->Append(mpsse::WAIT_WHILE_HIGH);
        m_commands->Append(mpsse::WAIT_WHILE_LOW);
        if (m_commands->Size() > EXECUTE_THRESHOLD && !Execute()) {
            return FALSE;
        }
    }
    if (!Execute()) {
        return FALSE;
    }
    // The last group may clock in up to 3 bytes more than asked: the module's padding of
    // its frame to whole groups. They are read and dropped so the next read starts clean.
    const DWORD clocked = groups * GROUP_SIZE;
    // queueTimeout is used as a poll count, about one millisecond per poll.
    if (!WaitForBytes(clocked, m_settings.queueTimeout)) {
        return FinishTimedOutRead(data, count, clocked, received);
    }
    DWORD done = 0;
    // Reads into m_scratch because clocked may exceed the caller's count; only up to count bytes
    // are copied out.
    const d2xx::Status status = m_api->Read(m_handle, m_scratch.data(), clocked, &done);
    const DWORD stored = std::min(std::min(done, clocked), count);
    std::memcpy(data, m_scratch.data(), stored);
    *received = stored;
    // Bytes that did arrive are already copied and counted before the failure is reported.
    if (status != d2xx::STATUS_OK || done < clocked) {
        SetError(ERR_READ_FAILED);
        return FALSE;
    }
    return TRUE;
}

BOOL CDLP2232Device::ReceiveContinuous(BYTE* data, DWORD count, DWORD* received) {
    if (count == 0) {
        return TRUE; // a zero-length clocking command would clock 65536 bytes
    }
    m_commands->Append(mpsse::WAIT_WHILE_LOW);
    if (!PurgeBuffers()) {
        return FALSE;
    }
    // Bytes that never arrive stay zero in the caller's buffer.
    std::memset(data, 0, count);
    SetChipSelect(true);
    // Only clock-in commands are queued here; the bytes themselves come back through Read after
    // Execute.
    for (DWORD offset = 0; offset < count; offset += mpsse::MAX_CLOCK_BYTES) {
        m_commands->AppendClockCommand(mpsse::CLOCK_BYTES_IN_RISING_MSB,
                                       std::min(mpsse::MAX_CLOCK_BYTES, count - offset));
    }
    SetChipSelect(false);
    if (!Execute()) {
        return FALSE;
    }
    // Transfer time of the bytes plus one, at the SPI clock, plus the safety margin.
    const std::uint64_t transferMs =
        (static_cast<std::uint64_t>(count) + 1) * 8 * 1000 / SpiClockHz();
    const std::uint64_t waitMs = transferMs + m_settings.safetyTimeout;
    // Clamped so the poll count fits a DWORD.
    if (!WaitForBytes(count, static_cast<DWORD>(std::min<std::uint64_t>(waitMs, 0xFFFFFFFF)))) {
        // The next read clears the buffers anyway; a device function must not queue its
        // commands behind this read's stalled ones until then.
        DropQueuedCommands();
        return FALSE;
    }
    DWORD done = 0;
    const d2xx::Status status = m_api->Read(m_handle, data, count, &done);
    *received = std::min(done, count);
    if (status != d2xx::STATUS_OK || done < count) {
        SetError(ERR_READ_FAILED);
        return FALSE;
    }
    return TRUE;
}

BOOL CDLP2232Device::FinishTimedOutRead(BYTE* data, DWORD count, DWORD clocked, DWORD* received) {
    // While the module keeps its ready line low the engine stalls at the read's first wait
    // with the rest of the read queued behind it. Left there, every timed-out read would add
    // its commands until the chip's queue is full, and once the module has data the stale
    // reads would clock bytes in that nobody asked for. So the queue is dropped; only the
    // waits stall, and the chip select is inactive at every wait.
    if (!DropQueuedCommands()) {
        return FALSE;
    }
    // The module may have become ready just before the commands were dropped: what it clocked
    // in by then belongs to this read (a whole read counts as done), never to the next one.
    DWORD waiting = 0;
    if (m_api->GetQueueStatus(m_handle, &waiting) != d2xx::STATUS_OK) {
        SetError(ERR_READ_FAILED);
        return FALSE;
    }
    DWORD done = 0;
    // Takes at most the bytes this read clocked.
    const DWORD take = std::min(waiting, clocked);
    if (take > 0 && m_api->Read(m_handle, m_scratch.data(), take, &done) != d2xx::STATUS_OK) {
        SetError(ERR_READ_FAILED);
        return FALSE;
    }
    const DWORD stored = std::min(std::min(done, take), count);
    std::memcpy(data, m_scratch.data(), stored);
    *received = stored;
    // Success needs every clocked byte; a partial arrival still reports its bytes in *received.
    if (done >= clocked) {
        SetError(NO_ERROR_CODE); // the wait's timeout code no longer applies
        return TRUE;
    }
    SetError(ERR_TIMEOUT);
    return FALSE;
}

// Accepts every id in the closed range between the two constants.
BOOL CDLP2232Device::IsFuncSupported(DWORD id) {
    return id >= FN_DLP_WAIT_LINE && id <= FN_DLP_READ_EEPROM ? TRUE : FALSE;
}

BOOL CDLP2232Device::CallFunction(DWORD id, void* args) {
    std::lock_guard<CTurnLock> guard(m_lock);
    // A missing argument block reads as zeros, like the facade's block without values.
    static const BYTE zeros[32] = {};
    const BYTE* bytes = args != nullptr ? static_cast<const BYTE*>(args) : zeros;
    m_commands->Clear();
    switch (id) {
    case FN_DLP_WAIT_LINE:
        // Argument layout: byte 0 is the wanted level, and bytes 1 and 2 hold a little-endian
        // timeout in milliseconds.
        return WaitForStatusLine(bytes);
    case FN_DLP_RESET:
        return ResetPulse();
    case FN_DLP_RESET_CLOCK: {
        // Bytes 0 and 1 hold the divisor, low byte first. The chip-select command queued next goes
        // out with the reset pulse's first Execute.
        const WORD divisor = static_cast<WORD>(bytes[0] | (bytes[1] << 8));
        SetChipSelect(false);
        if (!ResetPulse()) {
            return FALSE;
        }
        m_commands->Append(mpsse::SET_CLOCK_DIVISOR);
        m_commands->Append(bytes[0]);
        m_commands->Append(bytes[1]);
        if (!Execute()) {
            return FALSE;
        }
        // Stored only after the chip accepted it, so SpiClockHz matches the hardware.
        m_settings.clockDivisor = divisor;
        return TRUE;
    }
    case FN_DLP_SET_LINE:
        // Only a value of exactly 1 drives the aux line high; any other value drives it low.
        SetHighBit(LINE_AUX, bytes[0] == 1);
        return Execute();
    case FN_DLP_WRITE_EEPROM:
        // The EEPROM calls receive the caller's pointer itself, not the zero block, so a null args
        // is passed on to the driver.
        return ProgramEeprom(args);
    case FN_DLP_READ_EEPROM:
        return ReadEeprom(args);
    default:
        return FALSE;
    }
}

BOOL CDLP2232Device::WaitForStatusLine(const BYTE* args) {
    const bool wanted = args[0] != 0;
    const DWORD timeout = static_cast<DWORD>(args[1] | (args[2] << 8));
    const DWORD start = m_clock->GetTickCount();
    for (;;) {
        bool level = false;
        if (!ReadLine(true, LINE_STATUS, &level)) {
            return FALSE;
        }
        if (level == wanted) {
            return TRUE;
        }
        // With timeout 0 the line is still read once before the call fails.
        if (m_clock->GetTickCount() - start >= timeout) {
            SetError(ERR_TIMEOUT);
            return FALSE;
        }
        m_clock->Sleep(1);
    }
}

BOOL CDLP2232Device::ReadLine(bool highByte, BYTE mask, bool* level) {
    // Clears the buffer, so any commands queued before this call are dropped rather than sent.
    m_commands->Clear();
    m_commands->Append(highByte ? mpsse::GET_HIGH_BYTE : mpsse::GET_LOW_BYTE);
    // The get-byte command answers with one byte holding the pin levels.
    if (!Execute() || !WaitForBytes(1, m_settings.queueTimeout)) {
        return FALSE;
    }
    BYTE value = 0;
    DWORD done = 0;
    if (m_api->Read(m_handle, &value, 1, &done) != d2xx::STATUS_OK || done != 1) {
        SetError(ERR_READ_FAILED);
        return FALSE;
    }
    *level = (value & mask) != 0;
    return TRUE;
}

// Two Executes because the host sleeps between them; any commands queued before this call go out
// with the first.
BOOL CDLP2232Device::ResetPulse() {
    SetLowBit(LINE_RESET, true);
    if (!Execute()) {
        return FALSE;
    }
    m_clock->Sleep(m_settings.resetDuration);
    SetLowBit(LINE_RESET, false);
    return Execute();
}

BOOL CDLP2232Device::ProgramEeprom(void* args) {
    if (m_api->EeProgram(m_handle, static_cast<d2xx::ProgramData*>(args)) != d2xx::STATUS_OK) {
        SetError(ERR_WRITE_EEPROM);
        return FALSE;
    }
    // After programming, the port is cycled so the device re-enumerates on the bus.
    if (m_api->CyclePort(m_handle) != d2xx::STATUS_OK) {
        SetError(ERR_CYCLE_PORT);
        return FALSE;
    }
    return TRUE;
}

BOOL CDLP2232Device::ReadEeprom(void* args) {
    if (m_api->EeRead(m_handle, static_cast<d2xx::ProgramData*>(args)) != d2xx::STATUS_OK) {
        SetError(ERR_READ_EEPROM);
        return FALSE;
    }
    return TRUE;
}

// Writes the whole buffer in one call and clears it only on success. After a failure the commands
// stay until the next public call clears them.
BOOL CDLP2232Device::Execute() {
    DWORD written = 0;
    const DWORD size = m_commands->Size();
    if (m_api->Write(m_handle, m_commands->Data(), size, &written) != d2xx::STATUS_OK ||
        written < size) {
        SetError(ERR_EXECUTE);
        return FALSE;
    }
    m_commands->Clear();
    return TRUE;
}

BOOL CDLP2232Device::PurgeBuffers() {
    if (m_api->Purge(m_handle, d2xx::PURGE_RX | d2xx::PURGE_TX) != d2xx::STATUS_OK) {
        SetError(ERR_PURGE);
        return FALSE;
    }
    return TRUE;
}

// Purges only the transmit side, so bytes already received stay readable; FinishTimedOutRead
// relies on this to collect a late answer.
BOOL CDLP2232Device::DropQueuedCommands() {
    if (m_api->Purge(m_handle, d2xx::PURGE_TX) != d2xx::STATUS_OK) {
        SetError(ERR_PURGE);
        return FALSE;
    }
    return TRUE;
}

// polls counts 1 ms sleeps, so the queue is checked polls + 1 times. Example: polls 100 checks up
// to 101 times over about 100 ms.
BOOL CDLP2232Device::WaitForBytes(DWORD count, DWORD polls) {
    for (DWORD poll = 0;; ++poll) {
        DWORD waiting = 0;
        if (m_api->GetQueueStatus(m_handle, &waiting) != d2xx::STATUS_OK) {
            SetError(ERR_READ_FAILED);
            return FALSE;
        }
        if (waiting >= count) {
            return TRUE;
        }
        if (poll >= polls) {
            SetError(ERR_TIMEOUT);
            return FALSE;
        }
        m_clock->Sleep(1);
    }
}

// m_lowValue and m_lowDirection mirror the last queued state. Each change resends the whole byte
// because the command sets all eight lines at once.
void CDLP2232Device::AppendLowByte() {
    m_commands->Append(mpsse::SET_LOW_BYTE);
    m_commands->Append(m_lowValue);
    m_commands->Append(m_lowDirection);
}

void CDLP2232Device::AppendHighByte() {
    m_commands->Append(mpsse::SET_HIGH_BYTE);
    m_commands->Append(m_highValue);
    m_commands->Append(m_highDirection);
}

// Only queues the change; the pin moves at the next Execute.
void CDLP2232Device::SetLowBit(BYTE mask, bool high) {
    m_lowValue = static_cast<BYTE>(high ? (m_lowValue | mask) : (m_lowValue & ~mask));
    AppendLowByte();
}

void CDLP2232Device::SetHighBit(BYTE mask, bool high) {
    m_highValue = static_cast<BYTE>(high ? (m_highValue | mask) : (m_highValue & ~mask));
    AppendHighByte();
}

void CDLP2232Device::SetChipSelect(bool active) {
    // Negative chip select is low while a transfer is active, positive the reverse.
    const bool positive = m_settings.chipSelectPositive != 0;
    // Example: with negative chip select (0) and active true, active == positive is false, so the
    // line goes low.
    SetLowBit(LINE_CHIP_SELECT, active == positive);
}

// Example: divisor 5 gives 12000000 / 12 = 1 MHz, and divisor 0 gives 6 MHz. Even divisor 65535
// keeps the product well inside a DWORD.
DWORD CDLP2232Device::SpiClockHz() const {
    return ENGINE_BASE_CLOCK_HZ / ((1 + static_cast<DWORD>(m_settings.clockDivisor)) * 2);
}
