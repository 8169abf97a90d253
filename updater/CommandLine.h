#pragma once

#include <optional>
#include <string>
#include <vector>

namespace updater {

// The update checker's command line: `app_name app_version [flag] [flag]`, each flag
// "-gui" or "-force" in any letter case and in any order. The first two arguments are
// always the name and the version; every argument, those two included, is compared with
// the flags. An argument after the first two that is no flag is a usage error.
class CCommandLine {
public:
    // `args` are the arguments without the program name. Nothing when their number is not
    // 2, 3 or 4, when app_name is no plain file name (empty, ".", ".." or holding a '/':
    // the name becomes a file name in the program's folder and must stay there), or when
    // a later argument is no flag; `error` (when given) then says which.
    static std::optional<CCommandLine> Parse(const std::vector<std::string>& args,
                                             std::string* error = nullptr);

    // A name that, with ".xml" appended, names a file inside one folder and nowhere else.
    static bool IsPlainFileName(const std::string& name);

    const std::string& AppName() const { return m_appName; }
    const std::string& AppVersion() const { return m_appVersion; }
    bool Gui() const { return m_gui; }
    bool Force() const { return m_force; }

private:
    std::string m_appName;
    std::string m_appVersion;
    bool m_gui = false;
    bool m_force = false;
};

} // namespace updater
