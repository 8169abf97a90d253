#pragma once

#include <string>

// A plug-in's version information, compiled into the plug-in (corvane_add_plugin generates
// it from the NAME, VERSION and DESCRIPTION it is given, with the compiler's build date and
// time), and what GetPluginInfo reports from it.
//
// Header only: a plug-in needs nothing else to answer GetPluginInfo. Texts are UTF-8.
class CPluginVersionRecord {
public:
    // `buildDate` and `buildTime` as the compiler's __DATE__ ("Jan 13 2010") and __TIME__
    // ("09:47:07"). The texts must live as long as the record (string literals).
    constexpr CPluginVersionRecord(const char* productName, const char* productVersion,
                                   const char* fileDescription, const char* buildDate,
                                   const char* buildTime)
        : m_productName(productName), m_productVersion(productVersion),
          m_fileDescription(fileDescription), m_buildDate(buildDate), m_buildTime(buildTime) {}

    const char* ProductName() const { return m_productName; }
    const char* ProductVersion() const { return m_productVersion; }
    const char* FileDescription() const { return m_fileDescription; }

    // The build date and time joined by one space: "Jan 13 2010 09:47:07".
    std::string Created() const { return Text(m_buildDate) + " " + Text(m_buildTime); }

    // GetPluginInfo's answer: name, version, created and description are written and 0 is
    // returned; -1 (nothing written) when an output is missing or the record has no name.
    int FillPluginInfo(std::string* name, std::string* version, std::string* created,
                       std::string* description) const {
        if (!name || !version || !created || !description || Text(m_productName).empty())
            return -1;
        *name = Text(m_productName);
        *version = Text(m_productVersion);
        *created = Created();
        *description = Text(m_fileDescription);
        return 0;
    }

private:
    static std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

    const char* m_productName;
    const char* m_productVersion;
    const char* m_fileDescription;
    const char* m_buildDate;
    const char* m_buildTime;
};
