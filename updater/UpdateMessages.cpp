/*
 * Builds every text the checker shows as a fresh std::string; the functions keep no state. Console
 * texts end with "\n", box texts have no final break, and the update window text uses "\r\n". Help
 * reuses Usage, FailureBox turns a console text into box text, and UpdateWindowText lays out a
 * whole CUpdateRecord.
 */
#include "updater/UpdateMessages.h"

namespace updater {

std::string CUpdateMessages::Usage() {
    return "Usage: renewer <app_name> <app_version> [-gui] [-force]\n";
}

std::string CUpdateMessages::Help() {
    // Begins with Usage so the usage line reads the same in both outputs.
    return Usage() +
           "\n"
           "Tells whether a newer version of the application app_name than app_version exists.\n"
           "app_name and app_version come first; the flags follow in any order and letter case.\n"
           "\n"
           "  -gui        report in a window instead of on the console\n"
           "  -force      download the description even when the local copy is from today\n"
           "  --help      print this help and exit\n"
           "  --version   print the version and exit\n"
           "\n"
           "Exit status: 1 a newer version exists, 0 the installed one is the newest, 255 for a\n"
           "wrong command line, no BaseURL, a failed download or a description that cannot be\n"
           "loaded.\n";
}

std::string CUpdateMessages::VersionReport() {
    // Joins tool name, tool version and the product version into a single line.
    return std::string(TOOL_NAME) + " " + TOOL_VERSION + " (Corvane " + CORVANE_PRODUCT_VERSION +
           ")\n";
}

std::string CUpdateMessages::NewVersionFound(const std::string& found,
                                             const std::string& installed) {
    return "Version " + found + " (installed: " + installed + ")\n";
}

std::string CUpdateMessages::FrameworkFailed() {
    return "Fatal Error: Qt initialization failed\n";
}

std::string CUpdateMessages::NoBaseUrl(const std::string& appName) {
    return "ERROR: BaseURL for " + appName + " not found in Renewer.ini\n";
}

std::string CUpdateMessages::Banner() {
    // The dash line has a fixed 51 characters; it does not follow the length of the banner text.
    return std::string(TOOL_NAME) + " " + TOOL_VERSION +
           " - checks for updates of an application\n" + std::string(51, '-') + "\n\n";
}

std::string CUpdateMessages::DownloadFailed(const std::string& url) {
    return "ERROR: Checking for update " + url + "\n";
}

std::string CUpdateMessages::LoadFailed(const std::string& path) {
    return "ERROR: Failed to load " + path + "\n";
}

std::string CUpdateMessages::LatestVersion(const std::string& productName) {
    return "You are using the latest version of " + productName + "\n";
}

std::string CUpdateMessages::NewUpdate(const std::string& productName) {
    return "New update is available for " + productName + "!\n";
}

std::string CUpdateMessages::FailureBox(const std::string& message, const std::string& reason) {
    std::string text = message;
    // Removes every trailing '\n' and '\r', so "ERROR: x\r\n" becomes "ERROR: x"; an empty reason
    // leaves only this trimmed message.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return reason.empty() ? text : text + "\n\n" + reason;
}

std::string CUpdateMessages::LatestVersionBox(const std::string& productName) {
    return "You are using the latest version of " + productName;
}

std::string CUpdateMessages::UpdateWindowText(const CUpdateRecord& record) {
    const std::string title = record.name + " " + record.version;
    // The '*' underline has as many bytes as the title: name "App" and version "2.0" give "App
    // 2.0" and "*******". Multibyte characters make the line longer than the text looks.
    return title + "\r\n" + std::string(title.size(), '*') + "\r\n" + "Date: " + record.date +
           "\r\n" + "\r\n" + "What's new:\r\n\r\n" + record.description;
}

} // namespace updater
