#pragma once
// Command line of the corvane-modulesim program.

#include "modulesim/SimulatorOptions.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace modulesim {

struct ProgramOptions {
    SimulatorOptions sim;
    bool help = false;
    bool version = false;
    bool quiet = false;
    size_t burstCount = 0; // numbered frames to send once a program has opened the port
    double burstRate = 0;  // frames per second; 0 = as fast as the port takes them
    // Serve the port on TCP as well (127.0.0.1:tcpPort), raw or RFC 2217.
    bool tcp = false;
    std::uint16_t tcpPort = 0;
    bool tcpRfc2217 = false;
};

class CommandLine {
public:
    // Parses the arguments that follow the program name. False with a one-line reason in
    // `error` for anything it does not understand; `out` is then unspecified. Without
    // --sender and --no-senders the default senders run (not in replay mode).
    static bool parse(const std::vector<std::string>& args, ProgramOptions& out,
                      std::string& error);

    // "KIND:ID:PERIOD_MS[:JITTER_MS]", ID hexadecimal with or without 0x.
    static bool parseSender(const std::string& spec, SenderConfig& out, std::string& error);

    // One sender of each kind, so that a newcomer sees live telegrams at once.
    static std::vector<SenderConfig> defaultSenders();

    static std::string usage(const std::string& programName);
};

} // namespace modulesim
