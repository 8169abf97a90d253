#pragma once

#include "messagebox/MessageService.h"
#include "updater/Downloader.h"
#include "updater/RenewerFolders.h"
#include "updater/UpdateUi.h"

#include <ctime>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace updater {

// One run of the update checker: reads the command line, the application's BaseURL from
// "Renewer.ini", fetches the description file of the newest version (at most once a
// calendar day unless forced), compares versions and reports the result on the console
// or, in "-gui" mode, through the windows.
//
// Exit codes (Run's result): EXIT_NEWER when a newer version exists, EXIT_LATEST when the
// installed version is the newest (or newer), EXIT_FAILED for a wrong command line, a
// windowing framework that cannot start, no BaseURL, a failed download or a description
// that cannot be loaded. A process that returns EXIT_FAILED ends with status 255.
//
// Every failure prints its message on the console. In "-gui" mode the last three also
// show it in an error box (caption TOOL_NAME), a failed download with its reason, since
// a check started from a menu would otherwise end without a visible word.
//
// Single-threaded; borrows everything it is given by reference for its lifetime.
class CRenewer {
public:
    static constexpr int EXIT_NEWER = 1;
    static constexpr int EXIT_LATEST = 0;
    static constexpr int EXIT_FAILED = -1;

    static constexpr const char* SETTINGS_FILE = "Renewer.ini";
    static constexpr const char* BASE_URL_KEY = "BaseURL";
    // The settings reader's buffer: the BaseURL is cut to one character less.
    static constexpr std::size_t BASE_URL_BUFFER = 260;

    // `out` receives the console texts (standard output); `diagnostics` the reason of a
    // failed download (standard error); `messages` the error boxes of "-gui" mode, used only
    // after the framework has started. `folders` tell where "Renewer.ini" and the local
    // description files lie. `now` gives the current time for the once-a-day rule.
    CRenewer(IDownloader& downloader, IUpdateUi& ui, CMessageService& messages, std::ostream& out,
             std::ostream& diagnostics, CRenewerFolders folders, std::function<std::time_t()> now);

    // `args` without the program name.
    int Run(const std::vector<std::string>& args);

    // Path of a file in the program folder.
    std::string PathInFolder(const std::string& fileName) const;
    // Path of a file in `folder`.
    static std::string PathIn(const std::string& folder, const std::string& fileName);

private:
    std::string ReadBaseUrl(const std::string& appName) const;
    // The local copy's path in `localPath`; false with the reason in `error`.
    bool ObtainDescription(const std::string& url, const std::string& fileName, bool force,
                           std::string& localPath, std::string& error);
    // Reports a failure: `message` on the console, `reason` (when there is one) on the
    // diagnostics stream, both in an error box in "-gui" mode. Returns EXIT_FAILED.
    int Fail(bool gui, const std::string& message, const std::string& reason = std::string());
    void Print(const std::string& text);

    IDownloader& m_downloader;
    IUpdateUi& m_ui;
    CMessageService& m_messages;
    std::ostream& m_out;
    std::ostream& m_diagnostics;
    CRenewerFolders m_folders;
    std::function<std::time_t()> m_now;
};

} // namespace updater
