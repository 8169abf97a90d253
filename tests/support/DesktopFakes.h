#pragma once
// Recording stand-ins for other programs' windows and for the port's DTR line.

#include "monitor/DesktopWindows.h"

#include "FakeDevice.h"
#include "linkwell/DeviceFunctions.h"

#include <mutex>
#include <string>
#include <vector>

namespace monitortest {

// Answers every search with the handles set by the test and records each call. The window's
// clicks call it on their worker thread: Calls() reads the record meanwhile; `calls` only
// when no click runs.
class FakeWindows final : public monitor::IDesktopWindows {
public:
    std::vector<std::string> calls;
    monitor::WindowHandle topLevel = 0;
    monitor::WindowHandle child = 0;

    std::vector<std::string> Calls() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return calls;
    }

    monitor::WindowHandle FindTopLevelWindow(const std::string& title) override {
        Record("find '" + title + "'");
        return topLevel;
    }
    monitor::WindowHandle FindChildWindow(monitor::WindowHandle parent,
                                          const std::string& text) override {
        Record("child " + std::to_string(parent) + " '" + text + "'");
        return child;
    }
    void SendWindowMessage(monitor::WindowHandle window, monitor::WindowMessage message) override {
        static const char* names[] = {"focus", "show", "click"};
        Record(std::string(names[static_cast<int>(message)]) + " " + std::to_string(window));
    }

private:
    void Record(std::string call) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        calls.push_back(std::move(call));
    }
    mutable std::mutex m_mutex;
};

// A serial back end that records the DTR switching it is asked for ("on"/"off") and
// answers with `dtrResult`.
class DtrDevice final : public CFakeDevice {
public:
    std::vector<std::string>* dtr = nullptr;
    BOOL dtrResult = TRUE;

    explicit DtrDevice(std::vector<std::string>& record) : dtr(&record) {}
    BOOL IsFuncSupported(DWORD id) override { return id == FN_SERIAL_SET_DTR ? TRUE : FALSE; }
    BOOL CallFunction(DWORD id, void* args) override {
        if (id != FN_SERIAL_SET_DTR)
            return FALSE;
        dtr->push_back(static_cast<const BYTE*>(args)[0] ? "on" : "off");
        return dtrResult;
    }
};

} // namespace monitortest
