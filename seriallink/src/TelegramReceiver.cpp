#include "TelegramReceiver.h"

#include "linkwell/ErrorCodes.h"

#include "LocalTimeCache.h"
#include "ReadAhead.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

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
    const char* known = linkwell::ErrorText(linkwell::EErrorSource::Receiver, code);
    text = known ? known : linkwell::kUnknownErrorText;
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
    m_buffer.SetLimit(bufferLimit);
    m_buffer.Clear();
    m_reopen.Stop();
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

BOOL CTelegramReceiver::IsReceiveingThreadRunning() const {
    return m_running ? TRUE : FALSE;
}

BOOL CTelegramReceiver::GetTelegramFromBuffer(BasicTelegram* out, UINT* count) {
    return m_buffer.Take(out, count);
}

BOOL CTelegramReceiver::GetTelegramFromBuffer(BasicTelegram* out, UINT* count,
                                              std::string* receiver) {
    return m_buffer.Take(out, count, receiver);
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

BOOL CTelegramReceiver::SetAutoReconnect(BOOL on, UINT linkMessage, CParamList* params) {
    if (m_running) {
        SetError(ERR_THREAD_RUNNING);
        return FALSE;
    }
    m_reconnect = on != FALSE;
    m_linkMessage = linkMessage;
    m_reopenParams = params;
    return TRUE;
}

BOOL CTelegramReceiver::SetTelegramNotice(ETelegramNotice notice) {
    if (m_running) {
        SetError(ERR_THREAD_RUNNING);
        return FALSE;
    }
    m_notice = notice;
    return TRUE;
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
    // Nothing is read ahead here: the caller may change the port before the next read.
    linkwell::CReadAhead source(*m_device, 0);
    linkwell::CLocalTimeCache times;
    return ReadFrame(t, source, times, nullptr);
}

BOOL CTelegramReceiver::ReadFrame(BasicTelegram* t, linkwell::CReadAhead& source,
                                  linkwell::CLocalTimeCache& times, std::string* receiver) {
    BYTE header[kHeaderBytes] = {};
    DWORD got = 0;
    if (!source.Read(header, kHeaderBytes, &got)) {
        if (got == 0 || got > kHeaderBytes) {
            t->m_errorCode = TelegramStructure::ERR_SYNC_TIMEOUT;
            return FALSE;
        }
        DWORD more = 0;
        const DWORD missing = kHeaderBytes - got;
        const BOOL ok = source.Read(header + got, missing, &more);
        if (!ok || got + more != kHeaderBytes) {
            t->m_errorCode = TelegramStructure::ERR_SYNC_TIMEOUT;
            return FALSE;
        }
        got = kHeaderBytes;
    }

    // A back end that relays the frames of another receiver knows when that one heard the
    // frame; otherwise the moment the device call that completed the header returned.
    SYSTEMTIME relayed;
    t->m_time = m_device->GetRelayedFrameTime(&relayed) ? relayed
                                                        : times.ToLocal(source.ArrivedAt());
    if (receiver && !m_device->GetRelayedFrameReceiver(receiver))
        receiver->clear();

    BYTE* frame = t->m_serialTelegram;
    if (header[0] == TelegramStructure::SYNC_BYTE1 && header[1] == TelegramStructure::SYNC_BYTE2) {
        const BYTE length = header[2] & 0x1F;
        t->m_length = length;
        if (length > 0) {
            // The rest of the frame after the ORG: body and checksum, at most 30 bytes.
            const DWORD rest = static_cast<DWORD>(length - 1);
            DWORD restGot = 0;
            if (source.Read(frame + kHeaderBytes, rest, &restGot)) {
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

bool CTelegramReceiver::HoldsWholeFrame(const linkwell::CReadAhead& source) {
    // The frame reader reads 4 bytes, then L - 1 more after a sync header with L > 0.
    const DWORD held = source.HeldCount();
    if (held < kHeaderBytes)
        return false;
    const BYTE* bytes = source.Held();
    if (bytes[0] != TelegramStructure::SYNC_BYTE1 || bytes[1] != TelegramStructure::SYNC_BYTE2)
        return true;
    const DWORD length = bytes[2] & 0x1F;
    return length == 0 || held >= length + 3;
}

void CTelegramReceiver::HandOver(std::vector<BasicTelegram>& batch,
                                 std::vector<std::string>& receivers) {
    if (batch.empty())
        return;
    const CTelegramQueue::AppendResult handed = m_buffer.Append(batch, receivers);
    if (handed.dropped > 0)
        SetError(ERR_BUFFER_FULL);
    // Accepted telegrams come first in a batch, so this is the order of a telegram-by-
    // telegram hand-over. The target is read per notification: a detaching stop ends them.
    if (m_notice == ETelegramNotice::EachBatch) {
        if (handed.accepted > 0 && m_telegramMessage != 0) {
            if (CNotifyTarget* window = m_window)
                window->PostMessage(m_telegramMessage, 0, 0);
        }
    } else {
        for (std::size_t i = 0; i < handed.accepted; ++i) {
            if (CNotifyTarget* window = m_window)
                window->PostMessage(m_telegramMessage, 0, 0);
        }
    }
    for (std::size_t i = 0; i < handed.dropped; ++i) {
        if (CNotifyTarget* window = m_window)
            window->PostMessage(m_errorMessage, TelegramStructure::ERR_BUFFER_OVERFLOW, 0);
    }
}

void CTelegramReceiver::ThreadMain() {
    std::vector<BasicTelegram> batch;
    // Receiver names of the telegrams in `batch`, by index; stays empty (and costs nothing)
    // while the device relays none.
    std::vector<std::string> receivers;
    std::string receiver;
    const auto keep = [&](BasicTelegram&& telegram) {
        batch.push_back(std::move(telegram));
        if (receiver.empty() && receivers.empty())
            return;
        receivers.resize(batch.size() - 1);
        receivers.push_back(std::move(receiver));
        receiver.clear();
    };
    linkwell::CLocalTimeCache times;
    linkwell::CReadAhead source(*m_device, linkwell::CReadAhead::DEFAULT_CAPACITY);
    // What was read is handed over before the thread may wait on the device again.
    source.SetBeforeDeviceRead([this, &batch, &receivers] { HandOver(batch, receivers); });

    while (!m_stop) {
        // While the port is gone there is nothing to read: only the tries to reopen it.
        if (m_reopen.IsActive()) {
            ReconnectStep();
            continue;
        }
        BasicTelegram telegram;
        ReadFrame(&telegram, source, times, &receiver);
        if (telegram.m_errorCode != TelegramStructure::ERR_SYNC_TIMEOUT) {
            keep(std::move(telegram));
            continue;
        }

        // Nothing arrived. Only a read that came back at once needs a pause, so the loop
        // never spins; a read that waited out its timeout goes straight on, so no byte is
        // left waiting at high line rates. A vanished port fails every read at once: wait
        // a whole read timeout between tries so that it costs no CPU, or, with automatic
        // reconnection, reopen it on its schedule.
        if (m_device->IsPortLost() && m_reconnect)
            ReconnectStep();
        else if (m_device->IsPortLost())
            WaitBeforeNextRead(std::max<DWORD>(m_device->GetReadTimeout(), 1));
        else if (source.LastDeviceWait() < std::chrono::milliseconds(1))
            WaitBeforeNextRead(1);
    }

    // Frames that arrived in full before the stop are buffered like the others.
    source.SetBeforeDeviceRead(nullptr);
    while (HoldsWholeFrame(source)) {
        BasicTelegram telegram;
        ReadFrame(&telegram, source, times, &receiver);
        keep(std::move(telegram));
    }
    HandOver(batch, receivers);
}

void CTelegramReceiver::ReconnectStep() {
    if (!m_reopen.IsActive()) {
        m_reopen.Start();
        PostLinkState(LINK_LOST);
    }
    if (const DWORD wait = m_reopen.WaitBeforeTry(); wait > 0) {
        WaitBeforeNextRead(wait);
        return;
    }
    // The same name again: a symbolic link or a /dev/serial/by-id path finds the adapter
    // also when it comes back under another device number.
    const std::string port = m_device->m_portName;
    m_device->Close();
    if (m_device->Open(port, m_reopenParams)) {
        m_reopen.Stop();
        PostLinkState(LINK_BACK);
    } else {
        m_reopen.Failed();
    }
}

void CTelegramReceiver::PostLinkState(LinkState state) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    if (CNotifyTarget* window = m_window)
        window->PostMessage(m_linkMessage, state, static_cast<LPARAM>(ms));
}

void CTelegramReceiver::WaitBeforeNextRead(DWORD milliseconds) {
    std::unique_lock lock(m_stopLock);
    m_stopSignal.wait_for(lock, std::chrono::milliseconds(milliseconds),
                          [this] { return m_stop.load(); });
}
