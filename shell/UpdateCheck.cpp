/*
 * Runs the update program on worker threads, each with its own runner, and posts a notice when a
 * background check finds an update. m_lock guards the program, the worker list, each finished flag
 * and the shutdown flag. Shutdown stops every runner and joins the threads outside the lock; after
 * it, Start refuses.
 */
#include "shell/UpdateCheck.h"

#include "shell/ProcessRunner.h"
#include "shell/VersionInfo.h"

#include "monitor/WindowMessages.h"

#include <algorithm>
#include <system_error>
#include <thread>

struct CUpdateCheck::SWorker {
    CProcessRunner runner;
    std::thread thread;
    bool finished = false; // guarded by m_lock
};

CUpdateCheck::CUpdateCheck(CNotifyTarget& target, std::string program)
    : m_target(target), m_program(std::move(program)) {}

CUpdateCheck::~CUpdateCheck() {
    Shutdown();
}

// Joins with exactly one slash: "/opt/x" and "/opt/x/" both give "/opt/x/" followed by
// PROGRAM_NAME.
std::string CUpdateCheck::ProgramIn(const std::string& folder) {
    if (folder.empty())
        return PROGRAM_NAME;
    return folder.back() == '/' ? folder + PROGRAM_NAME : folder + "/" + PROGRAM_NAME;
}

std::vector<std::string> CUpdateCheck::Arguments(bool window) {
    std::vector<std::string> args{APP_NAME, CVersionInfo::ProductVersion()};
    if (window) {
        args.emplace_back("-gui");
        args.emplace_back("-force");
    }
    return args;
}

void CUpdateCheck::SetProgram(std::string program) {
    std::lock_guard lock(m_lock);
    m_program = std::move(program);
}

std::string CUpdateCheck::Program() const {
    std::lock_guard lock(m_lock);
    return m_program;
}

bool CUpdateCheck::Start(bool window) {
    std::lock_guard lock(m_lock);
    if (m_shutdown)
        return false;
    JoinFinished();
    // The worker sits on the heap so that the reference the thread holds stays valid while
    // m_workers grows or is reordered.
    auto worker = std::make_unique<SWorker>();
    SWorker& started = *worker;
    m_workers.push_back(std::move(worker));
    // The worker needs m_lock only to finish, so it cannot overtake this assignment.
    try {
        started.thread = std::thread(
            [this, &started, program = m_program, window] { Work(started, program, window); });
    } catch (const std::system_error&) {
        m_workers.pop_back(); // no thread to be had: this check does not happen
        return false;
    }
    return true;
}

void CUpdateCheck::Work(SWorker& worker, const std::string& program, bool window) {
    std::string output;
    int exitCode = 0;
    const bool ended = worker.runner.Run(program, Arguments(window), output, exitCode);

    std::lock_guard lock(m_lock);
    // Posting under the lock: once Shutdown has set the flag, no notice can slip through.
    if (ended && exitCode == UPDATE_FOUND && !window && !m_shutdown) {
        // The new string's pointer travels in the LPARAM; the receiver of the message gets it.
        m_target.PostMessage(UM_UPDATE_NOTICE, 0,
                             reinterpret_cast<LPARAM>(new std::string(NOTICE_TEXT)));
    }
    worker.finished = true;
    m_changed.notify_all();
}

void CUpdateCheck::JoinFinished() {
    // Moves the unfinished workers to the front in their order, so everything from firstDone on
    // can be joined and erased.
    const auto firstDone = std::stable_partition(
        m_workers.begin(), m_workers.end(),
        [](const std::unique_ptr<SWorker>& worker) { return !worker->finished; });
    // A finished worker only returns from its thread function; joining it under the lock is
    // safe.
    for (auto it = firstDone; it != m_workers.end(); ++it)
        (*it)->thread.join();
    m_workers.erase(firstDone, m_workers.end());
}

int CUpdateCheck::Running() const {
    std::lock_guard lock(m_lock);
    return static_cast<int>(
        std::count_if(m_workers.begin(), m_workers.end(),
                      [](const std::unique_ptr<SWorker>& worker) { return !worker->finished; }));
}

bool CUpdateCheck::WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_lock);
    // Finished workers are not joined here; with no workers the wait returns true at once.
    return m_changed.wait_for(lock, timeout, [this] {
        return std::all_of(m_workers.begin(), m_workers.end(),
                           [](const std::unique_ptr<SWorker>& worker) { return worker->finished; });
    });
}

void CUpdateCheck::Shutdown() {
    std::vector<std::unique_ptr<SWorker>> workers;
    {
        std::lock_guard lock(m_lock);
        m_shutdown = true;
        for (const auto& worker : m_workers)
            worker->runner.Stop();
        // The threads are joined after the lock is released, since each worker takes m_lock to
        // finish.
        workers.swap(m_workers);
    }
    for (const auto& worker : workers)
        worker->thread.join();
}
