#pragma once

#include "D2xxApi.h"
#include "TurnLock.h"
#include "WaitClock.h"
#include "linkwell/DeviceBase.h"
#include "linkwell/DeviceFunctions.h"
#include "linkwell/ErrorCodes.h"
#include "linkwell/Types.h"
#include "linkwell/linkwell_export.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMpsseCommandBuffer;

// Function ids: FN_DLP_* (DeviceFunctions.h).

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
// Errors (GetError / FormatErrorMsg): 216 to 233, see ErrorCodes.h.
class LINKWELL_EXPORT CDLP2232Device : public CDeviceBase {
public:
    // The codes of ErrorCodes.h (USB_ERR_*), under the names the back end uses.
    enum ErrorCode : UINT {
        ERR_OPEN_DEVICE = USB_ERR_OPEN_DEVICE,
        ERR_RESET = USB_ERR_RESET,
        ERR_SET_BIT_MODE = USB_ERR_SET_BIT_MODE,
        ERR_SET_LATENCY = USB_ERR_SET_LATENCY,
        ERR_QUEUE_STATUS = USB_ERR_QUEUE_STATUS,
        ERR_PURGE = USB_ERR_PURGE,
        ERR_EVENT_NOTIFY = USB_ERR_EVENT_NOTIFY,
        ERR_EXECUTE = USB_ERR_EXECUTE,
        ERR_LIST_DEVICES = USB_ERR_LIST_DEVICES,
        ERR_INFO_LIST = USB_ERR_INFO_LIST,
        ERR_NO_DEVICE = USB_ERR_NO_DEVICE,
        ERR_GET_DEVICE_INFO = USB_ERR_GET_DEVICE_INFO,
        ERR_BUFFER_OVERFLOW = USB_ERR_BUFFER_OVERFLOW,
        ERR_READ_FAILED = USB_ERR_READ_FAILED,
        ERR_TIMEOUT = USB_ERR_TIMEOUT,
        ERR_WRITE_EEPROM = USB_ERR_WRITE_EEPROM,
        ERR_READ_EEPROM = USB_ERR_READ_EEPROM,
        ERR_CYCLE_PORT = USB_ERR_CYCLE_PORT,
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
