// corvane-logger: the telegram monitor without a window, for unattended logging.

#include "logger/LoggerOptions.h"
#include "logger/LoggerSession.h"

#include "site/port/SitePortScheme.h"

#include "linkwell/Linkwell.h"

#include <csignal>
#include <iostream>

#include <unistd.h>

namespace {

// Only the signal handler sets it and only the Run callback reads it; a volatile sig_atomic_t is
// what a handler may write.
volatile std::sig_atomic_t g_stop = 0;

extern "C" void OnTerminationSignal(int) {
    g_stop = 1;
}

// SIGINT and SIGTERM both only set g_stop, so the run still ends through its own end steps;
// sa_flags stays zero.
void WatchTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    const logger::SParseResult parsed =
        logger::CLoggerOptions::Parse(std::vector<std::string>(argv, argv + argc));
    // Parse errors, --help and --version all return before signals are watched or a session
    // exists.
    if (!parsed.error.empty()) {
        std::cerr << "corvane-logger: " << parsed.error
                  << "\nTry 'corvane-logger --help' for more information.\n";
        return logger::EXIT_USAGE;
    }
    const logger::SLoggerOptions& options = parsed.options;
    if (options.help) {
        std::cout << logger::CLoggerOptions::Usage();
        return logger::EXIT_DONE;
    }
    if (options.version) {
        std::string library;
        std::string created;
        CLinkwell::GetVersion(library, created);
        std::cout << "corvane-logger " << CORVANE_VERSION << " (" << library << ")\n";
        return logger::EXIT_DONE;
    }
    WatchTerminationSignals();
    // A whole site as the port (mqtt://host/site): one logger keeps the log of every
    // receiver, each line naming its receiver.
    site::RegisterSitePortScheme();
    // The live status line is drawn only when stderr is a terminal; --quiet passes no notes
    // stream.
    const bool terminal = isatty(STDERR_FILENO) == 1;
    logger::CLoggerSession session(options, std::cerr, options.quiet ? nullptr : &std::cerr,
                                   terminal);
    if (const int prepared = session.Prepare(); prepared != logger::EXIT_DONE)
        return prepared;
    // A failed Prepare's code becomes the exit code; otherwise Run polls g_stop through the lambda
    // and its result is the exit code.
    return session.Run([] { return g_stop != 0; });
}
