#pragma once

#include <QDBusConnection>
#include <QString>

#include <optional>

// Keeps the desktop's screen saver and its idle sleep away while the monitor runs, so that a
// long recording is not interrupted, and gives them back at the end: the screen saver through
// the freedesktop screen-saver service on the session bus (Inhibit / UnInhibit with a
// cookie), idle sleep through an "idle" inhibitor of the login manager on the system bus (a
// file descriptor that is closed to give it back). A suspend the user asks for is not
// blocked. Where a bus or a service is missing, that part does nothing; the bus also ends an
// inhibition when the process ends without Release().
//
// Each call waits at most CALL_TIMEOUT_MS for its answer. Threads: the thread that made the
// object.
class CScreenSaverInhibitor {
public:
    static constexpr int CALL_TIMEOUT_MS = 2000;
    static constexpr const char* SCREEN_SAVER_SERVICE = "org.freedesktop.ScreenSaver";
    static constexpr const char* SCREEN_SAVER_PATH = "/org/freedesktop/ScreenSaver";
    static constexpr const char* SCREEN_SAVER_INTERFACE = "org.freedesktop.ScreenSaver";
    static constexpr const char* LOGIN_SERVICE = "org.freedesktop.login1";
    static constexpr const char* LOGIN_PATH = "/org/freedesktop/login1";
    static constexpr const char* LOGIN_INTERFACE = "org.freedesktop.login1.Manager";

    // On the session and system buses of the desktop.
    CScreenSaverInhibitor(QString application, QString reason);
    // On the given connections (tests use private buses).
    CScreenSaverInhibitor(QDBusConnection session, QDBusConnection system, QString application,
                          QString reason);
    CScreenSaverInhibitor(const CScreenSaverInhibitor&) = delete;
    CScreenSaverInhibitor& operator=(const CScreenSaverInhibitor&) = delete;
    // Releases what is held.
    ~CScreenSaverInhibitor();

    // Asks both services (again only for what is not held yet). True when at least one part
    // is held afterwards; Problems() tells what failed besides missing services.
    bool Inhibit();
    // Gives back what is held.
    void Release();

    bool HoldsScreenSaver() const { return m_cookie.has_value(); }
    bool HoldsIdleSleep() const { return m_sleepFd >= 0; }
    // The services that answered with an error (empty when none did); a service that does
    // not run is no problem.
    const QString& Problems() const { return m_problems; }

private:
    void InhibitScreenSaver();
    void InhibitIdleSleep();
    static bool HasService(QDBusConnection& bus, const char* service);

    QDBusConnection m_session;
    QDBusConnection m_system;
    QString m_application;
    QString m_reason;
    std::optional<uint> m_cookie;
    int m_sleepFd = -1;
    QString m_problems;
};
