#pragma once
// The monitor's message boxes, questions and choosers for a program without a window: every
// message becomes lines on the error stream, every question is answered No and every chooser
// is cancelled, so that nothing waits for a user who is not there.

#include "messagebox/MessageService.h"
#include "monitor/LogFileUi.h"
#include "monitor/MonitorDialogs.h"

#include <functional>
#include <ostream>
#include <string>

namespace logger {

// One thread (the logger's main loop). Keeps a reference to the stream, which must outlive
// it. Before each message, BeforeMessage (when set) runs, so that a status line on the same
// terminal can get out of the way.
class CConsoleMessages final : public CMessageService,
                               public monitor::IMonitorDialogs,
                               public CLogFileUi {
public:
    explicit CConsoleMessages(std::ostream& out) : m_out(out) {}

    void SetBeforeMessage(std::function<void()> before) { m_before = std::move(before); }
    // Messages written so far.
    int MessageCount() const { return m_count; }

    // "corvane-logger: CAPTION: text" (the program's name for an empty caption); answers
    // as Escape would: Cancel, No, Abort or Ok.
    EMessageAnswer Show(const SMessage& message) override;

    void ShowMessage(const std::string& text, const std::string& caption,
                     monitor::MessageIcon icon) override;
    bool AskYesNo(const std::string& text, const std::string& caption, bool defaultNo) override;
    std::optional<std::string> ChooseFile(const monitor::FileDialogRequest& request) override;

    void ShowMessage(const std::string& text, const std::string& caption, Icon icon) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    std::optional<std::string> ChooseFolder(const std::string& title) override;
    bool OpenWithDesktop(const std::string& path) override;
    bool OpenInSpreadsheet(const std::string& file, const std::string& folder) override;
    void SetMainWindowTitle(const std::string& title) override;

    static constexpr const char* kProgram = "corvane-logger";

private:
    void Write(const std::string& caption, const std::string& text);

    std::ostream& m_out;
    std::function<void()> m_before;
    int m_count = 0;
};

} // namespace logger
