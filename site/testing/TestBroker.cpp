/*
 * Runs a mosquitto broker as a child process for tests. The constructor makes a temporary folder
 * and picks a port. Start writes the configuration into that folder, spawns the broker and waits
 * until it listens, trying other ports only on the first start. Stop terminates and reaps the
 * broker, and the destructor stops it and removes the folder. Spawn, shared with RunProgram, gives
 * the child no input and appends its output and errors to one file.
 */
#include "site/testing/TestBroker.h"

#include "LoopbackPorts.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn, so the broker and mosquitto_passwd inherit the test's environment.
extern char** environ;

namespace site {
namespace {

constexpr const char* kBrokerProgram = "/usr/sbin/mosquitto";

// posix_spawn wants mutable char pointers, so the arguments are copied, and the copies live until
// the call returns. argv[0] must be a path because no search is made. Returns -1 when the spawn
// fails.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& output) {
    std::vector<char*> argv;
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

} // namespace

// mkdtemp replaces the X's in place; an empty result makes Start fail.
std::string MakeTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-site-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return {};
    return pattern;
}

int RunProgram(const std::vector<std::string>& arguments) {
    const pid_t pid = Spawn(arguments, "/dev/null");
    if (pid < 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TestBroker::TestBroker() : TestBroker(Options()) {}

// An empty folder or a zero port from here makes every Start return false.
TestBroker::TestBroker(Options options)
    : m_options(std::move(options)), m_folder(MakeTempFolder()), m_port(testutil::PickTcpPort()) {}

// Stopped first so the broker no longer writes into the folder; the error_code overload keeps a
// removal failure from throwing in a destructor.
TestBroker::~TestBroker() {
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

std::string TestBroker::Url(const std::string& site, bool tls, const std::string& host) const {
    return std::string(tls ? "mqtts://" : "mqtt://") + host + ":" + std::to_string(m_port) + "/" +
           site;
}

// Rewrites mosquitto.conf on each attempt, since a retry changes the port. extraConfiguration goes
// after the defaults but before the listener, TLS and authentication lines.
bool TestBroker::WriteConfiguration() {
    std::ofstream config(m_folder + "/mosquitto.conf");
    // Run as whoever runs the tests (as root the broker would switch to its own user, which
    // cannot write the temporary folder).
    const passwd* user = ::getpwuid(::getuid());
    config << "user " << (user ? user->pw_name : "root") << "\n"
           << "persistence true\n"
           << "persistence_location " << m_folder << "/\n"
           << "log_dest file " << m_folder << "/broker.log\n"
           << (m_options.logEveryMessage ? "log_type all\n"
                                         : "log_type error\nlog_type warning\n"
                                           "log_type notice\nlog_type information\n")
           << "per_listener_settings false\n";
    // Room for every test's backlog of a subscriber that is away.
    if (m_options.roomyQueues)
        config << "max_queued_messages 1000000\n"
               << "max_inflight_messages 1000\n";
    config << m_options.extraConfiguration << "\n"
           << "listener " << m_port << " 127.0.0.1\n";
    // TLS is switched on by certFile alone; the CA and key paths are written as given.
    if (!m_options.certFile.empty())
        config << "cafile " << m_options.caFile << "\n"
               << "certfile " << m_options.certFile << "\n"
               << "keyfile " << m_options.keyFile << "\n";
    if (m_options.anonymous) {
        config << "allow_anonymous true\n";
    } else {
        const std::string passwords = m_folder + "/passwords";
        // Created empty so that mosquitto_passwd -b, which is not asked to create a file, has one
        // to add the user to; a failure there makes Start fail.
        std::ofstream(passwords).close();
        if (RunProgram({"/usr/bin/mosquitto_passwd", "-b", passwords, m_options.username,
                        m_options.password}) != 0)
            return false;
        config << "allow_anonymous false\n"
               << "password_file " << passwords << "\n";
    }
    return static_cast<bool>(config);
}

bool TestBroker::Start() {
    if (m_pid > 0)
        return true;
    // The port is chosen before the broker binds it, so another process may take it first.
    // The first start then tries other ports; a restart keeps its port (clients reconnect
    // to it), which lies below the range the kernel hands out, so only a program naming it
    // could have taken it in the meantime.
    for (int attempt = 0; attempt < (m_started ? 1 : 5); ++attempt) {
        // A retry after a failed listen picks a fresh port; the first attempt keeps the one from
        // the constructor.
        if (attempt > 0)
            m_port = testutil::PickTcpPort();
        if (m_folder.empty() || m_port == 0 || !WriteConfiguration())
            return false;
        m_pid =
            Spawn({kBrokerProgram, "-c", m_folder + "/mosquitto.conf"}, m_folder + "/output.log");
        if (m_pid < 0)
            return false;
        // Waits up to 20 seconds for this process to listen on the port.
        if (testutil::IsListeningOn(m_pid, static_cast<std::uint16_t>(m_port),
                                    std::chrono::seconds(20))) {
            m_started = true;
            return true;
        }
        // Kills and reaps the broker that did not come up, leaving m_pid at -1 for the next
        // attempt.
        Stop();
    }
    return false;
}

// SIGTERM lets the broker end by itself; resetting m_pid makes a second Stop, such as the
// destructor's, do nothing.
void TestBroker::Stop() {
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
}

// The spawn output with start-up errors comes first, then the broker's own log file.
std::string TestBroker::Log() const {
    std::stringstream text;
    for (const char* name : {"/output.log", "/broker.log"}) {
        std::ifstream file(m_folder + name);
        text << file.rdbuf();
    }
    return text.str();
}

} // namespace site
