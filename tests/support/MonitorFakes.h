#pragma once
// Fakes for the monitor engine's interfaces and a builder of received telegrams.

#include "monitor/ClickMessage.h"
#include "monitor/Clock.h"
#include "monitor/MonitorDialogs.h"
#include "monitor/ViolationActions.h"

#include "linkwell/BasicTelegram.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace monitortest {

// A local time on 13 January 2010 (no daylight-saving change nearby) plus `ms`.
inline SYSTEMTIME At(int ms) {
    SYSTEMTIME t;
    t.wYear = 2010;
    t.wMonth = 1;
    t.wDay = 13;
    const int base = ((9 * 60 + 45) * 60 + 27) * 1000; // 09:45:27.000
    const int total = base + ms;
    t.wHour = static_cast<WORD>(total / 3600000);
    t.wMinute = static_cast<WORD>(total / 60000 % 60);
    t.wSecond = static_cast<WORD>(total / 1000 % 60);
    t.wMilliseconds = static_cast<WORD>(total % 1000);
    return t;
}

class FakeClock final : public monitor::IClock {
public:
    SYSTEMTIME now = At(0);
    int reads = 0;
    SYSTEMTIME Now() override {
        ++reads;
        return now;
    }
    void Set(int ms) { now = At(ms); }
};

struct ShownMessage {
    std::string text;
    std::string caption;
    monitor::MessageIcon icon;
};

class FakeDialogs final : public monitor::IMonitorDialogs {
public:
    std::vector<ShownMessage> messages;
    std::vector<std::string> questions;
    std::deque<bool> answers;                       // next AskYesNo results; empty: Yes
    std::deque<std::optional<std::string>> choices; // next ChooseFile results; empty: cancel
    std::vector<monitor::FileDialogRequest> requests;

    void ShowMessage(const std::string& text, const std::string& caption,
                     monitor::MessageIcon icon) override {
        messages.push_back({text, caption, icon});
    }
    bool AskYesNo(const std::string& text, const std::string&, bool) override {
        questions.push_back(text);
        if (answers.empty())
            return true;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::string> ChooseFile(const monitor::FileDialogRequest& request) override {
        requests.push_back(request);
        if (choices.empty())
            return std::nullopt;
        auto choice = choices.front();
        choices.pop_front();
        return choice;
    }
};

// Records every action as one text, in order.
class FakeActions final : public monitor::IViolationActions {
public:
    std::vector<std::string> calls;
    std::vector<std::string> logLines;
    monitor::WindowHandle topLevel = 0; // returned for any title
    monitor::WindowHandle child = 0;    // returned for any button text

    void WriteLog(const std::string& text) override {
        logLines.push_back(text);
        calls.push_back("log");
    }
    // The click's messages at once, recorded in `calls`; the result before returning.
    void SendClick(const monitor::ClickTarget& target,
                   std::function<void(monitor::ClickResult)> done) override {
        Recorder recorder{*this};
        const monitor::ClickResult result = monitor::CClickMessage::Send(recorder, target);
        if (done)
            done(result);
    }
    void SetDtr(bool on) override { calls.push_back(on ? "dtr on" : "dtr off"); }
    void Beep() override { calls.push_back("beep"); }

private:
    struct Recorder final : monitor::IDesktopWindows {
        FakeActions& actions;
        explicit Recorder(FakeActions& a) : actions(a) {}
        monitor::WindowHandle FindTopLevelWindow(const std::string& title) override {
            actions.calls.push_back("find '" + title + "'");
            return actions.topLevel;
        }
        monitor::WindowHandle FindChildWindow(monitor::WindowHandle parent,
                                              const std::string& text) override {
            actions.calls.push_back("child " + std::to_string(parent) + " '" + text + "'");
            return actions.child;
        }
        void SendWindowMessage(monitor::WindowHandle window,
                               monitor::WindowMessage message) override {
            static const char* names[] = {"focus", "show", "click"};
            actions.calls.push_back(std::string(names[static_cast<int>(message)]) + " " +
                                    std::to_string(window));
        }
    };
};

// A received radio telegram (kind 0, L = 11) as it leaves the choice-index step: `org` is
// the ORG or choice index, the data bytes sit in frame bytes 4..7, the status in byte 12
// and a subtelegram count in byte 13.
inline TelegramStructure::BasicTelegram Radio(DWORD id, int org, BYTE status, DWORD data, int atMs,
                                              const char* typeName = "4BS", BYTE subtelegrams = 0) {
    TelegramStructure::BasicTelegram t;
    t.m_serialTelegram[0] = 0xA5;
    t.m_serialTelegram[1] = 0x5A;
    t.m_serialTelegram[2] = 0x0B;
    t.m_serialTelegram[3] = static_cast<BYTE>(org);
    for (int i = 0; i < 4; ++i)
        t.m_serialTelegram[4 + i] = static_cast<BYTE>(data >> (24 - 8 * i));
    for (int i = 0; i < 4; ++i)
        t.m_serialTelegram[8 + i] = static_cast<BYTE>(id >> (24 - 8 * i));
    t.m_serialTelegram[12] = status;
    t.m_serialTelegram[13] = subtelegrams;
    t.m_length = 11;
    t.m_org = static_cast<BYTE>(org);
    t.m_kind = 0;
    t.m_valid = TRUE;
    t.m_typeName = typeName;
    t.m_time = At(atMs);
    t.m_errorCode = 600;
    t.m_status = status;
    t.m_data = data;
    t.m_id = id;
    return t;
}

} // namespace monitortest
