#pragma once

#include <chrono>
#include <string>

// Outcome of ConnectTcp: the connected socket, or the reason it could not be made.
struct TcpConnectResult {
    int socket = -1;
    int error = 0;             // errno value when socket is -1 and the host was found
    bool hostNotFound = false; // the name could not be resolved (see resolverText)
    std::string resolverText;  // the resolver's own description of the failure
};

// Resolves `host` and connects to `port` (TCP), trying each address in turn, all within
// `timeout`. A name is resolved in a helper thread so that a slow name server costs the
// caller no more than the time-out (the helper finishes on its own afterwards); numeric
// addresses need none. The socket is non-blocking and close-on-exec, with TCP_NODELAY and
// keep-alive probes that notice a vanished server within about ten seconds.
// Unreachable and refused hosts give their errno (ECONNREFUSED, EHOSTUNREACH, ...);
// running out of time gives ETIMEDOUT.
TcpConnectResult ConnectTcp(const std::string& host, const std::string& port,
                            std::chrono::milliseconds timeout);
