#pragma once

#include "ft2232sim/QueuedFrameSource.h"
#include "ft2232sim/SpiFrameSource.h"

#include "linkwell/Types.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The radio module on the SPI side of the simulated FT2232: it takes the bytes the master
// clocks out while its chip select is active and assembles them into frames (A5 5A, header,
// L bytes; anything between frames, such as zero padding, is skipped), and it hands out the
// frames of its frame source byte by byte when the master clocks in.
//
// Ready line (ADBUS5): after every transfer the module pulses it low (busy) and then
// raises it again; the master's "wait for low" sees that pulse, its "wait for high" waits
// for the module to be ready. Whether the module is ready for the next transfer follows
// the ready policy. Status line (ACBUS1): set by the test.
//
// Outgoing frames are padded with zeros to whole groups (4 bytes by default), the way a
// master that moves 4 bytes per chip select reads them.
//
// Threads: the test-side calls may come from any thread. The chip-side calls are made by
// CSimFt2232 under its own lock.
class CSimRadioModule {
public:
    enum class ReadyPolicy {
        Always,       // ready whenever not busy; reads with nothing to hand out give idle bytes
        WritesOrData, // ready for writes, and for reads only when a frame is waiting
        Never,        // ready line stuck low: every wait for ready stalls
    };
    // What the master does after its wait for ready, as far as the chip already knows it.
    enum class NextTransfer { None, Write, Read };

    // One chip-select period with at least one byte clocked.
    struct Transfer {
        std::vector<BYTE> toModule;
        std::vector<BYTE> fromModule;
    };

    CSimRadioModule();

    // --- test side
    // Queues a frame on the built-in frame source.
    void PushFrame(std::vector<BYTE> frame);
    // Takes frames from `source` instead; null returns to the built-in queue.
    void SetFrameSource(std::shared_ptr<CSpiFrameSource> source);
    // Called with every complete frame the module receives (under the module's lock).
    void SetFrameSink(std::function<void(const std::vector<BYTE>&)> sink);
    std::vector<std::vector<BYTE>> ReceivedFrames() const;
    std::vector<Transfer> Transfers() const;
    void ClearRecords();
    void SetReadyPolicy(ReadyPolicy policy);
    void SetStatusLine(bool high);
    // True (default) when chip select is active low.
    void SetChipSelectActiveLow(bool activeLow);
    // Pads outgoing frames to a multiple of `groupSize` bytes (1 = no padding).
    void SetFramePadding(DWORD groupSize);
    // Byte clocked out when the module has nothing to hand out.
    void SetIdleByte(BYTE value);

    // --- chip side
    // An undriven chip select line is pulled to its inactive level by the module.
    void OnChipSelectLine(bool driven, bool level);
    bool IsSelected() const;
    void ShiftIn(BYTE value);
    BYTE ShiftOut();
    bool CanPassWaitForHigh(NextTransfer next);
    bool CanPassWaitForLow();
    bool ReadyLine() const;
    bool StatusLine() const;

private:
    bool HasOutgoingLocked();
    void FinishTransferLocked();
    void AssembleLocked(BYTE value);

    mutable std::mutex m_lock;
    std::shared_ptr<CQueuedFrameSource> m_queue;
    std::shared_ptr<CSpiFrameSource> m_source;
    std::function<void(const std::vector<BYTE>&)> m_sink;
    ReadyPolicy m_policy = ReadyPolicy::WritesOrData;
    bool m_statusLine = false;
    bool m_activeLow = true;
    bool m_selected = false;
    bool m_busyPulse = false;
    DWORD m_padding = 4;
    BYTE m_idleByte = 0x00;
    std::deque<BYTE> m_outgoing;
    Transfer m_current;
    std::vector<Transfer> m_transfers;
    std::vector<BYTE> m_partialFrame;
    std::vector<std::vector<BYTE>> m_frames;
};
