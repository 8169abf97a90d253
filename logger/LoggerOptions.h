#pragma once
// The command line of corvane-logger: options in the style of the field's command-line
// tools (long options with a separate value, "--" ends the options), turned into the run's
// settings, with the usage text and the exit codes.

#include "site/publish/CommandLinePublishOptions.h"

#include "linkwell/Types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace logger {

// Exit codes of corvane-logger; the usage text lists them.
enum ExitCode : int {
    EXIT_DONE = 0,         // ended by a signal, --duration or --count; files complete
    EXIT_START_FAILED = 1, // the port or the log file could not be opened; nothing received
    EXIT_USAGE = 2,        // bad command line, settings, filter file or folder
    EXIT_LOG_FAILED = 3,   // received to the end, but the log or statistics file failed
    EXIT_PORT_LOST = 4,    // the port went away without reconnection; files complete
};

struct SLoggerOptions {
    std::string settingsFile = "Corvane.ini"; // --settings; unchanged: where the window has its own
    std::optional<std::string> port;          // --port; else m_sComPortNum
    std::optional<DWORD> baud;                // --baud; else m_iUsedSerialBaudRateIndex
    std::optional<bool> csv;                  // --csv / --text; else m_bFileExcel
    std::optional<std::string> module;        // --module; else m_sReceiverType
    std::optional<std::string> logDir;        // --log-dir; else m_sLogFilePath
    std::optional<bool> reconnect;            // --reconnect / --no-reconnect
    std::string filterFile;                   // --filter
    std::string statFile;                     // --stat-file
    std::string comment;                      // --comment
    // --time-limit ID=MS, repeatable: the time limit of a sender (hexadecimal ID), as typed
    // into the window's statistics list.
    std::vector<std::pair<DWORD, int>> timeLimits;
    double durationSeconds = 0; // --duration; 0: no limit
    std::uint64_t count = 0;    // --count; 0: no limit
    // Publishing to a site on a broker (empty mqttUrl: none). Only names and numbers: the
    // files are checked and read when the run is prepared (see PublishSettings.h).
    std::string mqttUrl;                     // --mqtt mqtt[s]://host[:port]/site
    std::string mqttCaFile;                  // --mqtt-cafile; mqtts:// only
    std::optional<std::string> mqttReceiver; // --mqtt-receiver; else the host name
    std::optional<std::size_t> mqttQueue;    // --mqtt-queue; else the publisher's bound
    std::string mqttCredentials;             // --mqtt-credentials; else the environment
    std::string mqttProfiles;                // --mqtt-profiles; else profiles.xml found
    bool quiet = false;                      // --quiet
    bool help = false;                       // --help
    bool version = false;                    // --version
};

struct SParseResult {
    SLoggerOptions options;
    std::string error; // empty when the command line was good
};

// Stateless.
class CLoggerOptions {
public:
    // argv[0] is the program name. Every problem is reported with the option it concerns.
    static SParseResult Parse(const std::vector<std::string>& args);
    static std::string Usage();
    // The module type names, quoted, between `separator`s.
    static std::string ModuleTypeNames(const std::string& separator);
    // "--duration": seconds, or a number with the unit s, m, h or d ("90", "15m", "2.5h").
    // Nothing for anything else or a value not above 0.
    static std::optional<double> ParseDuration(const std::string& text);
    // "--time-limit": "ID=MS" with a hexadecimal ID (0x optional) and milliseconds above 0.
    static std::optional<std::pair<DWORD, int>> ParseTimeLimit(const std::string& text);
    // The publishing options of `options` (see CCommandLinePublishOptions::Resolve).
    static site::SPublishCommandLine PublishCommandLine(const SLoggerOptions& options);
};

} // namespace logger
