// Measures on the wall clock how long sending a telegram takes on an idle line while the
// library's receiving thread reads it, through the facade as the main program uses it:
//  - the USB module back end over the simulated FT2232 with real sleeps, grouped (a read of
//    the idle line waits the 100 ms "Queue Timeout") and ungrouped (the 300 ms "Safety
//    Timeout");
//  - the serial back end on a pseudo-terminal, with the main program's 1500 ms read timeout.
// The sends come at random moments (fixed seed), so they fall anywhere in a read.
// Usage: bench_send_latency [sends=40]

#include "DLP2232Device.h"
#include "ft2232sim/SimD2xxApi.h"
#include "ft2232sim/SimUsbBus.h"
#include "linkwell/Linkwell.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono;
using TelegramStructure::BasicTelegram;

namespace {

// The master side of a pseudo-terminal; the device opens the slave path.
class Pty {
public:
    Pty() {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[PATH_MAX] = {};
        termios tio{};
        if (m_master >= 0 && grantpt(m_master) == 0 && unlockpt(m_master) == 0 &&
            ptsname_r(m_master, name, sizeof name) == 0 && tcgetattr(m_master, &tio) == 0) {
            cfmakeraw(&tio);
            tcsetattr(m_master, TCSANOW, &tio);
            m_slave = name;
        }
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    ~Pty() {
        if (m_master >= 0) {
            close(m_master);
        }
    }
    const std::string& SlavePath() const { return m_slave; }

private:
    int m_master = -1;
    std::string m_slave;
};

// Sends `sends` module commands at random moments while the receiving thread runs and
// prints the median and worst time one send took.
int Measure(const char* name, CLinkwell& link, size_t sends) {
    // How long one read of the idle line lasts here (its polls take their time, too).
    double readMs = 0;
    for (int i = 0; i < 3; ++i) {
        BYTE header[4];
        DWORD received = 0;
        const auto start = steady_clock::now();
        link.Receive(header, 4, &received);
        readMs =
            std::max(readMs, duration<double, std::milli>(steady_clock::now() - start).count());
    }
    if (!link.StartReceivingTelegrams(nullptr, 1000, 0x8004, 0x8003)) {
        std::fprintf(stderr, "%s: the receiving thread does not start\n", name);
        return 1;
    }
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pause(0, 400);
    std::vector<double> waits; // milliseconds
    int failures = 0;
    for (size_t i = 0; i < sends; ++i) {
        std::this_thread::sleep_for(milliseconds(pause(random)));
        BasicTelegram command;
        const BYTE data[] = {0xFF, 0x80, 0x00, static_cast<BYTE>(i)};
        command.encapsulateTCT(0x98, data, 4);
        const auto start = steady_clock::now();
        failures += link.SendTelegram(&command) ? 0 : 1;
        waits.push_back(duration<double, std::milli>(steady_clock::now() - start).count());
    }
    link.StopReceivingTelegrams(TRUE);
    std::sort(waits.begin(), waits.end());
    std::printf("%-28s one idle read %.1f ms; %zu sends, %d failed, send time [ms]: median %.1f  "
                "p90 %.1f  worst %.1f\n",
                name, readMs, waits.size(), failures, waits[waits.size() / 2],
                waits[std::min(waits.size() - 1, waits.size() * 9 / 10)], waits.back());
    return failures == 0 ? 0 : 2;
}

int UsbModule(int grouped, size_t sends) {
    auto bus = std::make_shared<CSimUsbBus>();
    bus->AddFt2232("FT5X1Q"); // no clock: the chip's bytes are readable at once
    CDLP2232Device::SetD2xxProviderForTesting([bus] { return std::make_unique<CSimD2xxApi>(bus); });
    CLinkwell link;
    CParamList params;
    link.InitDevice("DLP2232");
    link.EnumParam(&params);
    params.SetParam("CS 4 bytes", grouped);
    int result = 1;
    if (link.Open("FT5X1QA", &params)) {
        result =
            Measure(grouped != 0 ? "USB module, grouped:" : "USB module, ungrouped:", link, sends);
        link.Close();
    } else {
        std::fprintf(stderr, "USB module: cannot open (error %u)\n", link.GetError());
    }
    CDLP2232Device::SetD2xxProviderForTesting(nullptr);
    return result;
}

int SerialPort(size_t sends) {
    Pty pty;
    CLinkwell link;
    CParamList params;
    link.InitDevice("Serial");
    link.EnumParam(&params);
    params.SetParam("RD Timeout Constant", DWORD{1500});
    if (pty.SlavePath().empty() || !link.Open(pty.SlavePath(), &params)) {
        std::fprintf(stderr, "serial: cannot open a pseudo-terminal (error %u)\n", link.GetError());
        return 1;
    }
    const int result = Measure("serial port, 1500 ms reads:", link, sends);
    link.Close();
    return result;
}

} // namespace

int main(int argc, char** argv) {
    const size_t sends = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 40;
    if (sends == 0) {
        std::fprintf(stderr, "usage: %s [sends=40]\n", argv[0]);
        return 1;
    }
    int result = 0;
    for (const int r : {UsbModule(1, sends), UsbModule(0, sends), SerialPort(sends)}) {
        result = result != 0 ? result : r;
    }
    return result;
}
