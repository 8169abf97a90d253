/*
 * Simulates the radio module on the SPI side of the chip. Bytes shifted in are logged per
 * chip-select period and scanned for A5 5A frames. Bytes shifted out come from the frame source,
 * padded to whole groups, or are the idle byte when there is nothing to send. Deselecting the chip
 * closes the current transfer and raises a busy pulse, which the wait-for-low and wait-for-high
 * checks consume according to the ready policy. Apart from the constructor and PushFrame, which
 * goes straight to the queue, every call takes m_lock, and the ...Locked helpers expect it to be
 * held.
 */
#include "ft2232sim/SimRadioModule.h"

// The built-in queue starts as the frame source, and it is also where SetFrameSource falls back
// to.
CSimRadioModule::CSimRadioModule()
    : m_queue(std::make_shared<CQueuedFrameSource>()), m_source(m_queue) {}

void CSimRadioModule::PushFrame(std::vector<BYTE> frame) {
    m_queue->Push(std::move(frame));
}

void CSimRadioModule::SetFrameSource(std::shared_ptr<CSpiFrameSource> source) {
    std::lock_guard<std::mutex> guard(m_lock);
    // A null source reverts to m_queue, so m_source is never null and HasOutgoingLocked calls it
    // unchecked.
    m_source = source ? std::move(source) : m_queue;
}

void CSimRadioModule::SetFrameSink(std::function<void(const std::vector<BYTE>&)> sink) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_sink = std::move(sink);
}

std::vector<std::vector<BYTE>> CSimRadioModule::ReceivedFrames() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_frames;
}

std::vector<CSimRadioModule::Transfer> CSimRadioModule::Transfers() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_transfers;
}

void CSimRadioModule::ClearRecords() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_transfers.clear();
    m_frames.clear();
}

void CSimRadioModule::SetReadyPolicy(ReadyPolicy policy) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_policy = policy;
}

void CSimRadioModule::SetStatusLine(bool high) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_statusLine = high;
}

void CSimRadioModule::SetChipSelectActiveLow(bool activeLow) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_activeLow = activeLow;
}

void CSimRadioModule::SetFramePadding(DWORD groupSize) {
    std::lock_guard<std::mutex> guard(m_lock);
    // A group of 0 is stored as 1, since the padding loop in HasOutgoingLocked takes the frame
    // size modulo this value.
    m_padding = groupSize == 0 ? 1 : groupSize;
}

void CSimRadioModule::SetIdleByte(BYTE value) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_idleByte = value;
}

void CSimRadioModule::OnChipSelectLine(bool driven, bool level) {
    std::lock_guard<std::mutex> guard(m_lock);
    // With the default active-low select, driven and low means selected, while driven and high, or
    // not driven at all, means deselected.
    const bool selected = driven && level != m_activeLow;
    // Only the selected-to-deselected edge ends a transfer; a repeated deselect or a select edge
    // records nothing.
    if (m_selected && !selected) {
        FinishTransferLocked();
    }
    m_selected = selected;
}

bool CSimRadioModule::IsSelected() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_selected;
}

void CSimRadioModule::FinishTransferLocked() {
    // A select period with no byte clocked leaves no record and raises no busy pulse.
    if (m_current.toModule.empty() && m_current.fromModule.empty()) {
        return;
    }
    m_transfers.push_back(std::move(m_current));
    // Resetting after the move gives the next select period a known empty record.
    m_current = Transfer{};
    m_busyPulse = true;
}

void CSimRadioModule::ShiftIn(BYTE value) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_current.toModule.push_back(value);
    // m_partialFrame is not reset when a transfer ends, so a frame split across several select
    // periods still completes.
    AssembleLocked(value);
}

void CSimRadioModule::AssembleLocked(BYTE value) {
    std::vector<BYTE>& frame = m_partialFrame;
    // Waiting for A5: any other byte, such as zero padding between frames, is dropped.
    if (frame.empty()) {
        if (value == 0xA5) {
            frame.push_back(value);
        }
        return;
    }
    // One A5 has been seen: 5A starts a frame, another A5 restarts the sync on that byte, and
    // anything else drops back to waiting.
    if (frame.size() == 1) {
        frame.clear();
        if (value == 0x5A) {
            frame = {0xA5, 0x5A};
        } else if (value == 0xA5) {
            frame.push_back(value);
        }
        return;
    }
    frame.push_back(value);
    // The third byte exists here because the frame held two bytes before this push. Its low five
    // bits plus three give the full length: a header of 0x0B means 11 + 3 = 14 bytes.
    const std::size_t total = static_cast<std::size_t>(frame[2] & 0x1F) + 3;
    if (frame.size() >= total) {
        m_frames.push_back(frame);
        if (m_sink) {
            // The sink runs with m_lock held, so calling back into the module from it would block
            // on that lock.
            m_sink(frame);
        }
        frame.clear();
    }
}

bool CSimRadioModule::HasOutgoingLocked() {
    if (m_outgoing.empty()) {
        std::vector<BYTE> frame;
        // Only once the previous frame has been fully shifted out is a new one pulled; an empty
        // frame counts as none.
        if (m_source->NextFrame(frame) && !frame.empty()) {
            // With the default group of 4, a 14-byte frame gains two zeros and goes out as 16
            // bytes.
            while (frame.size() % m_padding != 0) {
                frame.push_back(0x00);
            }
            m_outgoing.assign(frame.begin(), frame.end());
        }
    }
    return !m_outgoing.empty();
}

BYTE CSimRadioModule::ShiftOut() {
    std::lock_guard<std::mutex> guard(m_lock);
    BYTE value = m_idleByte;
    if (HasOutgoingLocked()) {
        value = m_outgoing.front();
        m_outgoing.pop_front();
    }
    // Idle bytes are logged as well, so every clocked byte appears in the transfer record.
    m_current.fromModule.push_back(value);
    return value;
}

bool CSimRadioModule::CanPassWaitForHigh(NextTransfer next) {
    std::lock_guard<std::mutex> guard(m_lock);
    switch (m_policy) {
    case ReadyPolicy::Never:
        return false;
    case ReadyPolicy::WritesOrData:
        // Checking for data may pull the next frame from the source into m_outgoing, where it
        // waits for ShiftOut.
        if (next == NextTransfer::Read && !HasOutgoingLocked()) {
            return false;
        }
        break;
    case ReadyPolicy::Always:
        break;
    }
    m_busyPulse = false; // the module is back up
    return true;
}

bool CSimRadioModule::CanPassWaitForLow() {
    std::lock_guard<std::mutex> guard(m_lock);
    // With the ready line stuck low, every wait for low passes at once.
    if (m_policy == ReadyPolicy::Never) {
        return true;
    }
    // The pulse is consumed here, so one finished transfer lets exactly one wait for low pass, and
    // a second wait with no new transfer stalls.
    if (m_busyPulse) {
        m_busyPulse = false;
        return true;
    }
    return false;
}

bool CSimRadioModule::ReadyLine() const {
    std::lock_guard<std::mutex> guard(m_lock);
    // The line reads low while a busy pulse is pending, until a wait for high or a wait for low
    // clears it.
    return m_policy != ReadyPolicy::Never && !m_busyPulse;
}

bool CSimRadioModule::StatusLine() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_statusLine;
}
