#include "Ser2netServer.h"

#include <arpa/inet.h>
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
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace e2etest {

namespace {

using namespace std::chrono_literals;

bool WaitForExit(pid_t pid, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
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

std::uint16_t FreeTcpPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    std::uint16_t port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

bool IsListening(std::uint16_t port) {
    // Looking at the kernel's table does not connect, so the server opens no device.
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line); // header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            const auto colon = local.rfind(':');
            if (colon != std::string::npos && state == "0A" &&
                std::strtoul(local.c_str() + colon + 1, nullptr, 16) == port)
                return true;
        }
    }
    return false;
}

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
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "mkdtemp failed";
        return false;
    }
    m_folder = pattern;
    m_port = FreeTcpPort();
    const std::string config = m_folder + "/ser2net.yaml";
    {
        std::ofstream out(config);
        out << "connection: &module\n"
            << "  accepter: " << (rfc2217 ? "telnet(rfc2217),tcp," : "tcp,") << "127.0.0.1,"
            << m_port << "\n"
            << "  connector: serialdev," << device << ",9600n81,local\n"
            << "  options:\n"
            << "    mdns: false\n";
    }
    const std::string pidFile = m_folder + "/ser2net.pid";
    std::vector<std::string> args = {"ser2net", "-n", "-u", "-c", config, "-P", pidFile};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = m_folder + "/ser2net.log";
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned = posix_spawnp(&m_pid, "ser2net", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        m_pid = -1;
        error = std::string("ser2net could not be started: ") + std::strerror(spawned);
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!IsListening(m_port)) {
        int status = 0;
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
            error = "ser2net does not listen on port " + std::to_string(m_port);
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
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
