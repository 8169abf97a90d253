/*
 * Every notice, question and message box of the windowless logger goes through Write, which runs
 * the before-message callback (when set), counts the message and prints one flushed line
 * "corvane-logger: caption: text". Questions are answered No, the file and folder choosers return
 * no choice, and opening with the desktop or a spreadsheet reports failure, so no call waits for
 * input.
 */
#include "logger/ConsoleMessages.h"

namespace logger {

void CConsoleMessages::Write(const std::string& caption, const std::string& text) {
    if (m_before)
        m_before();
    ++m_count;
    // An empty caption is replaced by monitor::kProgramName, so each line has three
    // colon-separated parts.
    m_out << kProgram << ": " << (caption.empty() ? monitor::kProgramName : caption) << ": " << text
          << '\n';
    // Flushing after each line puts the message on the terminal at once, before whatever the
    // caller does next.
    m_out.flush();
}

EMessageAnswer CConsoleMessages::Show(const SMessage& message) {
    Write(message.caption, message.text);
    switch (message.buttons) {
    case EMessageButtons::Ok:
        return EMessageAnswer::Ok;
    case EMessageButtons::YesNo:
        return EMessageAnswer::No;
    case EMessageButtons::AbortRetryIgnore:
        return EMessageAnswer::Abort;
    // Any other button set gets Cancel.
    default:
        return EMessageAnswer::Cancel;
    }
}

void CConsoleMessages::ShowMessage(const std::string& text, const std::string& caption,
                                   monitor::MessageIcon) {
    Write(caption, text);
}

bool CConsoleMessages::AskYesNo(const std::string& text, const std::string& caption, bool) {
    // The appended note tells the reader which answer was taken without asking anyone; the icon
    // and the default choice are ignored.
    Write(caption, text + " (answered No)");
    return false;
}

std::optional<std::string> CConsoleMessages::ChooseFile(const monitor::FileDialogRequest&) {
    return std::nullopt;
}

void CConsoleMessages::ShowMessage(const std::string& text, const std::string& caption, Icon) {
    Write(caption, text);
}

bool CConsoleMessages::AskYesNo(const std::string& text, const std::string& caption) {
    Write(caption, text + " (answered No)");
    return false;
}

std::optional<std::string> CConsoleMessages::ChooseFolder(const std::string&) {
    return std::nullopt;
}

bool CConsoleMessages::OpenWithDesktop(const std::string&) {
    return false;
}

bool CConsoleMessages::OpenInSpreadsheet(const std::string&, const std::string&) {
    return false;
}

void CConsoleMessages::SetMainWindowTitle(const std::string&) {}

} // namespace logger
