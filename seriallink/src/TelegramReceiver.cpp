#include "linkwell/TelegramReceiver.h"

#include "TelegramClock.h"

#include <chrono>
#include <cstring>

using TelegramStructure::BasicTelegram;

namespace {
constexpr int kHeaderBytes = 4;
constexpr DWORD kAirFrameBytes = 14;
} // namespace

CTelegramReceiver::CTelegramReceiver(CDeviceBase* device) : m_device(device) {}

CTelegramReceiver::~CTelegramReceiver() {
    if (m_running)
        StopReceivingTelegrams(TRUE);
}

BOOL CTelegramReceiver::FormatErrorMsg(UINT code, std::string& text) {
    switch (code) {
    case ERR_THREAD_RUNNING:
        text = "Receiving thread is running";
        break;
    case ERR_THREAD_NOT_RUNNING:
        text = "Receiving thread is not running";
        break;
    case ERR_BUFFER_FULL:
        text = "No free place for new telegrams in buffer";
        break;
    case ERR_PORT_NOT_OPEN:
        text = "Device port is not open";
        break;
    default:
        text = "Unknown error number";
        break;
    }
    return TRUE;
}

BOOL CTelegramReceiver::StartReceivingTelegrams(CNotifyTarget* window, DWORD bufferLimit,
                                                UINT telegramMessage, UINT errorMessage) {
    if (m_running) {
        SetError(ERR_THREAD_RUNNING);
        return FALSE;
    }
    if (!m_device->IsDeviceOpen()) {
        SetError(ERR_PORT_NOT_OPEN);
        return FALSE;
    }
    m_window = window;
    m_telegramMessage = telegramMessage;
    m_errorMessage = errorMessage;
    m_stop = false;
    m_bufferLimit = bufferLimit;
    {
        std::lock_guard lock(m_bufferLock);
        m_buffer.clear();
    }
    m_thread = std::thread(&CTelegramReceiver::ThreadMain, this);
    m_running = true;
    return TRUE;
}

BOOL CTelegramReceiver::StopReceivingTelegrams(BOOL detach) {
    if (!m_running) {
        SetError(ERR_THREAD_NOT_RUNNING);
        return FALSE;
    }
    if (detach)
        m_window = nullptr;
    {
        std::lock_guard lock(m_stopLock);
        m_stop = true;
    }
    m_stopSignal.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    m_running = false;
    return TRUE;
}

BOOL CTelegramReceiver::IsReceiveingThreadRunning() const { return m_running ? TRUE : FALSE; }

BOOL CTelegramReceiver::GetTelegramFromBuffer(BasicTelegram* out, UINT* count) {
    std::lock_guard lock(m_bufferLock);
    if (count)
        *count = static_cast<UINT>(m_buffer.size());
    if (m_buffer.empty())
        return FALSE;
    *out = m_buffer.front();
    m_buffer.pop_front();
    return TRUE;
}

BOOL CTelegramReceiver::ReceiveTelegram(BasicTelegram* telegram) {
    if (m_running) {
        SetError(ERR_THREAD_RUNNING);
        return FALSE;
    }
    if (!m_device->IsDeviceOpen()) {
        SetError(ERR_PORT_NOT_OPEN);
        return FALSE;
    }
    return ReadTelegram(telegram);
}

BOOL CTelegramReceiver::SendTelegram(BasicTelegram* telegram) {
    if (!m_device->IsDeviceOpen()) {
        SetError(ERR_PORT_NOT_OPEN);
        return FALSE;
    }
    const DWORD count = telegram->m_kind == TelegramStructure::KIND_AIR
                            ? kAirFrameBytes
                            : static_cast<DWORD>(telegram->m_length) + 3;
    // A hand-set length beyond the frame is cut to the frame rather than read past it.
    const DWORD bounded = std::min<DWORD>(count, TelegramStructure::SERIAL_TELEGRAM_SIZE);
    return m_device->Send(telegram->m_serialTelegram, bounded);
}

BOOL CTelegramReceiver::SetProcWindow(CNotifyTarget* window) {
    m_window = window;
    return TRUE;
}

BOOL CTelegramReceiver::GetProcWindow(CNotifyTarget** window) {
    *window = m_window;
    return TRUE;
}

BOOL CTelegramReceiver::ReadTelegram(BasicTelegram* t) {
    const linkwell::ClockAnchor anchor = linkwell::ClockAnchor::now();

    BYTE header[kHeaderBytes] = {};
    DWORD got = 0;
    if (!m_device->Receive(header, kHeaderBytes, &got)) {
        if (got == 0 || got > kHeaderBytes) {
            t->m_errorCode = TelegramStructure::ERR_SYNC_TIMEOUT;
            return FALSE;
        }
        DWORD more = 0;
        const DWORD missing = kHeaderBytes - got;
        const BOOL ok = m_device->Receive(header + got, missing, &more);
        if (!ok || got + more != kHeaderBytes) {
            t->m_errorCode = TelegramStructure::ERR_SYNC_TIMEOUT;
            return FALSE;
        }
        got = kHeaderBytes;
    }

    SYSTEMTIME relayed;
    t->m_time = m_device->GetRelayedFrameTime(&relayed) ? relayed : anchor.stamp();

    BYTE* frame = t->m_serialTelegram;
    if (header[0] == TelegramStructure::SYNC_BYTE1 && header[1] == TelegramStructure::SYNC_BYTE2) {
        const BYTE length = header[2] & 0x1F;
        t->m_length = length;
        if (length > 0) {
            // The rest of the frame after the ORG: body and checksum, at most 30 bytes.
            const DWORD rest = static_cast<DWORD>(length - 1);
            DWORD restGot = 0;
            if (m_device->Receive(frame + kHeaderBytes, rest, &restGot)) {
                t->m_length = static_cast<BYTE>(restGot + 1);
                t->m_errorCode = TelegramStructure::RESULT_OK;
            } else {
                t->m_errorCode = TelegramStructure::ERR_BODY;
                t->m_length = static_cast<BYTE>(length + 4);
            }
        } else {
            t->m_errorCode = TelegramStructure::ERR_LENGTH;
            t->m_length = kHeaderBytes;
        }
        std::memcpy(frame, header, kHeaderBytes);
    } else {
        t->m_length = static_cast<BYTE>(got);
        t->m_errorCode = TelegramStructure::ERR_SYNC;
        std::memcpy(frame, header, 3);
    }

    if (t->m_errorCode != TelegramStructure::RESULT_OK)
        return FALSE;

    t->m_kind = (header[2] >> 5) & 0x07;
    switch (t->m_kind) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 6:
        t->decapsulateRRT();
        break;
    case TelegramStructure::KIND_RCT:
        t->decapsulateRCT(nullptr, nullptr);
        break;
    default:
        break;
    }
    return TRUE;
}

void CTelegramReceiver::ThreadMain() {
    using Clock = std::chrono::steady_clock;
    while (!m_stop) {
        BasicTelegram telegram;
        const auto started = Clock::now();
        ReadTelegram(&telegram);

        if (telegram.m_errorCode != TelegramStructure::ERR_SYNC_TIMEOUT) {
            std::lock_guard lock(m_bufferLock);
            CNotifyTarget* window = m_window;
            if (m_buffer.size() > m_bufferLimit) {
                SetError(ERR_BUFFER_FULL);
                if (window)
                    window->PostMessage(m_errorMessage, TelegramStructure::ERR_BUFFER_OVERFLOW, 0);
            } else {
                m_buffer.push_back(telegram);
                if (window)
                    window->PostMessage(m_telegramMessage, 0, 0);
            }
            continue;
        }

        // Nothing arrived. Only a read that came back at once needs a pause, so the loop
        // never spins; a read that waited out its timeout goes straight on, so no byte is
        // left waiting at high line rates. A vanished port fails every read at once: wait
        // a whole read timeout between tries so that it costs no CPU.
        if (m_device->IsPortLost())
            WaitBeforeNextRead(std::max<DWORD>(m_device->GetReadTimeout(), 1));
        else if (Clock::now() - started < std::chrono::milliseconds(1))
            WaitBeforeNextRead(1);
    }
}

void CTelegramReceiver::WaitBeforeNextRead(DWORD milliseconds) {
    std::unique_lock lock(m_stopLock);
    m_stopSignal.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_stop.load(); });
}
