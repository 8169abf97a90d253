#pragma once

#include "updater/UpdateRecord.h"

#include <string>

namespace updater {

// Every text the update checker shows, on the console or in its windows. Console texts
// end with their line break.
class CUpdateMessages {
public:
    static constexpr const char* TOOL_NAME = "Renewer";
    static constexpr const char* TOOL_VERSION = "1.0.1.0";

    static std::string Usage();
    // For "--help" alone: the usage line, what the arguments and flags mean and the exit
    // status.
    static std::string Help();
    // For "--version" alone: the tool's version and that of the product it ships with.
    static std::string VersionReport();
    static std::string FrameworkFailed();
    static std::string NoBaseUrl(const std::string& appName);
    // The banner line, a line of 51 '-' and an empty line.
    static std::string Banner();
    static std::string DownloadFailed(const std::string& url);
    static std::string LoadFailed(const std::string& path);
    static std::string LatestVersion(const std::string& productName);
    static std::string NewUpdate(const std::string& productName);
    // The console line after NewUpdate: the version found and the installed one.
    static std::string NewVersionFound(const std::string& found, const std::string& installed);

    // The error box of "-gui" mode: a console message without its line break, followed
    // by the reason (when there is one) after an empty line.
    static std::string FailureBox(const std::string& message, const std::string& reason);

    // The message box text when the newest version is installed (its caption is
    // TOOL_NAME).
    static std::string LatestVersionBox(const std::string& productName);
    // The update window: its caption and the text of its large field, with "\r\n" line
    // breaks.
    static constexpr const char* UPDATE_WINDOW_CAPTION = "Renewer Tool";
    static std::string UpdateWindowText(const CUpdateRecord& record);
};

} // namespace updater
