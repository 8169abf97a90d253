/*
 * Turns the compiled-in version record into the display texts. Each function builds its string
 * afresh on every call, and the composite texts are built from ProductVersion, so they agree with
 * it.
 */
#include "shell/VersionInfo.h"

#include "shell/CorvaneVersionConfig.h"

std::string CVersionInfo::ProductVersion() {
    return CORVANE_PRODUCT_VERSION;
}

std::string CVersionInfo::LegalCopyright() {
    return CORVANE_LEGAL_COPYRIGHT;
}

// __DATE__ and __TIME__ are fixed when this file is compiled, so they change only when this file
// is rebuilt.
std::string CVersionInfo::BuildDate() {
    return __DATE__;
}

std::string CVersionInfo::BuildTime() {
    return __TIME__;
}

std::string CVersionInfo::VersionText() {
    return "Corvane " + ProductVersion();
}

std::string CVersionInfo::CreatedText() {
    return CreatedText(BuildDate(), BuildTime());
}

std::string CVersionInfo::CreatedText(std::string_view date, std::string_view time) {
    std::string text = "Created:";
    text.append(date);
    text += ' ';
    text.append(time);
    return text;
}

std::string CVersionInfo::LegalNoticeText() {
    return LegalCopyright() + " ";
}

std::string CVersionInfo::SplashVersionText() {
    std::string text = VersionText();
    const std::string from = "Corvane ";
    // The prefix is replaced only when the text starts with it; otherwise the version text comes
    // back unchanged.
    if (text.compare(0, from.size(), from) == 0)
        text.replace(0, from.size(), "Version: ");
    return text;
}

std::string CVersionInfo::WindowClassName() {
    return "Corvane " + ProductVersion();
}
