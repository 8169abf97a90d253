/*
 * Starts ser2net as a child process from a YAML configuration written into a fresh temporary
 * folder, with port 0 so the server binds a free loopback port, then learns that port by polling
 * the child's listening sockets. The pid and folder are shared by start, stop and the destructor:
 * stop ends the child and clears the pid, and the destructor also deletes the folder. port() means
 * something only after start returned true.
 */
#include "Ser2netServer.h"

#include "LoopbackPorts.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Passed to posix_spawnp so ser2net gets this process's environment.
extern char** environ;

namespace e2etest {

namespace {

using namespace std::chrono_literals;

// Polls with WNOHANG every 10 ms instead of blocking, so a child that ignores a signal cannot hang
// the caller; ECHILD means the pid was already reaped and counts as exited.
bool WaitForExit(pid_t pid, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // A do-while checks at least once, even with a zero timeout.
    do {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD))
            return true;
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

} // namespace

Ser2netServer::~Ser2netServer() {
    stop();
    if (!m_folder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
}

bool Ser2netServer::start(const std::string& device, bool rfc2217, std::string& error) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "corvane-ser2net-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so pattern becomes the created folder's path.
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "mkdtemp failed";
        return false;
    }
    m_folder = pattern;
    // Cleared so a failed start leaves port() at 0.
    m_port = 0;
    const std::string config = m_folder + "/ser2net.yaml";
    {
        std::ofstream out(config);
        out << "connection: &module\n"
            // Port 0: ser2net binds a free port itself, found below among its sockets.
            << "  accepter: " << (rfc2217 ? "telnet(rfc2217),tcp," : "tcp,") << "127.0.0.1,0\n"
            << "  connector: serialdev," << device << ",9600n81,local\n"
            << "  options:\n"
            << "    mdns: false\n";
    }
    const std::string pidFile = m_folder + "/ser2net.pid";
    // -n keeps ser2net in the foreground, so m_pid stays the server's own pid for waitpid and
    // kill.
    std::vector<std::string> args = {"ser2net", "-n", "-u", "-c", config, "-P", pidFile};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = m_folder + "/ser2net.log";
    // Output goes to a log file in the folder, read back below if ser2net exits before listening.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Sends stderr to the same log file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned = posix_spawnp(&m_pid, "ser2net", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error number instead of setting errno, hence strerror(spawned).
    if (spawned != 0) {
        m_pid = -1;
        error = std::string("ser2net could not be started: ") + std::strerror(spawned);
        return false;
    }
    // Waits up to 20 s, checking every 20 ms: a listening socket means success, an early exit
    // returns the log text, and a timeout leaves the child for stop to end.
    const auto end = std::chrono::steady_clock::now() + 20s;
    for (;;) {
        const std::set<std::uint16_t> ports = testutil::ListeningPortsOf(m_pid);
        if (!ports.empty()) {
            // With one accepter there is normally one port; if several show up, the lowest wins.
            m_port = *ports.begin();
            return true;
        }
        int status = 0;
        // A reaped child has no pid left to stop, so m_pid is cleared.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            std::ifstream in(log);
            // Through the stream buffer: istreambuf_iterator's null end buffer made GCC's
            // optimiser warn of a null dereference.
            std::ostringstream text;
            text << in.rdbuf();
            error = "ser2net ended at once: " + text.str();
            return false;
        }
        if (std::chrono::steady_clock::now() > end) {
            error = "ser2net does not listen";
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
}

void Ser2netServer::stop() {
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    if (!WaitForExit(m_pid, 2s)) {
        kill(m_pid, SIGKILL);
        WaitForExit(m_pid, 2s);
    }
    m_pid = -1;
}

} // namespace e2etest
