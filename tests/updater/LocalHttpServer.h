#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace updater_test {

// A tiny HTTP/1.1 server on 127.0.0.1 with an ephemeral port, serving canned responses
// from its own thread, one connection at a time. Unknown paths get 404. It also stands for
// any other service on a port: Connections() tells whether a client connected at all.
class CLocalHttpServer {
public:
    enum class Mode {
        Normal,   // status, headers and the whole body
        CutBody,  // announces the whole body, sends half of it and closes the connection
        Silent,   // reads the request and never answers (until the server stops)
        NoLength, // the whole body without announcing its length, ended by closing
    };
    struct Response {
        int status = 200;
        std::string body;
        Mode mode = Mode::Normal;
        std::string location; // sent as "Location" when not empty
    };
    static Response Ok(std::string body) { return Status(200, std::move(body)); }
    static Response Status(int status, std::string body) {
        Response response;
        response.status = status;
        response.body = std::move(body);
        return response;
    }
    static Response Redirect(std::string location) {
        Response response = Status(302, "");
        response.location = std::move(location);
        return response;
    }
    static Response Cut(std::string body) {
        Response response = Ok(std::move(body));
        response.mode = Mode::CutBody;
        return response;
    }
    static Response Unannounced(std::string body) {
        Response response = Ok(std::move(body));
        response.mode = Mode::NoLength;
        return response;
    }
    static Response Silent() {
        Response response;
        response.mode = Mode::Silent;
        return response;
    }

    // Starts listening; Port() is 0 when that failed.
    CLocalHttpServer();
    CLocalHttpServer(const CLocalHttpServer&) = delete;
    CLocalHttpServer& operator=(const CLocalHttpServer&) = delete;
    ~CLocalHttpServer();

    // Stops the thread and closes the port: later connections are refused.
    void Stop();

    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    std::string Origin() const;

    void Set(const std::string& path, Response response);
    // Number of requests seen for `path`.
    int Requests(const std::string& path) const;
    // Number of connections accepted, whatever was (or was not) sent on them.
    int Connections() const { return m_connections; }

private:
    void Serve();
    void Handle(int connection);

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::map<std::string, Response> m_responses;
    std::map<std::string, int> m_requests;
};

} // namespace updater_test
