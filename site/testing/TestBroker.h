#pragma once
// A real broker for the tests and benchmarks: mosquitto started on 127.0.0.1 with its own
// configuration, persistence and log in a temporary folder, on a free port that stays the same
// across Stop and Start (so that clients reconnect to it). Port() is known from the
// construction but may change in the first Start, when another process took it first.

#include <string>
#include <vector>

#include <sys/types.h>

namespace site {

class TestBroker {
public:
    struct Options {
        bool anonymous = true;
        // user name and password for its password file, when not anonymous
        std::string username;
        std::string password;
        // TLS listener files (all three or none)
        std::string caFile;
        std::string certFile;
        std::string keyFile;
        // Every message in the broker's log (the tests' diagnosis); off for benchmarks:
        // a log line per message costs the broker a fifth of its time.
        bool logEveryMessage = true;
        // Room for every test's backlog of a client that is away (queued and in-flight
        // messages); false leaves the broker's defaults, or what extraConfiguration sets.
        bool roomyQueues = true;
        // Further lines for its configuration file, after the defaults (a later setting
        // overrides an earlier one), e.g. a site's tuning to compare against.
        std::string extraConfiguration;
    };

    TestBroker();
    explicit TestBroker(Options options);
    TestBroker(const TestBroker&) = delete;
    TestBroker& operator=(const TestBroker&) = delete;
    ~TestBroker();

    // Starts the broker and waits until it accepts connections; false (with the log in
    // Log()) when it does not come up.
    bool Start();
    // Stops it (it writes its persistence file) and waits for its end.
    void Stop();

    int Port() const { return m_port; }
    // The broker's process id while it runs, else -1.
    pid_t Pid() const { return m_pid; }
    const std::string& Folder() const { return m_folder; }
    std::string Url(const std::string& site, bool tls = false,
                    const std::string& host = "127.0.0.1") const;
    std::string Log() const;

private:
    bool WriteConfiguration();

    Options m_options;
    std::string m_folder;
    int m_port = 0;
    pid_t m_pid = -1;
    bool m_started = false; // once: later starts keep the port
};

// Runs a program (argument vector, no shell) to its end; its exit code, -1 when it could not
// run.
int RunProgram(const std::vector<std::string>& arguments);
// A new temporary folder; the caller removes it.
std::string MakeTempFolder();

} // namespace site
