#pragma once

#include <string>
#include <string_view>

// The program's version record (compiled in) and the texts built from it for the About
// box, the splash window, the window class and the update check.
class CVersionInfo {
public:
    // "4.1.0.0".
    static std::string ProductVersion();
    static std::string LegalCopyright();
    // Date and time this file was compiled, as "Jan 13 2010" and "09:45:27".
    static std::string BuildDate();
    static std::string BuildTime();

    // "Corvane " + ProductVersion().
    static std::string VersionText();
    // "Created:" + date + " " + time (no blank after the colon).
    static std::string CreatedText();
    static std::string CreatedText(std::string_view date, std::string_view time);
    // LegalCopyright() followed by one blank.
    static std::string LegalNoticeText();
    // The version text with "Corvane " replaced by "Version: ".
    static std::string SplashVersionText();
    // The main window's class name, "Corvane " + ProductVersion().
    static std::string WindowClassName();
};
