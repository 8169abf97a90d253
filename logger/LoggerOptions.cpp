/*
 * Turns the logger's arguments into SLoggerOptions and a single error text, and builds the help
 * text. Parse walks the arguments from the second one on, splits "--name=value" forms and
 * dispatches on the name; counts, durations and time limits go through ParseCount, ParseDuration
 * and ParseTimeLimit. The first failure ends parsing, and the error states what the option needs.
 * Usage embeds the receiver type names from monitor::kModuleTypes, and PublishCommandLine hands
 * the MQTT settings on to the publisher.
 */
#include "logger/LoggerOptions.h"

#include "monitor/ModuleType.h"
#include "site/broker/SitePublisher.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace logger {

namespace {

// Accepts only a non-empty run of decimal digits with a value of at least 1. The digit check
// rejects the signs and leading blanks that strtoull would accept, such as "-1", which it would
// wrap to the largest value. "007" gives 7; "0" and "18446744073709551616" (overflow, ERANGE) give
// false, and `out` keeps its old value.
bool ParseCount(const std::string& text, std::uint64_t& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // strtoull only sets errno on failure, so it is cleared first to tell an overflow from an
    // earlier error.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value == 0)
        return false;
    out = value;
    return true;
}

// Decides the wording of the error when an option's check fails: "needs a value" for these names,
// "takes no value" for the rest. --baud, --count, --duration and --mqtt-queue fail with their own
// messages and never reach that check.
bool takesValue(const std::string& name) {
    for (const char* option :
         {"--settings", "--port", "--module", "--log-dir", "--filter", "--stat-file", "--comment",
          "--time-limit", "--mqtt", "--mqtt-cafile", "--mqtt-receiver", "--mqtt-credentials",
          "--mqtt-profiles"})
        if (name == option)
            return true;
    return false;
}

// A password typed on the command line can be read by every user of the machine (process
// list, shell history); such options are refused by name, without echoing their value.
bool namesASecret(const std::string& name) {
    for (const char* option :
         {"--mqtt-password", "--mqtt-pass", "--mqtt-user", "--mqtt-username", "--password"})
        if (name == option)
            return true;
    return false;
}

} // namespace

// Each type name is put in double quotes and the names are joined by `separator`; for two types A
// and B with ", " this gives "A", "B" with their quotes. With no types the result is empty.
std::string CLoggerOptions::ModuleTypeNames(const std::string& separator) {
    std::string names;
    for (const monitor::ModuleType& type : monitor::kModuleTypes) {
        if (!names.empty())
            names += separator;
        names += '"' + std::string(type.m_name) + '"';
    }
    return names;
}

// A trailing s, m, h or d is removed and scales the number to seconds; without one the number is
// already in seconds. "2.5h" gives 2.5 × 3600 = 9000, "15m" gives 900 and "90" gives 90.
std::optional<double> CLoggerOptions::ParseDuration(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    std::string number = text;
    double unit = 1;
    switch (text.back()) {
    case 's':
        number.pop_back();
        break;
    case 'm':
        unit = 60;
        number.pop_back();
        break;
    case 'h':
        unit = 3600;
        number.pop_back();
        break;
    case 'd':
        unit = 86400;
        number.pop_back();
        break;
    default:
        break;
    }
    // Only digits and dots may remain, which rules out signs, exponents and "inf". A bare unit
    // such as "h" leaves nothing and fails here.
    if (number.empty() || number.find_first_not_of("0123456789.") != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    // The end check rejects "1.2.3" and "." (strtod stops early or reads nothing). isfinite
    // rejects a run of digits too long for a double, and zero fails the positive check.
    if (*end != '\0' || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value * unit;
}

// Reads "ID=MS" at the first '='. The ID is 1 to 8 hexadecimal digits after an optional 0x or 0X,
// so it fits 32 bits. MS must pass ParseCount and be at most 0x7FFFFFFF so that it fits an int.
// "0x0012A4F3=1500" gives (0x0012A4F3, 1500); "0x=5" and "A=1=2" give nothing.
std::optional<std::pair<DWORD, int>> CLoggerOptions::ParseTimeLimit(const std::string& text) {
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos)
        return std::nullopt;
    std::string id = text.substr(0, eq);
    if (id.rfind("0x", 0) == 0 || id.rfind("0X", 0) == 0)
        id.erase(0, 2);
    const std::string ms = text.substr(eq + 1);
    if (id.empty() || id.size() > 8 ||
        id.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    std::uint64_t limit = 0;
    if (!ParseCount(ms, limit) || limit > 0x7FFFFFFF)
        return std::nullopt;
    return std::pair<DWORD, int>(static_cast<DWORD>(std::strtoul(id.c_str(), nullptr, 16)),
                                 static_cast<int>(limit));
}

SParseResult CLoggerOptions::Parse(const std::vector<std::string>& args) {
    SParseResult result;
    SLoggerOptions& o = result.options;
    // On failure the result is returned with the error text set and whatever options were read so
    // far.
    const auto fail = [&](std::string text) {
        result.error = std::move(text);
        return result;
    };
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // No positional arguments are accepted, so anything after "--" is an error. A bare "--" at
        // the end only stops parsing.
        if (arg == "--") {
            if (i + 1 < args.size())
                return fail("unexpected argument '" + args[i + 1] + "'");
            break;
        }
        // Options with a value take it from the next argument or after '='.
        std::string name = arg;
        std::optional<std::string> inlineValue;
        // Only arguments that begin with "--" are split at their first '='. "--port=/dev/ttyUSB0"
        // gives the name "--port" and the value "/dev/ttyUSB0", while "-h=x" stays whole and is
        // reported as an unknown option.
        if (const std::size_t eq = arg.find('=');
            arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        // Without an inline value, the next argument is consumed by advancing i, so the loop skips
        // it. That argument is taken even if it looks like an option: "--port --csv" sets the port
        // to "--csv".
        const auto value = [&](std::string& out) {
            if (inlineValue) {
                out = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        // A flag sets its field but reports failure when it was given "=value", so "--quiet=1" is
        // refused with "takes no value".
        const auto flag = [&](bool& out, bool on) {
            out = on;
            return !inlineValue;
        };
        std::string v;
        bool ok = true;
        if (name == "--help" || name == "-h") {
            ok = flag(o.help, true);
        } else if (name == "--version") {
            ok = flag(o.version, true);
        } else if (name == "--quiet" || name == "-q") {
            ok = flag(o.quiet, true);
        } else if (name == "--csv" || name == "--text") {
            // --csv and --text set the same field, so whichever comes last on the command line
            // wins; the same holds for --reconnect and --no-reconnect.
            o.csv = name == "--csv";
            ok = !inlineValue;
        } else if (name == "--reconnect" || name == "--no-reconnect") {
            o.reconnect = name == "--reconnect";
            ok = !inlineValue;
        } else if (name == "--settings") {
            ok = value(o.settingsFile) && !o.settingsFile.empty();
        } else if (name == "--port") {
            ok = value(v) && !v.empty();
            o.port = v;
        } else if (name == "--module") {
            ok = value(v) && !v.empty();
            o.module = v;
        } else if (name == "--log-dir") {
            ok = value(v) && !v.empty();
            o.logDir = v;
        } else if (name == "--filter") {
            ok = value(o.filterFile) && !o.filterFile.empty();
        } else if (name == "--stat-file") {
            ok = value(o.statFile) && !o.statFile.empty();
        } else if (name == "--comment") {
            // --comment is the only value option that accepts an empty value, so "--comment="
            // gives an empty comment.
            ok = value(o.comment);
        } else if (name == "--time-limit") {
            // A missing value and a malformed one both give the same example message. Each
            // accepted limit is appended, so the option can be repeated.
            const std::optional<std::pair<DWORD, int>> limit =
                value(v) ? ParseTimeLimit(v) : std::nullopt;
            if (!limit)
                return fail("--time-limit needs a sender ID and milliseconds, e.g. "
                            "--time-limit 0x0012A4F3=1500");
            o.timeLimits.push_back(*limit);
        } else if (name == "--mqtt") {
            ok = value(o.mqttUrl) && !o.mqttUrl.empty();
        } else if (name == "--mqtt-cafile") {
            ok = value(o.mqttCaFile) && !o.mqttCaFile.empty();
        } else if (name == "--mqtt-credentials") {
            ok = value(o.mqttCredentials) && !o.mqttCredentials.empty();
        } else if (name == "--mqtt-profiles") {
            ok = value(o.mqttProfiles) && !o.mqttProfiles.empty();
        } else if (name == "--mqtt-receiver") {
            ok = value(v) && !v.empty();
            o.mqttReceiver = v;
        } else if (name == "--mqtt-queue") {
            std::uint64_t limit = 0;
            // ParseCount already rejects 0, so the accepted range is 1 to site::kMaxQueueLimit.
            if (!value(v) || !ParseCount(v, limit) || limit > site::kMaxQueueLimit)
                return fail("--mqtt-queue needs a number of telegrams from 1 to " +
                            std::to_string(site::kMaxQueueLimit));
            o.mqttQueue = static_cast<std::size_t>(limit);
        } else if (namesASecret(name)) {
            return fail("user names and passwords never go on the command line, where other "
                        "users can read them: name a file only you can read with "
                        "--mqtt-credentials, or set CORVANE_MQTT_USERNAME and "
                        "CORVANE_MQTT_PASSWORD");
        } else if (name == "--baud") {
            std::uint64_t rate = 0;
            // The only limit on the rate is that it fits a DWORD; it is not checked against the
            // list of rates in the help text.
            if (!value(v) || !ParseCount(v, rate) || rate > 0xFFFFFFFFu)
                return fail("--baud needs a baud rate, e.g. --baud 57600");
            o.baud = static_cast<DWORD>(rate);
        } else if (name == "--count") {
            if (!value(v) || !ParseCount(v, o.count))
                return fail("--count needs a number of telegrams above 0");
        } else if (name == "--duration") {
            const std::optional<double> seconds = value(v) ? ParseDuration(v) : std::nullopt;
            if (!seconds)
                return fail("--duration needs a time above 0: seconds, or with s, m, h or d "
                            "(90, 15m, 2.5h)");
            o.durationSeconds = *seconds;
        } else {
            // The whole argument, including any "=value", is echoed in the error.
            return fail("unknown option '" + arg + "'");
        }
        // Reached only by options that set `ok`; the wording depends on whether the name takes a
        // value.
        if (!ok)
            return fail(takesValue(name) ? "option '" + name + "' needs a value"
                                         : "option '" + name + "' takes no value");
    }
    // Checked once all arguments are read, so the order of --mqtt and its companion options does
    // not matter.
    if (o.mqttUrl.empty() && (!o.mqttCaFile.empty() || o.mqttReceiver || o.mqttQueue ||
                              !o.mqttCredentials.empty() || !o.mqttProfiles.empty()))
        return fail("the --mqtt-... options need --mqtt URL");
    return result;
}

// The module list is joined with a line break and enough spaces to line the names up with the
// description column of the --module entry.
std::string CLoggerOptions::Usage() {
    return R"(Usage: corvane-logger [OPTION]...
Receive the telegrams of a radio module and log them without a window: the same log file
(text or CSV), statistics and settings as the Corvane window.

  --settings FILE     settings file (default: the window's: Corvane.ini in the current
                      folder, else for an installed logger ~/.config/corvane/Corvane.ini);
                      it is only read, never written
  --port DEVICE       serial port, e.g. /dev/ttyUSB0 or /dev/serial/by-id/..., a network
                      port tcp://HOST:PORT or rfc2217://HOST:PORT, or a whole site on a
                      broker, mqtt://HOST[:PORT]/SITE, each line naming its receiver
                      (default: m_sComPortNum of the settings)
  --baud RATE         baud rate, one of 110 300 600 1200 2400 4800 9600 14400 19200 38400
                      56000 57600 115200 128000 256000 (default: the settings')
  --module NAME       receiver type, as in the window's module list (default: the
                      settings' m_sReceiverType), one of
                      )" +
           ModuleTypeNames(",\n                      ") + R"(
  --csv, --text       log file as CSV or as text table (default: m_bFileExcel)
  --log-dir DIR       folder of the log file (default: m_sLogFilePath)
  --filter FILE       filter file, as saved by the window's "Save filter"
  --stat-file FILE    append the statistics summary to FILE at the end
  --comment TEXT      comment written at the end of the log file
  --time-limit ID=MS  time limit of the sender ID (hexadecimal) in milliseconds, as typed
                      into the window's statistics list; a violation is written to the log
                      file (repeatable). A sender not heard within its limit from the start
                      gets the violation line too (CHOICE and STATUS then read 0), and
                      another after each further limit until it is heard
  --duration TIME     end after TIME: seconds, or with s, m, h or d (90, 15m, 2.5h, 3d)
  --count N           end after N received telegrams
  --reconnect, --no-reconnect
                      reopen a port that goes away (unplugged) as soon as it is back, with
                      a log line for the gap (default: on, or m_bAutoReconnect=0 for off);
                      with --no-reconnect a port that goes away ends the run at once, with
                      a log line for the loss, the footer and summary, and exit status 4
  --mqtt URL          also publish every telegram that passes the filter to a site on a
                      broker: mqtt://host[:port]/site-name, or mqtts://... for TLS with
                      the broker's certificate checked
  --mqtt-cafile FILE  certificate authority of the broker for mqtts:// (default: the
                      system's certificates)
  --mqtt-receiver NAME
                      this receiver's name in the site (default: the host name)
  --mqtt-queue N      telegrams kept while the broker is away, 1 to 60000 (default
                      10000); beyond that they are dropped, counted and reported
  --mqtt-credentials FILE
                      user name (first line) and password (second line) for the broker,
                      in a file only you may read (chmod 600); else the file named by
                      CORVANE_MQTT_CREDENTIALS, else CORVANE_MQTT_USERNAME and
                      CORVANE_MQTT_PASSWORD. Never on the command line.
  --mqtt-profiles FILE
                      profile file that decodes the values of senders whose teach-in was
                      received (default: profiles.xml in the current folder, else the one
                      installed with the program; without one, telegrams go out undecoded)
  -q, --quiet         no status line and no start and end messages; errors still show
  -h, --help          this text and end
      --version       the program's version and end

While it runs on a terminal, one status line shows the telegrams, senders (distinct IDs),
receive errors and the fill of the receive buffer (with --mqtt also the telegrams published, dropped and
waiting for the broker). SIGINT (Ctrl-C) and SIGTERM end it cleanly: the footer
and the statistics summary are written to the log file first; a publishing logger then
sends its status "offline" and gives the broker up to two seconds for what it still holds.
A lost port and its return are told on the error output as well as in the log file. The
log file is always a new one; when another run made a file of the same name (started in the
same second), "_2", "_3", ... is added before the extension. A port that does not open leaves
no log file behind.

Exit status:
  0  ended by a signal, --duration or --count; the log file is complete
  1  the port or the log file could not be opened
  2  bad command line, settings file (also an unknown m_sReceiverType), filter file, log
     folder or --mqtt setting
  3  a write to the log file failed (disk full), the log file or its folder was removed, or
     the statistics file could not be written; received to the end
  4  the port went away with --no-reconnect; the log file is complete
)";
}

// Copies the URL, CA file, receiver name, queue limit and credentials file in that order;
// mqttProfiles is not part of it.
site::SPublishCommandLine CLoggerOptions::PublishCommandLine(const SLoggerOptions& o) {
    return {o.mqttUrl, o.mqttCaFile, o.mqttReceiver, o.mqttQueue, o.mqttCredentials};
}

} // namespace logger
