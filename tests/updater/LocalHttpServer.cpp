/*
 * Implements the test HTTP server. The constructor binds a loopback socket to a port the kernel
 * chooses, records the port and starts Serve on a thread. Serve polls the listening socket in
 * short steps so that it notices m_stop, and handles one accepted connection at a time. Handle
 * reads up to the end of the headers, takes the path, counts the request and copies the response
 * under the mutex, then writes it as the response's mode says. Stop sets the flag, joins the
 * thread and only then closes the socket.
 */
#include "LocalHttpServer.h"

#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace updater_test {

namespace {

// Poll step: bounds how long Stop waits for the thread to notice m_stop.
constexpr int kPollMs = 50;
// Gives up on a client that never finishes its headers.
constexpr auto kRequestDeadline = std::chrono::seconds(10);
// Longest time a Silent response holds a connection before it is closed.
constexpr auto kSilentLimit = std::chrono::seconds(60);

const char* Reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        // Any other status gets this generic reason phrase.
        return "Status";
    }
}

bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL makes a closed peer an error instead of a SIGPIPE that would kill the test
        // process; the loop resumes after partial sends.
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

} // namespace

CLocalHttpServer::CLocalHttpServer() {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0) {
        return;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel for a free port; getsockname then reads back the port it chose.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_listen, 16) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_listen);
        // m_port stays 0, which is how Port() reports the failure.
        m_listen = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    // The thread starts last, after m_port and m_listen are set.
    m_thread = std::thread([this] { Serve(); });
}

CLocalHttpServer::~CLocalHttpServer() {
    Stop();
}

void CLocalHttpServer::Stop() {
    // Serve and Handle check the flag at least every kPollMs, and the Silent wait checks it too,
    // so the join below returns promptly.
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    // Closed only after the join, so the thread never polls a closed descriptor; later connections
    // are refused.
    if (m_listen >= 0) {
        ::close(m_listen);
        m_listen = -1;
    }
}

std::string CLocalHttpServer::Origin() const {
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void CLocalHttpServer::Set(const std::string& path, Response response) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_responses[path] = std::move(response);
}

int CLocalHttpServer::Requests(const std::string& path) const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_requests.find(path);
    return it == m_requests.end() ? 0 : it->second;
}

void CLocalHttpServer::Serve() {
    while (!m_stop) {
        pollfd entry{m_listen, POLLIN, 0};
        // A timeout or an error both loop back to check m_stop again.
        if (::poll(&entry, 1, kPollMs) <= 0) {
            continue;
        }
        const int connection = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        // Counted on accept, before anything is read, so even a client that sends nothing is seen.
        ++m_connections;
        Handle(connection);
        ::shutdown(connection, SHUT_WR);
        ::close(connection);
    }
}

void CLocalHttpServer::Handle(int connection) {
    std::string request;
    const auto deadline = std::chrono::steady_clock::now() + kRequestDeadline;
    // Only the headers are read; any request body is ignored.
    while (request.find("\r\n\r\n") == std::string::npos) {
        // Ends the connection on stop, after 10 seconds, or when more than 64 KiB arrive without
        // an empty line.
        if (m_stop || std::chrono::steady_clock::now() > deadline || request.size() > 65536) {
            return;
        }
        pollfd entry{connection, POLLIN, 0};
        if (::poll(&entry, 1, kPollMs) <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t got = ::recv(connection, buffer, sizeof(buffer), 0);
        if (got <= 0) {
            return;
        }
        request.append(buffer, static_cast<std::size_t>(got));
    }
    // "GET /path HTTP/1.1"
    const std::size_t start = request.find(' ');
    // "GET /a.xml HTTP/1.1" yields "/a.xml"; any query stays part of the path, and a line without
    // two spaces yields "".
    const std::size_t end = request.find(' ', start + 1);
    const std::string path = (start == std::string::npos || end == std::string::npos)
                                 ? std::string()
                                 : request.substr(start + 1, end - start - 1);
    Response response;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Unknown paths are counted too, so Requests reports them as well.
        ++m_requests[path];
        const auto it = m_responses.find(path);
        if (it != m_responses.end()) {
            // Copied under the lock so that a concurrent Set cannot change the response while it
            // is being sent.
            response = it->second;
        } else {
            response.status = 404;
            response.body = "not found";
        }
    }

    // Writes nothing and keeps the connection open until the limit or Stop; Serve then closes it.
    if (response.mode == Mode::Silent) {
        const auto silentEnd = std::chrono::steady_clock::now() + kSilentLimit;
        while (!m_stop && std::chrono::steady_clock::now() < silentEnd) {
            ::usleep(kPollMs * 1000);
        }
        return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                       Reason(response.status) + "\r\n" + "Content-Type: application/xml\r\n" +
                       "Connection: close\r\n";
    // Without Content-Length the client can only find the end of the body when the connection
    // closes, which "Connection: close" announces.
    if (response.mode != Mode::NoLength) {
        head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    }
    if (!response.location.empty()) {
        head += "Location: " + response.location + "\r\n";
    }
    head += "\r\n";
    if (!SendAll(connection, head.data(), head.size())) {
        return;
    }
    // CutBody sends half the announced bytes; Serve then closes the connection, so the body
    // arrives short.
    const std::size_t bodyBytes =
        response.mode == Mode::CutBody ? response.body.size() / 2 : response.body.size();
    // The result is ignored because the client may already have hung up.
    SendAll(connection, response.body.data(), bodyBytes);
}

} // namespace updater_test
