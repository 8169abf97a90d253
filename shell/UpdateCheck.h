#pragma once

#include "linkwell/NotifyTarget.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The background update check: runs the update checker program "renewer" and tells the
// monitor view when a newer version of Corvane exists.
//
// Every Start runs one check in its own short-lived worker thread; several may run at once
// (the start-up check and menu checks). A worker runs the checker as
//     <program> Corvane <ProductVersion>                  (check without window)
//     <program> Corvane <ProductVersion> -gui -force      (check with window)
// and waits for its end. Exit code 1 means a newer version exists. Only then, and only for a
// check without window, the worker posts UM_UPDATE_NOTICE to the notify target, once, with a
// new std::string holding NOTICE_TEXT (the target owns it from then on). A check with window
// posts nothing: the checker has shown its own window. A checker that cannot be started, or
// ends with any other code, reports nothing. Its output is read and dropped.
//
// Shutdown (the destructor calls it): from the moment it is called nothing more is posted;
// every checker still running is ended (SIGTERM, SIGKILL after CProcessRunner::STOP_GRACE),
// which also closes a window a "-gui" checker still shows, and every worker is joined. So
// Shutdown returns within a few seconds even while a checker waits for its user, no worker
// outlives it, and afterwards the target is not touched again. The notify target must stay
// valid until Shutdown has returned.
//
// Threads: the owner's thread (the user-interface thread) calls everything here; the workers
// use only their own runner, this object's locked state and the target's PostMessage, which
// must be thread-safe (CQtNotifyTarget is).
class CUpdateCheck {
public:
    static constexpr const char* NOTICE_TEXT =
        "New update available for Corvane! For more information in Help->Check for updates...";
    static constexpr const char* PROGRAM_NAME = "renewer";
    static constexpr const char* APP_NAME = "Corvane";
    // The checker's exit code for "a newer version exists".
    static constexpr int UPDATE_FOUND = 1;

    // `program` is the checker's path, normally ProgramIn(the folder of this program).
    CUpdateCheck(CNotifyTarget& target, std::string program);
    CUpdateCheck(const CUpdateCheck&) = delete;
    CUpdateCheck& operator=(const CUpdateCheck&) = delete;
    ~CUpdateCheck();

    // "<folder>/renewer".
    static std::string ProgramIn(const std::string& folder);
    // The checker's arguments: "Corvane", the product version and, with window, "-gui" "-force".
    static std::vector<std::string> Arguments(bool window);

    // The checker used by later checks; running ones keep theirs.
    void SetProgram(std::string program);
    std::string Program() const;

    // Starts one check and returns at once. False after Shutdown, or when no thread could be
    // had (nothing started).
    bool Start(bool window);
    // Checks whose worker has not finished yet.
    int Running() const;
    // Waits until no check runs any more; false when `timeout` passed first.
    bool WaitIdle(std::chrono::milliseconds timeout);
    // See above. Idempotent.
    void Shutdown();

private:
    struct SWorker;

    void Work(SWorker& worker, const std::string& program, bool window);
    // Joins the workers that have finished. Needs m_lock.
    void JoinFinished();

    CNotifyTarget& m_target;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::string m_program;
    bool m_shutdown = false;
    std::vector<std::unique_ptr<SWorker>> m_workers;
};
