#include "shell/CommandLine.h"

#include "shell/VersionInfo.h"

CCommandLine::SResult CCommandLine::Parse(const std::vector<std::string>& args, bool skipUnknown) {
    SResult result;
    const auto fail = [&result](std::string error) {
        result.action = EAction::Error;
        result.error = std::move(error);
        return result;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            result.action = EAction::Help;
            return result;
        }
        if (arg == "--version") {
            result.action = EAction::Version;
            return result;
        }
        if (arg == "--connect") {
            result.options.connect = true;
        } else if (arg == "--no-splash") {
            result.options.showSplash = false;
        } else if (arg == "--no-update-check") {
            result.options.updateCheck = false;
        } else if (arg == "--port" || arg.rfind("--port=", 0) == 0) {
            std::string value;
            if (arg == "--port") {
                if (i + 1 >= args.size())
                    return fail("option '--port' needs a device path");
                value = args[++i];
            } else {
                value = arg.substr(7);
            }
            if (value.empty())
                return fail("option '--port' needs a device path");
            result.options.port = value;
        } else if (!skipUnknown) {
            return fail(arg.rfind('-', 0) == 0 ? "unknown option '" + arg + "'"
                                               : "unexpected argument '" + arg + "'");
        }
    }
    return result;
}

std::string CCommandLine::Usage(std::string_view program) {
    std::string text = "Usage: ";
    text.append(program);
    text += " [options]\n"
            "\n"
            "Corvane shows, counts and logs the telegrams of a radio module on a serial port.\n"
            "\n"
            "Options:\n"
            "  --port DEVICE   preselect the port DEVICE: any device path (for example\n"
            "                  /dev/ttyUSB0, /dev/serial/by-id/... or a pseudo-terminal), a\n"
            "                  module on the network, tcp://HOST:PORT or rfc2217://HOST:PORT,\n"
            "                  or a whole site on a broker, mqtt://HOST[:PORT]/SITE (or\n"
            "                  mqtts://)\n"
            "  --connect       connect to the selected port once the window is open\n"
            "  --no-splash     do not show the splash window\n"
            "  --no-update-check\n"
            "                  do not look for a newer version at start-up (the update\n"
            "                  checker 'renewer' beside the program is not run)\n"
            "  --help, -h      print this help and exit\n"
            "  --version       print the version and exit\n"
            "\n"
            "Qt's own options (for example -platform offscreen) are accepted as well.\n";
    return text;
}

std::string CCommandLine::VersionReport() {
    return CVersionInfo::VersionText() + "\n" + CVersionInfo::CreatedText() + "\n";
}
