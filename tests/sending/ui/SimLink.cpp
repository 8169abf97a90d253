/*
 * Connects the ModulCom module object over a serial device to a module simulator's port, builds
 * the frames tests expect, and records the sent-telegram notices posted to CLogWindow. CSimLink
 * owns the simulator. Connect starts it, opens the link on its port and starts receiving. The
 * destructor disconnects, deletes the module object and stops the simulator, in that order. Frames
 * reads what the simulator received, and PumpUntil moves buffered answers to the receiving dialog
 * while running Qt events.
 */
#include "SimLink.h"

#include "modulcom/ModulCom.h"
#include "monitor/WindowMessages.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace sendingtest {

using namespace std::chrono_literals;
using TelegramStructure::BasicTelegram;

namespace {

// Message numbers handed to StartReceivingTelegrams for buffered telegrams and for errors.
constexpr UINT kBufferedMessage = 0x8004;
constexpr UINT kErrorMessage = 0x8003;

// Sums every byte from the header on, skipping both preamble bytes, and appends the low byte. For
// example, 6B, 05 and zeros give 70.
Frame WithChecksum(Frame frame) {
    unsigned sum = 0;
    for (size_t i = 2; i < frame.size(); ++i)
        sum += frame[i];
    frame.push_back(static_cast<BYTE>(sum));
    return frame;
}

} // namespace

// Always 14 bytes: preamble, header 6B, org, four data bytes padded or cut, the 32-bit ID high
// byte first, status and checksum. So id 0x1234 goes out as 00 00 12 34.
Frame RadioFrame(BYTE org, const std::vector<BYTE>& data, DWORD id, BYTE status) {
    Frame frame{0xA5, 0x5A, 0x6B, org};
    for (size_t i = 0; i < 4; ++i)
        frame.push_back(i < data.size() ? data[i] : BYTE{0});
    for (int shift = 24; shift >= 0; shift -= 8)
        frame.push_back(static_cast<BYTE>(id >> shift));
    frame.push_back(status);
    return WithChecksum(frame);
}

// The header is A0 plus the data length plus 2, so nine data bytes give AB and none give A2.
Frame CommandFrame(BYTE command, const std::vector<BYTE>& data) {
    Frame frame{0xA5, 0x5A, static_cast<BYTE>(0xA0 + data.size() + 2), command};
    frame.insert(frame.end(), data.begin(), data.end());
    return WithChecksum(frame);
}

// Builds a 14-byte answer frame with header 8B and nine data bytes padded with zeros, then calls
// decapsulateRCT on it with null arguments.
BasicTelegram AnswerTelegram(BYTE org, const std::vector<BYTE>& data) {
    Frame frame{0xA5, 0x5A, 0x8B, org};
    for (size_t i = 0; i < 9; ++i)
        frame.push_back(i < data.size() ? data[i] : BYTE{0});
    frame = WithChecksum(frame);
    BasicTelegram answer;
    std::copy(frame.begin(), frame.end(), answer.m_serialTelegram);
    answer.m_length = 11;
    answer.m_org = org;
    answer.m_kind = TelegramStructure::KIND_RCT;
    answer.m_errorCode = TelegramStructure::RESULT_OK;
    answer.decapsulateRCT(nullptr, nullptr);
    return answer;
}

// Only UM_TELEGRAM_SENT is recorded. The telegram behind lParam is owned here and deleted on
// return, and a null one is logged as -1.
void CLogWindow::PostMessage(UINT message, WPARAM, LPARAM lParam) {
    if (message != UM_TELEGRAM_SENT)
        return;
    std::unique_ptr<BasicTelegram> telegram(reinterpret_cast<BasicTelegram*>(lParam));
    // Shared with LoggedKinds, which returns a copy of the list under the same lock.
    std::lock_guard lock(m_lock);
    m_kinds.push_back(telegram ? telegram->m_kind : -1);
}

std::vector<int> CLogWindow::LoggedKinds() const {
    std::lock_guard lock(m_lock);
    return m_kinds;
}

CSimLink::CSimLink(DWORD baseId) {
    modulesim::SimulatorOptions options; // no virtual senders: only answers
    options.connectSettle = 0ms;
    options.baseId = baseId;
    m_sim = std::make_unique<modulesim::ModuleSimulator>(options);
}

// Disconnects first so the link stops using the port, then deletes the module object, then stops
// the simulator.
CSimLink::~CSimLink() {
    Disconnect();
    ModulCom::DeleteInstance();
    m_sim->stop();
}

ModulCom& CSimLink::Link() {
    return ModulCom::ref(nullptr);
}

// Each step needs the one before it. A failure fills error and returns false, leaving cleanup to
// the destructor.
bool CSimLink::Connect(std::string& error, CNotifyTarget* window) {
    if (!m_sim->start(&error))
        return false;
    ModulCom& link = Link();
    if (!link.InitDevice("Serial")) {
        error = "no serial device";
        return false;
    }
    link.EnumParam(&m_params);
    m_params.SetParam("RD Timeout Constant", DWORD{200});
    if (!link.Open(m_sim->portPath(), &m_params)) {
        error = "cannot open " + m_sim->portPath();
        return false;
    }
    // Tests proceed only once the simulator has seen the port open, waiting at most ten seconds.
    if (!m_sim->waitForPeer(10s)) {
        error = "the simulator did not see the port open";
        return false;
    }
    // Without a window, notices go to m_log, where LoggedKinds reads them.
    if (!link.StartReceivingTelegrams(window ? window : &m_log, 1000, kBufferedMessage,
                                      kErrorMessage)) {
        error = "receiving did not start";
        return false;
    }
    return true;
}

// Stops and closes only what is running, so it also works after a partial Connect.
void CSimLink::Disconnect() {
    ModulCom& link = Link();
    if (link.IsReceiveingThreadRunning())
        link.StopReceivingTelegrams(TRUE);
    if (link.IsDeviceOpen())
        link.Close();
}

// Waits up to ten seconds for count frames but returns every recorded frame, so the result can be
// shorter or longer than count.
std::vector<Frame> CSimLink::Frames(size_t count) {
    m_sim->waitForFrames(count, 10s);
    std::vector<Frame> frames;
    for (const auto& recorded : m_sim->receivedFrames())
        frames.push_back(recorded.bytes);
    return frames;
}

// Each pass drains the link's buffer, passes telegrams without errors to the receiving dialog,
// runs pending Qt events and then checks done. It gives up after ten seconds and sleeps 10 ms
// between passes.
bool CSimLink::PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    ModulCom& link = Link();
    while (true) {
        BasicTelegram telegram;
        while (link.GetTelegramFromBuffer(&telegram, nullptr)) {
            if (telegram.m_errorCode == TelegramStructure::RESULT_OK)
                link.PassRcvTelegramToDlg(telegram);
        }
        QCoreApplication::processEvents();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QThread::msleep(10);
    }
}

} // namespace sendingtest
