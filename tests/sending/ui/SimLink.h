#pragma once
// The module object of the program connected to the module simulator through a
// pseudo-terminal, as the monitor connects it, for the tests of the sending dialogs.

#include "modulesim/ModuleSimulator.h"

#include "linkwell/BasicTelegram.h"
#include "linkwell/NotifyTarget.h"
#include "linkwell/ParamList.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ModulCom;

namespace sendingtest {

using Frame = std::vector<BYTE>;

// A radio telegram to transmit as the PC writes it: header 0x6B (kind 3, L = 11), four data
// bytes, the ID, the status and the checksum, computed here on its own.
Frame RadioFrame(BYTE org, const std::vector<BYTE>& data, DWORD id, BYTE status);
// A command frame: header 0xA0 + count + 2, the command byte, the data and the checksum.
Frame CommandFrame(BYTE command, const std::vector<BYTE>& data);

// A command answer (kind 4) with 9 data bytes (the given ones, then zeros) as the monitor
// hands it to the dialogs.
TelegramStructure::BasicTelegram AnswerTelegram(BYTE org, const std::vector<BYTE>& data);

// Stands in for the monitor view: the notification window of the receiving thread, which
// records the kind of every telegram ModulCom posts for the log (UM_TELEGRAM_SENT).
class CLogWindow : public CNotifyTarget {
public:
    void PostMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    std::vector<int> LoggedKinds() const;

private:
    mutable std::mutex m_lock;
    std::vector<int> m_kinds;
};

// The simulator, and ModulCom opened on it with receiving started. The test pumps what the
// module answers into the registered dialogs with PumpUntil, as the monitor's poll timer
// does.
class CSimLink {
public:
    explicit CSimLink(DWORD baseId = 0xFF800000);
    ~CSimLink();
    CSimLink(const CSimLink&) = delete;
    CSimLink& operator=(const CSimLink&) = delete;

    // Starts the simulator and connects; false with a reason. `window` is the notification
    // window of the receiving thread (the monitor view); without one, LogWindow().
    bool Connect(std::string& error, CNotifyTarget* window = nullptr);
    // Stops receiving and closes the port (sending then fails).
    void Disconnect();

    ModulCom& Link();
    modulesim::ModuleSimulator& Sim() { return *m_sim; }
    const CLogWindow& LogWindow() const { return m_log; }

    // Waits (up to 10 s) until the simulator recorded `count` frames and returns them all.
    std::vector<Frame> Frames(size_t count);
    // Hands every telegram received so far to the registered dialogs and lets the event
    // loop deliver them, until `done` holds or 10 s have passed.
    bool PumpUntil(const std::function<bool()>& done);

private:
    std::unique_ptr<modulesim::ModuleSimulator> m_sim;
    CParamList m_params;
    CLogWindow m_log;
};

} // namespace sendingtest
