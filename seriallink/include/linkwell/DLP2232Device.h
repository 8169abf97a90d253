#pragma once

#include "linkwell/D2xxApi.h"
#include "linkwell/DeviceBase.h"
#include "linkwell/TurnLock.h"
#include "linkwell/Types.h"
#include "linkwell/WaitClock.h"
#include "linkwell/linkwell_export.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMpsseCommandBuffer;

// Function ids of CDLP2232Device::CallFunction. `args` is the facade's 32-byte block
// (bytes as listed) or, for the EEPROM functions, a d2xx::ProgramData record.
inline constexpr DWORD FN_DLP_WAIT_LINE = 101;    // [0] level 0/1, [1..2] timeout ms (LE)
inline constexpr DWORD FN_DLP_RESET = 102;        // pulse ADBUS4 high for "Reset Duration"
inline constexpr DWORD FN_DLP_RESET_CLOCK = 103;  // [0..1] new clock divisor (LE)
inline constexpr DWORD FN_DLP_SET_LINE = 104;     // [0] 1 = ACBUS2 high, other = low
inline constexpr DWORD FN_DLP_WRITE_EEPROM = 105; // program the EEPROM, then re-enumerate
inline constexpr DWORD FN_DLP_READ_EEPROM = 106;  // fill the record from the EEPROM

// Device back end "DLP2232": a radio module on the SPI side of an FT2232 USB module
// (channel A in its synchronous serial engine mode, the PC being SPI master).
//
// Lines (low byte bit n = ADBUSn, high byte bit n = ACBUSn): ADBUS0/1/2 SPI clock, data
// out, data in; ADBUS3 chip select (active level from "Chipselect"); ADBUS4 reset output;
// ADBUS5 the module's ready line, watched by the engine's wait commands; ACBUS1 status
// input (FN_DLP_WAIT_LINE); ACBUS2 auxiliary output (FN_DLP_SET_LINE).
//
// Port names are the serial numbers of FT2232 channels A, as listed by EnumPorts (which,
// unlike the serial back end, empties the list first).
//
// Threads: Open, Close, Send, Receive, CallFunction and EnumPorts run one at a time under
// one lock, because they share the command buffer and the chip; a Receive holds the lock
// for at most its wait time. The lock serves callers in the order they came (CTurnLock):
// the receiving thread, which reads again as soon as a read ends, queues behind a waiting
// Send, so a Send waits at most for the read in progress. Waits and polls go through the
// injected CWaitClock.
//
// Errors (GetError / FormatErrorMsg): 216 to 233, see ErrorCode.
class LINKWELL_EXPORT CDLP2232Device : public CDeviceBase {
public:
    enum ErrorCode : UINT {
        ERR_OPEN_DEVICE = 216,     // opening by serial number failed
        ERR_RESET = 217,           // (never set)
        ERR_SET_BIT_MODE = 218,    // a bit-mode change failed
        ERR_SET_LATENCY = 219,     // setting the latency failed
        ERR_QUEUE_STATUS = 220,    // (never set)
        ERR_PURGE = 221,           // clearing the buffers before a transfer failed
        ERR_EVENT_NOTIFY = 222,    // (never set)
        ERR_EXECUTE = 223,         // writing the command buffer failed or was short
        ERR_LIST_DEVICES = 224,    // counting devices failed
        ERR_INFO_LIST = 225,       // building the device list failed
        ERR_NO_DEVICE = 226,       // no FTDI device is connected
        ERR_GET_DEVICE_INFO = 227, // reading the device list failed
        ERR_BUFFER_OVERFLOW = 228, // more than 131072 bytes asked in one transfer
        ERR_READ_FAILED = 229,     // reading the received bytes failed or was short
        ERR_TIMEOUT = 230,         // bytes or a line level did not come in time
        ERR_WRITE_EEPROM = 231,    // programming the EEPROM failed
        ERR_READ_EEPROM = 232,     // reading the EEPROM failed
        ERR_CYCLE_PORT = 233,      // re-enumeration failed
    };

    // Largest number of bytes one Send or Receive moves.
    static constexpr DWORD MAX_TRANSFER = 0x20000;

    using D2xxProvider = std::function<std::unique_ptr<CD2xxApi>()>;

    // Uses the process-wide driver provider (the system's USB unless a test replaced it;
    // a provider that returns null also means the system's USB) and the system clock.
    // This is what the facade creates for "DLP2232".
    CDLP2232Device();
    // Uses `api` (null = the system's USB) and `clock` (null = the system clock).
    explicit CDLP2232Device(std::unique_ptr<CD2xxApi> api,
                            std::shared_ptr<CWaitClock> clock = nullptr);
    CDLP2232Device(const CDLP2232Device&) = delete;
    CDLP2232Device& operator=(const CDLP2232Device&) = delete;
    // Closes the device.
    ~CDLP2232Device() override;

    // Replaces the driver provider used by the default constructor, for every device
    // created afterwards in this process; an empty function restores the system's USB.
    static void SetD2xxProviderForTesting(D2xxProvider provider);

    BOOL FormatErrorMsg(UINT code, std::string& text) override;
    BOOL Open(const std::string& port, CParamList* params) override;
    BOOL Close() override;
    BOOL EnumParam(CParamList* params) override;
    BOOL EnumPorts(CStringArray& ports) override;
    // Clocks `count` bytes out to the module; in grouped mode ("CS 4 bytes" = 1) in groups
    // of 4 under their own chip select, the last group completed with zero bytes.
    BOOL Send(const BYTE* data, DWORD count) override;
    // Clocks `count` bytes in from the module. On failure *received counts the bytes that
    // were stored (0 when none arrived in time). A read that times out (230) drops the
    // commands left queued in the chip (a module that is not ready stalls them at their
    // first wait), so nothing of it runs later; bytes it had clocked in by then are handed
    // out by it, and when they are all there it succeeds after all. 221 when that drop fails.
    BOOL Receive(BYTE* data, DWORD count, DWORD* received) override;
    BOOL IsFuncSupported(DWORD id) override;
    BOOL CallFunction(DWORD id, void* args) override;
    BOOL IsDeviceOpen() override;

private:
    struct Settings {
        WORD clockDivisor = 5;
        int chipSelectPositive = 0;
        int groupedTransfers = 1;
        DWORD safetyTimeout = 300;
        DWORD queueTimeout = 100;
        DWORD ftdiTimeout = 5000;
        DWORD resetDuration = 5;
    };

    BOOL OpenLocked(const std::string& port, CParamList* params);
    BOOL CloseLocked();
    BOOL Synchronise();
    BOOL Execute();
    BOOL PurgeBuffers();
    // Clears the chip's transmit side: commands written but not yet executed.
    BOOL DropQueuedCommands();
    // Ends a grouped read whose wait ran out: drops its queued commands and hands out what
    // had been clocked in (`clocked` bytes were asked of the engine).
    BOOL FinishTimedOutRead(BYTE* data, DWORD count, DWORD clocked, DWORD* received);
    // Waits until `count` bytes are queued, polling every 1 ms at most `polls` times.
    BOOL WaitForBytes(DWORD count, DWORD polls);
    BOOL SendGrouped(const BYTE* data, DWORD count);
    BOOL SendContinuous(const BYTE* data, DWORD count);
    BOOL ReceiveGrouped(BYTE* data, DWORD count, DWORD* received);
    BOOL ReceiveContinuous(BYTE* data, DWORD count, DWORD* received);
    BOOL WaitForStatusLine(const BYTE* args);
    BOOL ReadLine(bool highByte, BYTE mask, bool* level);
    BOOL ResetPulse();
    BOOL ProgramEeprom(void* args);
    BOOL ReadEeprom(void* args);

    void AppendLowByte();
    void AppendHighByte();
    void SetLowBit(BYTE mask, bool high);
    void SetHighBit(BYTE mask, bool high);
    void SetChipSelect(bool active);
    DWORD SpiClockHz() const;

    std::unique_ptr<CD2xxApi> m_api;
    std::shared_ptr<CWaitClock> m_clock;
    CTurnLock m_lock;
    d2xx::Handle m_handle = nullptr;
    std::atomic<bool> m_open{false};
    Settings m_settings;
    BYTE m_lowValue = 0;
    BYTE m_lowDirection = 0;
    BYTE m_highValue = 0;
    BYTE m_highDirection = 0;
    std::unique_ptr<CMpsseCommandBuffer> m_commands;
    std::vector<BYTE> m_scratch; // received bytes before they are copied out
};
