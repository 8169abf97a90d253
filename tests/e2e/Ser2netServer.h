#pragma once
// A real ser2net, started for one test: it listens on 127.0.0.1 at a port it chose and serves
// a serial device (the module simulator's pseudo-terminal), raw or RFC 2217. Its
// configuration and pid file live in a temporary folder removed at the end.

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace e2etest {

class Ser2netServer {
public:
    Ser2netServer() = default;
    Ser2netServer(const Ser2netServer&) = delete;
    Ser2netServer& operator=(const Ser2netServer&) = delete;
    ~Ser2netServer(); // stops

    // Starts ser2net for `device` and waits until it listens. False with a reason.
    bool start(const std::string& device, bool rfc2217, std::string& error);
    // Ends ser2net (SIGTERM, then SIGKILL after two seconds) and waits for it.
    void stop();
    std::uint16_t port() const { return m_port; }

private:
    pid_t m_pid = -1;
    std::uint16_t m_port = 0;
    std::string m_folder;
};

} // namespace e2etest
