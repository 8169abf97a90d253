/*
 * Turns the program's argument list into ProgramOptions. parse walks the arguments once, setting
 * fields and noting in local flags the options whose meaning depends on others, then checks the
 * combinations and fills in default senders. Values go through the small parsers in the unnamed
 * namespace, which accept only the exact text forms the error messages describe; parseSender
 * splits each --sender spec with split and reuses them. Every failure stops at the first problem
 * and leaves a one-line message in error. usage returns the help text for the same options.
 */
#include "modulesim/CommandLine.h"

#include "modulesim/ModuleSimulator.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace modulesim {

namespace {

// Accepts decimal digits only. The explicit check is needed because strtoull would also take
// leading spaces, a plus sign, or a minus that wraps around. errno catches values beyond unsigned
// long long, and max gives each option its own range: "86400001" fails against MAX_PERIOD_MS.
// value may be written even when false is returned.
bool parseUnsigned(const std::string& text, unsigned long long max, unsigned long long& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoull(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value <= max;
}

// Takes one to eight hex digits with an optional 0x or 0X prefix, so every accepted value fits in
// 32 bits and strtoul needs no error check: "0xA1B001" gives 0x00A1B001. A bare "0x" keeps its
// prefix, since the prefix is only stripped from longer text, and then fails on the x.
bool parseHexId(std::string text, DWORD& value) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.erase(0, 2);
    if (text.empty() || text.size() > 8 ||
        text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    value = static_cast<DWORD>(std::strtoul(text.c_str(), nullptr, 16));
    return true;
}

// Takes a fraction from 0 to 1 inclusive. strtod alone would also accept nan, inf and leading
// spaces; isfinite rejects the first two, and an underflow such as 1e-400 sets errno and fails.
bool parseRate(const std::string& text, double& value) {
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(value) && value >= 0.0 && value <= 1.0;
}

// Names must match exactly, in lower case; on failure kind is left as it was.
bool parseKind(const std::string& text, SenderKind& kind) {
    static const std::pair<const char*, SenderKind> kinds[] = {
        {"pushbutton", SenderKind::Pushbutton}, {"temperature", SenderKind::Temperature},
        {"contact", SenderKind::Contact},       {"windowhandle", SenderKind::WindowHandle},
        {"repeated", SenderKind::Repeated},
    };
    for (const auto& [name, k] : kinds) {
        if (text == name) {
            kind = k;
            return true;
        }
    }
    return false;
}

// Splits on every separator and keeps empty parts: "a::b" gives a, empty, b. getline drops an
// empty last part, so a trailing separator adds one here: "a:b:" gives three parts, and
// parseSender then rejects the empty field. Empty text gives no parts.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

// One day in milliseconds, the largest sender period or jitter. It stays below INT_MAX, so the
// casts in parseSender cannot overflow.
constexpr unsigned long long MAX_PERIOD_MS = 24ull * 3600 * 1000;
// One hour in milliseconds, the bound for --error-gap and --settle.
constexpr unsigned long long MAX_MS = 3600000;

} // namespace

// Parses KIND:ID:PERIOD_MS[:JITTER_MS] into a fresh SenderConfig and copies it to out only when
// every field passed, so out is untouched on error. For example "contact:0xA1B003:7000:2000"
// yields a contact sender with ID 0x00A1B003, period 7000 and jitter 2000. A missing jitter stays
// 0.
bool CommandLine::parseSender(const std::string& spec, SenderConfig& out, std::string& error) {
    const std::vector<std::string> parts = split(spec, ':');
    if (parts.size() < 3 || parts.size() > 4) {
        error = "--sender '" + spec + "': expected KIND:ID:PERIOD_MS[:JITTER_MS]";
        return false;
    }
    SenderConfig s;
    if (!parseKind(parts[0], s.kind)) {
        error = "--sender '" + spec + "': unknown kind '" + parts[0] +
                "' (pushbutton, temperature, contact, windowhandle, repeated)";
        return false;
    }
    if (!parseHexId(parts[1], s.id)) {
        error = "--sender '" + spec + "': ID '" + parts[1] + "' is not a hexadecimal 32-bit number";
        return false;
    }
    unsigned long long period = 0;
    if (!parseUnsigned(parts[2], MAX_PERIOD_MS, period)) {
        error = "--sender '" + spec + "': period '" + parts[2] +
                "' is not a whole number of milliseconds (0 to " + std::to_string(MAX_PERIOD_MS) +
                ")";
        return false;
    }
    unsigned long long jitter = 0;
    if (parts.size() == 4 && !parseUnsigned(parts[3], MAX_PERIOD_MS, jitter)) {
        error = "--sender '" + spec + "': jitter '" + parts[3] +
                "' is not a whole number of milliseconds";
        return false;
    }
    // Each period varies by up to plus or minus the jitter, so the jitter may not exceed the
    // period; with period 0 only jitter 0 passes.
    if (jitter > period) {
        error = "--sender '" + spec + "': jitter must not exceed the period";
        return false;
    }
    s.periodMs = static_cast<int>(period);
    s.jitterMs = static_cast<int>(jitter);
    out = s;
    return true;
}

// parse uses this list when no --sender or --no-senders was given, in any mode other than replay
// and sensor. It holds one sender for each of the five kinds parseKind accepts.
std::vector<SenderConfig> CommandLine::defaultSenders() {
    return {
        {SenderKind::Pushbutton, 0x00A1B001, 3000, 1000},
        {SenderKind::Temperature, 0x00A1B002, 5000, 1000},
        {SenderKind::Contact, 0x00A1B003, 7000, 2000},
        {SenderKind::WindowHandle, 0x0010036A, 4000, 1000},
        {SenderKind::Repeated, 0x00A1B005, 6000, 1000},
    };
}

// Starts from a default ProgramOptions, so nothing from an earlier call survives. Repeated options
// overwrite each other, except --sender, which appends. modeGiven, noSenders, rateGiven and
// tcpProtocolGiven record what was stated explicitly, because the checks after the loop cannot
// tell a default value from a chosen one.
bool CommandLine::parse(const std::vector<std::string>& args, ProgramOptions& out,
                        std::string& error) {
    out = ProgramOptions{};
    bool modeGiven = false;
    bool noSenders = false;
    bool rateGiven = false;
    bool tcpProtocolGiven = false;

    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        // Only long options may carry an inline value: "--mode=replay" is split into name and
        // value, while "-h=1" stays whole and ends as an unknown option. An empty inline value, as
        // in "--symlink=", still counts as given.
        if (name.rfind("--", 0) == 0) {
            if (const auto eq = name.find('='); eq != std::string::npos) {
                value = name.substr(eq + 1);
                name.erase(eq);
                hasValue = true;
            }
        }
        // Switch options reject an inline value; the message names the long form even when the
        // short one was used.
        auto flag = [&](const char* n) {
            if (hasValue) {
                error = std::string("option ") + n + " takes no value";
                return false;
            }
            return true;
        };
        // Takes the inline value if there is one. Otherwise it consumes the next argument by
        // advancing i, whatever that argument looks like: "--replay --loop" plays a file named
        // --loop.
        auto needValue = [&]() {
            if (hasValue)
                return true;
            if (i + 1 >= args.size()) {
                error = "option " + name + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        unsigned long long number = 0;

        if (name == "--help" || name == "-h") {
            if (!flag("--help"))
                return false;
            out.help = true;
        } else if (name == "--version") {
            if (!flag("--version"))
                return false;
            out.version = true;
        } else if (name == "--quiet" || name == "-q") {
            if (!flag("--quiet"))
                return false;
            out.quiet = true;
        } else if (name == "--no-senders") {
            if (!flag("--no-senders"))
                return false;
            noSenders = true;
        } else if (name == "--loop") {
            if (!flag("--loop"))
                return false;
            out.sim.replayLoop = true;
        } else if (name == "--mode") {
            if (!needValue())
                return false;
            if (value == "transceiver")
                out.sim.mode = ModuleMode::Transceiver;
            else if (value == "receiver")
                out.sim.mode = ModuleMode::ReceiverWithSubtelegrams;
            else if (value == "replay")
                out.sim.mode = ModuleMode::Replay;
            else if (value == "sensor")
                out.sim.mode = ModuleMode::SensorModule;
            else {
                error = "--mode '" + value + "': expected transceiver, receiver, replay or sensor";
                return false;
            }
            modeGiven = true;
        } else if (name == "--sender") {
            if (!needValue())
                return false;
            SenderConfig s;
            if (!parseSender(value, s, error))
                return false;
            out.sim.senders.push_back(s);
        } else if (name == "--checksum-errors" || name == "--framing-errors") {
            if (!needValue())
                return false;
            double rate = 0;
            if (!parseRate(value, rate)) {
                error = name + " '" + value + "': expected a fraction from 0 to 1";
                return false;
            }
            (name == "--checksum-errors" ? out.sim.checksumErrorRate : out.sim.framingErrorRate) =
                rate;
        } else if (name == "--error-gap" || name == "--settle") {
            if (!needValue())
                return false;
            if (!parseUnsigned(value, MAX_MS, number)) {
                error = name + " '" + value + "': expected whole milliseconds (0 to " +
                        std::to_string(MAX_MS) + ")";
                return false;
            }
            (name == "--error-gap" ? out.sim.framingErrorGap : out.sim.connectSettle) =
                std::chrono::milliseconds(number);
        } else if (name == "--symlink") {
            if (!needValue())
                return false;
            if (value.empty()) {
                error = "--symlink needs a path";
                return false;
            }
            out.sim.symlinkPath = value;
        } else if (name == "--tcp") {
            if (!needValue())
                return false;
            // Port 0 is refused, so a stored port is always 1 to 65535.
            if (!parseUnsigned(value, 65535, number) || number == 0) {
                error = "--tcp '" + value + "': expected a TCP port from 1 to 65535";
                return false;
            }
            out.tcp = true;
            out.tcpPort = static_cast<std::uint16_t>(number);
        } else if (name == "--tcp-protocol") {
            if (!needValue())
                return false;
            if (value != "raw" && value != "rfc2217") {
                error = "--tcp-protocol '" + value + "': expected raw or rfc2217";
                return false;
            }
            out.tcpRfc2217 = value == "rfc2217";
            tcpProtocolGiven = true;
        } else if (name == "--replay") {
            if (!needValue())
                return false;
            if (value.empty()) {
                error = "--replay needs a file name";
                return false;
            }
            out.sim.replayFile = value;
        } else if (name == "--burst") {
            if (!needValue())
                return false;
            // Bounded by the largest DWORD, and 0 is refused, because the --rate check after the
            // loop treats a burstCount of 0 as no --burst.
            if (!parseUnsigned(value, std::numeric_limits<DWORD>::max(), number) || number == 0) {
                error = "--burst '" + value + "': expected a number of frames from 1 to 4294967295";
                return false;
            }
            out.burstCount = static_cast<size_t>(number);
        } else if (name == "--rate") {
            if (!needValue())
                return false;
            // Parsed here rather than with parseRate because it has no upper bound: any finite
            // number above 0 passes, e.g. 0.5 for one frame every two seconds.
            errno = 0;
            char* end = nullptr;
            const double rate = std::strtod(value.c_str(), &end);
            if (value.empty() || errno != 0 || *end != '\0' || !std::isfinite(rate) || rate <= 0) {
                error = "--rate '" + value + "': expected frames per second above 0";
                return false;
            }
            out.burstRate = rate;
            rateGiven = true;
        } else if (name == "--base-id") {
            if (!needValue())
                return false;
            if (!parseHexId(value, out.sim.baseId)) {
                error = "--base-id '" + value + "': expected a hexadecimal 32-bit number";
                return false;
            }
        } else if (name == "--seed") {
            if (!needValue())
                return false;
            if (!parseUnsigned(value, std::numeric_limits<unsigned>::max(), number)) {
                error = "--seed '" + value + "': expected a whole number";
                return false;
            }
            out.sim.seed = static_cast<unsigned>(number);
        } else if (name.rfind("-", 0) == 0) {
            error = "unknown option '" + name + "'";
            return false;
        } else {
            error = "unexpected argument '" + name + "'";
            return false;
        }
    }
    // Help and version skip the combination checks, so "--help --loop" still succeeds.
    if (out.help || out.version)
        return true;

    // Combinations.
    if (!out.sim.replayFile.empty()) {
        // A replay file implies replay mode. Only an explicitly chosen other mode is an error,
        // which is why modeGiven is needed to tell it from the default.
        if (modeGiven && out.sim.mode != ModuleMode::Replay) {
            // The mode here is not Replay, so anything other than transceiver or sensor is
            // reported as receiver.
            error = "--replay plays a file in replay mode; it does not go with --mode " +
                    std::string(out.sim.mode == ModuleMode::Transceiver    ? "transceiver"
                                : out.sim.mode == ModuleMode::SensorModule ? "sensor"
                                                                           : "receiver");
            return false;
        }
        out.sim.mode = ModuleMode::Replay;
    }
    // Replay mode needs a file and takes no sender options; outside replay mode, --loop has
    // nothing to repeat.
    if (out.sim.mode == ModuleMode::Replay) {
        if (out.sim.replayFile.empty()) {
            error = "--mode replay needs --replay FILE";
            return false;
        }
        // Even --no-senders, which would change nothing here, is refused rather than silently
        // ignored.
        if (!out.sim.senders.empty() || noSenders) {
            error = "replay mode plays its file only; --sender and --no-senders do not apply";
            return false;
        }
    } else if (out.sim.replayLoop) {
        error = "--loop repeats a replay file; it needs --replay FILE";
        return false;
    }
    if (noSenders && !out.sim.senders.empty()) {
        error = "--no-senders and --sender exclude each other";
        return false;
    }
    if (tcpProtocolGiven && !out.tcp) {
        error = "--tcp-protocol chooses how --tcp PORT talks; it needs --tcp PORT";
        return false;
    }
    if (rateGiven && out.burstCount == 0) {
        error = "--rate paces a burst; it needs --burst COUNT";
        return false;
    }
    // Both rates are fractions of the same telegrams, so together they may not pass 1; 0.6 and 0.5
    // are refused.
    if (out.sim.checksumErrorRate + out.sim.framingErrorRate > 1.0) {
        error = "--checksum-errors and --framing-errors together exceed 1";
        return false;
    }
    // The sensor module sends nothing on its own: it only answers its commands.
    if (out.sim.mode != ModuleMode::Replay && out.sim.mode != ModuleMode::SensorModule &&
        out.sim.senders.empty() && !noSenders)
        out.sim.senders = defaultSenders();
    return true;
}

// Returns the help text with programName in its first line; the raw string keeps its layout as
// written. Nothing in parse reads this text, so the two are kept in step only by hand.
std::string CommandLine::usage(const std::string& programName) {
    return "Usage: " + programName + R"( [options]

Plays the radio module on a pseudo-terminal, so that Corvane can be run, shown and tested
without hardware. The port path is printed at start: choose it (or the --symlink path) as
the serial port in Corvane and press Connect. Stop with Ctrl-C.

Module:
  --mode MODE              transceiver (default): answers module commands, 14-byte frames;
                           receiver: receiver with subtelegrams (module type 1), 15-byte
                           frames with status and subtelegram count, answers no commands;
                           replay: plays --replay FILE and answers module commands;
                           sensor: the configurable sensor module (read 0x40, write
                           manufacturer code 0x01, write thresholds 0x02), no senders
  --base-id HEX            base ID answered to RD_IDBASE (default FF800000)

Spontaneous telegrams (they start half a second after a program opens the port):
  --sender KIND:ID:PERIOD_MS[:JITTER_MS]
                           a virtual sender; repeatable. ID hexadecimal (0x optional),
                           PERIOD_MS 0 = as fast as the port takes them, each period varies
                           by up to +/- JITTER_MS. KIND:
                             pushbutton    RPS press, then release
                             temperature   4BS temperature sensor, teach-in telegram first
                             contact       1BS contact, closed and open by turns
                             windowhandle  RPS handle positions 0, 90, 180, 90
                             repeated      RPS press/release, each again with repeater count 1
                           Without --sender one sender of each kind runs.
  --no-senders             no spontaneous telegrams (commands are still answered)
  --checksum-errors RATE   fraction 0..1 of telegrams sent with a wrong checksum
  --framing-errors RATE    fraction 0..1 of telegrams replaced by stray or cut-off bytes
  --error-gap MS           silence after a framing error (default 1600), so that the
                           reader falls back into step
  --settle MS              wait after the port was opened (default 500)
  --seed N                 seed of all randomness (default 1): same seed, same telegrams

Load:
  --burst COUNT            once a program has opened the port, send COUNT numbered 4BS
                           frames (sender 00FFB000, data = sequence number from 0)
  --rate PER_SECOND        pace of the burst (default: as fast as the port takes them)

Replay:
  --replay FILE            play FILE (implies --mode replay); one frame per line:
                             <delay ms> <hex bytes>      # comment
                           delay: wait after the previous line; bytes are sent as given
                           (A5 5A 0B ..., A55A0B..., 0xA5 0x5A are all accepted)
  --loop                   play the file again and again

Network (a serial-to-network server on this machine):
  --tcp PORT               also serve the port on TCP at 127.0.0.1:PORT, one program at a
                           time (connect with tcp://127.0.0.1:PORT)
  --tcp-protocol PROTO     raw (default): the bytes as they are; rfc2217: Telnet with
                           serial-port control (connect with rfc2217://127.0.0.1:PORT)

Other:
  --symlink PATH           also make PATH a symbolic link to the port (removed at exit)
  -q, --quiet              print only the port path, no telegram log
  -h, --help               this text
      --version            the program's version

Exit codes: 0 after Ctrl-C or SIGTERM, 1 when the simulator cannot start, 2 for bad
arguments.
)";
}

} // namespace modulesim
