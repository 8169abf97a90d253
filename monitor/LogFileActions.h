#pragma once

#include "monitor/LogFile.h"
#include "monitor/LogFileUi.h"
#include "monitor/SettingsStore.h"

#include <string>
#include <string_view>

// The monitor's commands around the log file: creating it with its header at the first
// connect, the footer at disconnect, "Clear Log File", "Set Log path", viewing the file and
// opening the log and statistics folders. Everything that needs a window goes through
// CLogFileUi. The referenced objects must outlive this one.
//
// Thread affinity: the user-interface thread.
class CLogFileActions {
public:
    static constexpr const char* CAPTION_LOG_ERROR = "CRITICAL ERROR MODUL LOG";
    static constexpr const char* CAPTION_QUESTION = "CORVANE QUESTION";
    static constexpr const char* FOLDER_CHOOSER_TITLE = "All Folders Automatically Recursed.";
    // Width of "Comments                : ", under which comment continuation lines start.
    static constexpr std::size_t COMMENT_INDENT = 26;

    enum class ClearQuestion {
        LogFile, // "Clear Log File"
        All,     // "Clear All", after the windows have been cleared
    };
    enum class ClearResult {
        NoFile,   // no log file yet: nothing asked, nothing done
        Declined, // the user answered No
        Cleared,  // emptied and the header written again
        Failed,   // emptying or the header failed; the error message has been shown
    };

    CLogFileActions(CLogFile& log, CSettingsStore& settings, CLogFileUi& ui,
                    std::string programName);

    // The header lines, in text-table form (Write() converts them in CSV mode).
    static std::string HeaderText(std::string_view programName, bool csv);
    // Receiver type, port, filter description and comment as appended at disconnect.
    static std::string FooterText(std::string_view receiverType, std::string_view port,
                                  std::string_view filterDescription, std::string_view comment);
    // Every line break of the comment becomes a line feed followed by COMMENT_INDENT blanks.
    static std::string IndentComment(std::string_view comment);

    // First connect of the run: a new file and its header. false (after the error message)
    // when either fails; the connect must then stop.
    bool CreateLogFile();
    // Appends the footer; returns the result of CLogFile::Write (an error message has been
    // shown for LOG_WRITE_ERROR).
    int WriteFooter(std::string_view receiverType, std::string_view port,
                    std::string_view filterDescription, std::string_view comment);
    // Asks the question for `question`; on Yes empties the file and writes the header.
    ClearResult ClearLogFile(ClearQuestion question);
    // Folder chooser; the chosen folder becomes the current directory and the log folder
    // (validated), and the main window title shows it. false when cancelled. The open file
    // is not changed.
    bool SetLogPath();
    // Opens the log file: CSV in a spreadsheet program, text with its associated program.
    // false when there is no file yet (nothing shown), or after a message that names the
    // file and says what to do when it is gone or nothing could be started.
    bool ViewCurrentLogFile();
    // Open the log folder and the statistics folder in the file manager; false after a
    // message as for ViewCurrentLogFile.
    bool OpenLogFolder();
    bool OpenStatFolder();

private:
    // The prescribed message, followed by the system's text of `systemError` (an errno
    // value; 0 adds nothing).
    void ShowInitError(int systemError);
    bool OpenFolder(const char* what, const std::string& folder);
    void ShowOpenFailure(const std::string& text);

    CLogFile& m_log;
    CSettingsStore& m_settings;
    CLogFileUi& m_ui;
    std::string m_programName;
};
