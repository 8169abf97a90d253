/*
 * Runs the log file commands of the monitor against three borrowed objects: the log file writer,
 * the settings store and the window interface. CreateLogFile and ClearLogFile both open the file
 * and write the header built by HeaderText, choosing CSV or table form from the m_bFileExcel
 * setting, and WriteFooter appends FooterText. The view and folder commands check the path first
 * and report a missing path or a failed start through ShowOpenFailure, with texts from
 * COpenFailureText. Failures are reported in message boxes on the window interface and as return
 * values.
 */
#include "monitor/LogFileActions.h"

#include "monitor/OpenFailureText.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

// A filesystem error, such as a path that cannot be queried, is swallowed and reads as false, so
// callers report it as a missing path.
bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

} // namespace

CLogFileActions::CLogFileActions(CLogFile& log, CSettingsStore& settings, CLogFileUi& ui,
                                 std::string programName)
    : m_log(log), m_settings(settings), m_ui(ui), m_programName(std::move(programName)) {}

std::string CLogFileActions::HeaderText(std::string_view programName, bool csv) {
    // Three line feeds leave two blank lines between the creator line and the column titles.
    std::string text = "File created by " + std::string(programName) + "\n\n\n";
    if (csv) {
        text += "No |Date |Time |Milisec |Choice Idx|ID |Data |Status |Subtel |CHKser |CHKser "
                "|TimeDif |TimeMean |Dev | TelType\n";
        text += " |[yy:mm:dd]|[hh:mm:ss]|[ms]|(hex)|(hex)|(hex)|(hex)|(dec)|(hex)||[s]|[s]|[s]||\n";
    } else {
        text += "   No   |    Date    |     Time      |Cho |    ID    |    Data     |Sta |Sub "
                "|CHKser|CHKser| TimeDif | TimeMean |   Dev   |TelType\n";
        text += "        | [yy:mm:dd] | [hh:mm:ss,ms] |hex |   (hex)  |    (hex)    |tus |tel "
                "|(hex) |      |   [s]   |    [s]   |   [s]   |       \n";
        // Only the table form gets the 130-dash rule under its titles; the CSV form ends after the
        // unit line.
        text += std::string(130, '-') + "\n";
    }
    return text;
}

std::string CLogFileActions::IndentComment(std::string_view comment) {
    const std::string indent = "\n" + std::string(COMMENT_INDENT, ' ');
    std::string out;
    for (std::size_t i = 0; i < comment.size(); ++i) {
        const char c = comment[i];
        // Carriage return plus line feed counts as one break and a lone carriage return as
        // another, so "a\r\nb\rc" gives "a", "b" and "c", each later part starting with a line
        // feed and COMMENT_INDENT blanks.
        if (c == '\r') {
            if (i + 1 < comment.size() && comment[i + 1] == '\n') {
                ++i;
            }
            out += indent;
        } else if (c == '\n') {
            out += indent;
        } else {
            out += c;
        }
    }
    return out;
}

std::string CLogFileActions::FooterText(std::string_view receiverType, std::string_view port,
                                        std::string_view filterDescription,
                                        std::string_view comment) {
    std::string text = "\nReceiver Type           : " + std::string(receiverType) + "\n";
    text += "Com port                : " + std::string(port) + "\n";
    // The filter description is written as given, with no label in front of it.
    text += std::string(filterDescription) + "\n";
    text += "Comments                : " + IndentComment(comment) + "\n\n";
    return text;
}

void CLogFileActions::ShowInitError(int systemError) {
    std::string text = "CRITICAL ERROR: Problem with initializing log file '" + m_log.GetFolder() +
                       m_log.GetFileName() +
                       "'!\nFailed to start receiving. Try to change the Log file path.";
    // Only the system knows whether the folder is missing, read-only or full.
    if (systemError != 0)
        text += "\nReason: " + std::generic_category().message(systemError);
    m_ui.ShowMessage(text, CAPTION_LOG_ERROR, CLogFileUi::Icon::Warning);
}

bool CLogFileActions::CreateLogFile() {
    // errno is cleared first so ShowInitError reports only an error raised by this open or write,
    // not one left from earlier calls; with 0 it adds no reason.
    errno = 0;
    // The header is written only when the open succeeded; any Write result other than
    // LOG_WRITE_ERROR counts as success.
    if (m_log.Open(true, false) != CLogFile::LOG_OK ||
        m_log.Write(HeaderText(m_programName, m_settings.m_bFileExcel != 0)) ==
            CLogFile::LOG_WRITE_ERROR) {
        ShowInitError(errno);
        return false;
    }
    return true;
}

int CLogFileActions::WriteFooter(std::string_view receiverType, std::string_view port,
                                 std::string_view filterDescription, std::string_view comment) {
    const int result = m_log.Write(FooterText(receiverType, port, filterDescription, comment));
    if (result == CLogFile::LOG_WRITE_ERROR) {
        m_ui.ShowMessage("CRITICAL ERROR: Log file '" + m_log.GetFolder() + m_log.GetFileName() +
                             "' can't be opened! The comment's couldn't be saved.",
                         CAPTION_LOG_ERROR, CLogFileUi::Icon::Warning);
    }
    return result;
}

CLogFileActions::ClearResult CLogFileActions::ClearLogFile(ClearQuestion question) {
    // Checked before asking, so without a file the user sees no question.
    if (!m_log.HasFile()) {
        return ClearResult::NoFile;
    }
    const char* text =
        question == ClearQuestion::LogFile
            ? "Are you sure yo want to clear the LOG file?\nThe statistical window and the log "
              "window will stay intact."
            : "Log window and Statistical window is cleared.\nDo you want to clear ALSO the LOG "
              "file?";
    if (!m_ui.AskYesNo(text, CAPTION_QUESTION)) {
        return ClearResult::Declined;
    }
    // Same sequence as CreateLogFile with other Open arguments, so a failed clear shows the same
    // initialisation message.
    errno = 0;
    if (m_log.Open(false, true) != CLogFile::LOG_OK ||
        m_log.Write(HeaderText(m_programName, m_settings.m_bFileExcel != 0)) ==
            CLogFile::LOG_WRITE_ERROR) {
        ShowInitError(errno);
        return ClearResult::Failed;
    }
    return ClearResult::Cleared;
}

bool CLogFileActions::SetLogPath() {
    const std::optional<std::string> folder = m_ui.ChooseFolder(FOLDER_CHOOSER_TITLE);
    if (!folder) {
        return false;
    }
    std::error_code ec;
    std::filesystem::current_path(*folder, ec); // a folder we cannot enter is caught below
    // The setting takes the chosen folder even when entering it failed; the title is built from
    // the log's folder after CheckFolder, not from the chosen text.
    m_settings.m_sLogFilePath = *folder;
    m_log.CheckFolder();
    m_ui.SetMainWindowTitle(m_programName + " - " + m_log.GetFolder() + m_log.GetFileName());
    return true;
}

void CLogFileActions::ShowOpenFailure(const std::string& text) {
    m_ui.ShowMessage(text, "", CLogFileUi::Icon::Warning);
}

bool CLogFileActions::ViewCurrentLogFile() {
    if (!m_log.HasFile()) {
        return false;
    }
    const std::string path = m_log.GetFullPath();
    // The CSV setting picks both the program that opens the file and the wording of a failure
    // message.
    const bool csv = m_settings.m_bFileExcel != 0;
    const auto kind = csv ? COpenFailureText::EKind::CsvFile : COpenFailureText::EKind::TextFile;
    if (!Exists(path)) {
        ShowOpenFailure(COpenFailureText::Missing("log file", path, kind));
        return false;
    }
    const bool opened =
        csv ? m_ui.OpenInSpreadsheet(path, m_log.GetFolder()) : m_ui.OpenWithDesktop(path);
    if (!opened) {
        ShowOpenFailure(COpenFailureText::NoHandler("log file", path, kind));
    }
    return opened;
}

bool CLogFileActions::OpenFolder(const char* what, const std::string& folder) {
    if (!Exists(folder)) {
        ShowOpenFailure(COpenFailureText::Missing(what, folder, COpenFailureText::EKind::Folder));
        return false;
    }
    if (!m_ui.OpenWithDesktop(folder)) {
        ShowOpenFailure(COpenFailureText::NoHandler(what, folder, COpenFailureText::EKind::Folder));
        return false;
    }
    return true;
}

bool CLogFileActions::OpenLogFolder() {
    // Takes the folder straight from m_sLogFilePath, which SetLogPath updates, rather than from
    // the open log file.
    return OpenFolder("log folder", m_settings.m_sLogFilePath);
}

bool CLogFileActions::OpenStatFolder() {
    return OpenFolder("statistics folder", m_settings.m_sStatFilePath);
}
