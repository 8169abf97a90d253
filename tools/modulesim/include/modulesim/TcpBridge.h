#pragma once
// Serves the simulated module's serial port on TCP, as a serial-to-network server in a
// building would: a program connects to 127.0.0.1:port() and talks to the module through
// the connection. Raw: the bytes pass unchanged. RFC 2217: Telnet with the COM-PORT-OPTION;
// the line settings the client sends are applied to the pseudo-terminal and acknowledged.
//
// One client at a time; a second connection is closed at once. While a client is connected
// the bridge holds the simulator's port open, so for the simulator a connection is a
// program opening the port and a disconnect is the program closing it.
//
// Threads: start() runs one thread that accepts, copies and answers; the members may be
// called from any thread. stop() (and the destructor) closes the listening socket and the
// client's connection and waits for the thread.

#include "linkwell/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace modulesim {

class TcpBridge {
public:
    enum class Protocol { Raw, Rfc2217 };

    // `portPath`: the simulator's serial port (ModuleSimulator::portPath()). `tcpPort` 0
    // picks a free port.
    TcpBridge(std::string portPath, Protocol protocol, std::uint16_t tcpPort);
    ~TcpBridge();
    TcpBridge(const TcpBridge&) = delete;
    TcpBridge& operator=(const TcpBridge&) = delete;

    // Listens on 127.0.0.1 and starts the thread. False with a reason in `error` (may be
    // null). Starts once.
    bool start(std::string* error);
    void stop();
    // The port listened on, once started.
    std::uint16_t port() const;
    bool clientConnected() const;
    // The most recent baud rate a client set through RFC 2217 (0 before any).
    DWORD lastBaudRate() const;
    // Every COM-PORT-OPTION command clients sent, oldest first: the command byte followed
    // by its value.
    std::vector<std::vector<BYTE>> comPortCommands() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace modulesim
