#pragma once

#include <functional>
#include <string>

// Where a Corvane program keeps its settings file ("Corvane.ini") and the folder its path
// settings start from (the log and statistics folders default to "<base>/Log").
//
// - Portable: a "Corvane.ini" in the current directory wins, always. The settings file is
//   that one and the base folder is the current directory, as for a program run from an
//   unpacked or built folder.
// - User: an installed program (its folder holds the marker file INSTALLED_MARKER, which
//   only the install rules put there) with no "Corvane.ini" in the current directory keeps
//   its settings in "$XDG_CONFIG_HOME/corvane/Corvane.ini" and its logs under
//   "$XDG_DATA_HOME/corvane" (by default "~/.config" and "~/.local/share"). Relative XDG
//   values are ignored, as the XDG base directory rules say.
// - Otherwise (not installed, or no home folder known) the current directory is taken,
//   as in portable mode.
//
// Shared by every program that reads "Corvane.ini". A plain value: Decide() touches the
// file system only through the `exists` check; CreateFolders() is the only call that
// writes. Thread affinity: none.
class CSettingsLocation {
public:
    enum class EMode {
        Portable, // "Corvane.ini" in the current directory
        User,     // the user's XDG folders
        Current,  // the current directory, for want of an installation or a home folder
    };

    static constexpr const char* SETTINGS_FILE = "Corvane.ini";
    static constexpr const char* INSTALLED_MARKER = "Corvane.installed";
    static constexpr const char* FOLDER_NAME = "corvane";
    static constexpr const char* LOG_FOLDER_NAME = "Log";

    // What the decision depends on. Folders are absolute paths without a trailing '/';
    // empty means unknown or unset.
    struct SInputs {
        std::string currentFolder;
        std::string programFolder; // the folder that holds the running program file
        std::string home;
        std::string xdgConfigHome;
        std::string xdgDataHome;
    };
    using ExistsCheck = std::function<bool(const std::string& path)>;

    static CSettingsLocation Decide(const SInputs& inputs, const ExistsCheck& exists);
    // The inputs of this process: the current directory, the folder of /proc/self/exe and
    // the environment (HOME falls back to the password database).
    static SInputs InputsOfProcess();
    // Decide() for this process, checking the real file system.
    static CSettingsLocation OfProcess();

    EMode Mode() const { return m_mode; }
    // The settings file, absolute.
    const std::string& IniPath() const { return m_iniPath; }
    // The folder the path settings start from, absolute.
    const std::string& BaseFolder() const { return m_baseFolder; }

    // In User mode, creates the settings file's folder and "<base>/Log" (mode 0700 for new
    // folders, with missing parents), so that the settings can be saved and the log file
    // does not fall back to the current directory. Nothing to do in the other modes. False
    // with the reason in `error` when a folder could not be made.
    bool CreateFolders(std::string& error) const;

    // A read-only file the program ships beside itself, named by a setting such as
    // "CmdInterpret.ini": an absolute name, or a relative one that exists relative to
    // the current directory, is taken as it stands; otherwise the copy in the program's
    // folder when there is one; otherwise the name unchanged (its reader then reports it
    // missing).
    static std::string FindProgramFile(const std::string& name, const SInputs& inputs,
                                       const ExistsCheck& exists);
    // The same for this process.
    static std::string FindProgramFile(const std::string& name);

private:
    CSettingsLocation(EMode mode, std::string iniPath, std::string baseFolder);

    EMode m_mode;
    std::string m_iniPath;
    std::string m_baseFolder;
};
