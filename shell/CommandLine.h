#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the command line asks of the program.
struct SCommandLineOptions {
    std::string port;        // --port DEVICE: preselected in the port combo; empty for none
    bool connect = false;    // --connect: connect once the main window is up
    bool showSplash = true;  // --no-splash clears it
    bool updateCheck = true; // --no-update-check clears it: no update check at start-up
};

// Parses the program's own options. Qt's options (-platform, -style, ...) are taken out by
// QApplication before the final parse; the early parse, made before a display is needed,
// skips what it does not know so that --help and --version work anywhere.
class CCommandLine {
public:
    enum class EAction { Run, Help, Version, Error };
    struct SResult {
        EAction action = EAction::Run;
        SCommandLineOptions options;
        std::string error; // for EAction::Error: what was wrong
    };

    // `args` without the program name. --help (-h) and --version end the parse at once.
    // Unknown options and stray arguments are errors unless `skipUnknown` is set.
    static SResult Parse(const std::vector<std::string>& args, bool skipUnknown = false);
    static std::string Usage(std::string_view program);
    // "Corvane 4.1.0.0" and the build date, one line each.
    static std::string VersionReport();
};
