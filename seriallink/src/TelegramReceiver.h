#pragma once

#include "ReopenSchedule.h"
#include "TelegramQueue.h"
#include "linkwell/BasicTelegram.h"
#include "linkwell/DeviceBase.h"
#include "linkwell/ErrorCodes.h"
#include "linkwell/ErrorHandler.h"
#include "linkwell/NotifyTarget.h"
#include "linkwell/ParamList.h"
#include "linkwell/Types.h"
#include "linkwell/linkwell_export.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace linkwell {
class CReadAhead;
class CLocalTimeCache;
} // namespace linkwell

// Turns a device's byte stream into telegrams: a frame reader, a receiving thread that
// stores every telegram in a bounded first-in first-out buffer and notifies a target, and
// the sending of a telegram's frame.
//
// Threads: all operations are called from one controlling thread (the user interface);
// the receiving thread only reads the device, appends to the buffer and posts to the
// notification target. GetTelegramFromBuffer and SendTelegram may be called while the
// thread runs; a SendTelegram then waits at most for the device read in progress (see
// CDeviceBase). The device is not owned and must outlive the receiver.
//
// Speed: the thread reads the device ahead of need (CDeviceBase::ReceiveAvailable), so a
// burst of frames costs one device call, not two per frame. It hands the telegrams read
// from one such call to the buffer together, in one lock, just before it asks the device
// again; the notifications follow the hand-over (one per telegram, or one per such batch;
// see SetTelegramNotice). Reading
// ahead stays inside the thread: a synchronous ReceiveTelegram reads only its own frame.
class LINKWELL_EXPORT CTelegramReceiver : public CErrorHandler {
public:
    // The codes of ErrorCodes.h (RECEIVER_ERR_*), under the names the receiver uses.
    enum ErrorCode : UINT {
        ERR_THREAD_RUNNING = RECEIVER_ERR_THREAD_RUNNING,
        ERR_THREAD_NOT_RUNNING = RECEIVER_ERR_THREAD_NOT_RUNNING,
        ERR_BUFFER_FULL = RECEIVER_ERR_BUFFER_FULL,
        ERR_PORT_NOT_OPEN = RECEIVER_ERR_PORT_NOT_OPEN,
    };
    // wParam of the link message (see SetAutoReconnect and ELinkState).
    using LinkState = ELinkState;
    static constexpr LinkState LINK_LOST = ::LINK_LOST;
    static constexpr LinkState LINK_BACK = ::LINK_BACK;

    explicit CTelegramReceiver(CDeviceBase* device);
    CTelegramReceiver(const CTelegramReceiver&) = delete;
    CTelegramReceiver& operator=(const CTelegramReceiver&) = delete;
    // Stops the thread when it runs.
    ~CTelegramReceiver() override;

    BOOL FormatErrorMsg(UINT code, std::string& text) override;

    // Empties the buffer and starts the thread. `window` (may be null) gets `telegramMessage`
    // (0, 0) after each buffered telegram, or once per batch (see SetTelegramNotice), and
    // `errorMessage` (607, 0) for each telegram dropped because the buffer already held more
    // than `bufferLimit` telegrams.
    // Fails with 501 when running, 504 when the device is not open.
    BOOL StartReceivingTelegrams(CNotifyTarget* window, DWORD bufferLimit, UINT telegramMessage,
                                 UINT errorMessage);
    // Stops the thread; returns within one device read timeout. With `detach` no further
    // notification is posted. The buffer keeps its telegrams, including those of frames the
    // thread had already read ahead in full; bytes of a frame not yet complete are dropped.
    // Fails with 502 when not running.
    BOOL StopReceivingTelegrams(BOOL detach);
    BOOL IsReceiveingThreadRunning() const;

    // Moves the oldest buffered telegram into *out (keeping out's error holder). *count, when
    // given, receives the number buffered before the removal. FALSE when empty. Cheap enough
    // to be called once per telegram: the lock shared with the thread is taken only when the
    // telegrams fetched last time are used up (see CTelegramQueue).
    BOOL GetTelegramFromBuffer(TelegramStructure::BasicTelegram* out, UINT* count);
    // As above; *receiver, when given, receives the name of the receiver that heard the
    // telegram when the device relays frames (CDeviceBase::GetRelayedFrameReceiver), else
    // it is emptied.
    BOOL GetTelegramFromBuffer(TelegramStructure::BasicTelegram* out, UINT* count,
                               std::string* receiver);
    // Reads one telegram synchronously; only while the thread is not running (501) and the
    // device is open (504). Returns the frame reader's result.
    BOOL ReceiveTelegram(TelegramStructure::BasicTelegram* telegram);
    // Writes the frame: 14 bytes for kind 7, else m_length + 3. 504 when not open; otherwise
    // the device's result (its error holder has the reason).
    BOOL SendTelegram(TelegramStructure::BasicTelegram* telegram);

    // Automatic reconnection, for the next StartReceivingTelegrams (501 while running). With
    // `on`, a port that the device reports lost (IsPortLost) while the thread runs is closed
    // and opened again under the same name with `params` (not owned, may be null for the
    // defaults; it must outlive the thread), through the device's Close and Open, on the
    // schedule of CReopenSchedule (never more than one try a second). The target gets
    // `linkMessage` once with LINK_LOST when the loss is noticed, and once with LINK_BACK when
    // the port is open again; telegrams read after that follow the LINK_BACK message. Without
    // `on` a lost port is only retried by reading, once per read timeout.
    BOOL SetAutoReconnect(BOOL on, UINT linkMessage, CParamList* params);

    // How the next StartReceivingTelegrams announces buffered telegrams (ETelegramNotice);
    // EachTelegram until changed. 501 while running.
    BOOL SetTelegramNotice(ETelegramNotice notice);

    BOOL SetProcWindow(CNotifyTarget* window);
    BOOL GetProcWindow(CNotifyTarget** window);

    // Reads exactly one serial telegram, time-stamps and decodes it. TRUE when a frame was
    // read (its checksum may still be wrong: m_errorCode 604); FALSE with m_errorCode 601,
    // 602, 603 or 606 otherwise. Public for probing and for feeding arbitrary streams.
    BOOL ReadTelegram(TelegramStructure::BasicTelegram* telegram);

private:
    void ThreadMain();
    void WaitBeforeNextRead(DWORD milliseconds);
    // One step of the reconnection while the port is gone: notes the loss, waits for the
    // next try or tries to reopen the port.
    void ReconnectStep();
    void PostLinkState(LinkState state);
    // Passes the telegrams read so far to the buffer and posts their notifications.
    // `receivers` holds their receiver names by index, or nothing when none has one.
    void HandOver(std::vector<TelegramStructure::BasicTelegram>& batch,
                  std::vector<std::string>& receivers);
    // ReadTelegram on bytes served by `source`, stamped through `times`. `receiver`, when
    // given, gets the relaying device's receiver name, or is emptied.
    BOOL ReadFrame(TelegramStructure::BasicTelegram* telegram, linkwell::CReadAhead& source,
                   linkwell::CLocalTimeCache& times, std::string* receiver);
    // TRUE when `source` holds every byte of the next frame, so reading it waits for nothing.
    static bool HoldsWholeFrame(const linkwell::CReadAhead& source);

    CDeviceBase* m_device;
    std::atomic<CNotifyTarget*> m_window{nullptr};
    UINT m_telegramMessage = 0;
    UINT m_errorMessage = 0;
    ETelegramNotice m_notice = ETelegramNotice::EachTelegram;

    bool m_reconnect = false;
    UINT m_linkMessage = 0;
    CParamList* m_reopenParams = nullptr;
    CReopenSchedule m_reopen;

    CTelegramQueue m_buffer;

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
    std::mutex m_stopLock;
    std::condition_variable m_stopSignal;
};
