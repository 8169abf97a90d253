/*
 * Takes and gives back two separate inhibitions over D-Bus: a cookie from the screen-saver service
 * on the session bus, and a duplicated file descriptor from the login manager on the system bus.
 * Inhibit clears Problems, then asks only for the parts not held yet. Each part first checks that
 * its service is registered, so a missing service is skipped without a problem being recorded.
 * Release undoes whatever is held and is also run by the destructor; a second Release finds
 * nothing to undo.
 */
#include "shell/ScreenSaverInhibitor.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QVariant>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Builds one method call from Latin-1 names and blocks for its reply; a failed or timed-out call
// comes back as an error message, not as a reply.
QDBusMessage Call(QDBusConnection& bus, const char* service, const char* path,
                  const char* interface, const char* method, const QVariantList& arguments) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                       QString::fromLatin1(interface), QString::fromLatin1(method));
    call.setArguments(arguments);
    return bus.call(call, QDBus::Block, CScreenSaverInhibitor::CALL_TIMEOUT_MS);
}

} // namespace

CScreenSaverInhibitor::CScreenSaverInhibitor(QString application, QString reason)
    : CScreenSaverInhibitor(QDBusConnection::sessionBus(), QDBusConnection::systemBus(),
                            std::move(application), std::move(reason)) {}

CScreenSaverInhibitor::CScreenSaverInhibitor(QDBusConnection session, QDBusConnection system,
                                             QString application, QString reason)
    : m_session(std::move(session)), m_system(std::move(system)),
      m_application(std::move(application)), m_reason(std::move(reason)) {}

CScreenSaverInhibitor::~CScreenSaverInhibitor() {
    Release();
}

// A disconnected bus, a bus without an interface and a failed query all count as a missing
// service.
bool CScreenSaverInhibitor::HasService(QDBusConnection& bus, const char* service) {
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusReply<bool> reply =
        bus.interface()->isServiceRegistered(QString::fromLatin1(service));
    return reply.isValid() && reply.value();
}

bool CScreenSaverInhibitor::Inhibit() {
    m_problems.clear();
    if (!HoldsScreenSaver())
        InhibitScreenSaver();
    if (!HoldsIdleSleep())
        InhibitIdleSleep();
    return HoldsScreenSaver() || HoldsIdleSleep();
}

void CScreenSaverInhibitor::InhibitScreenSaver() {
    if (!HasService(m_session, SCREEN_SAVER_SERVICE))
        return;
    const QDBusMessage reply = Call(m_session, SCREEN_SAVER_SERVICE, SCREEN_SAVER_PATH,
                                    SCREEN_SAVER_INTERFACE, "Inhibit", {m_application, m_reason});
    // Only a reply with exactly one argument convertible to uint is taken as the cookie; any other
    // answer is recorded in Problems.
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1 &&
        reply.arguments().front().canConvert<uint>()) {
        m_cookie = reply.arguments().front().toUInt();
        return;
    }
    m_problems +=
        QStringLiteral("%1: %2\n").arg(QLatin1String(SCREEN_SAVER_SERVICE), reply.errorMessage());
}

void CScreenSaverInhibitor::InhibitIdleSleep() {
    if (!HasService(m_system, LOGIN_SERVICE))
        return;
    const QDBusMessage reply =
        Call(m_system, LOGIN_SERVICE, LOGIN_PATH, LOGIN_INTERFACE, "Inhibit",
             {QStringLiteral("idle"), m_application, m_reason, QStringLiteral("block")});
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1) {
        const auto fd = reply.arguments().front().value<QDBusUnixFileDescriptor>();
        if (fd.isValid()) {
            // Our own copy: the message's closes with it.
            m_sleepFd = ::fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
            // A failed duplication leaves m_sleepFd at -1 and falls through to be reported as "no
            // inhibitor received".
            if (m_sleepFd >= 0)
                return;
        }
    }
    m_problems +=
        QStringLiteral("%1: %2\n")
            .arg(QLatin1String(LOGIN_SERVICE), reply.type() == QDBusMessage::ErrorMessage
                                                   ? reply.errorMessage()
                                                   : QStringLiteral("no inhibitor received"));
}

void CScreenSaverInhibitor::Release() {
    if (m_cookie) {
        // The service may have gone meanwhile; the bus then has dropped the inhibition.
        Call(m_session, SCREEN_SAVER_SERVICE, SCREEN_SAVER_PATH, SCREEN_SAVER_INTERFACE,
             "UnInhibit", {*m_cookie});
        // The cookie is dropped whatever UnInhibit answers, so a later Inhibit asks afresh.
        m_cookie.reset();
    }
    if (m_sleepFd >= 0) {
        ::close(m_sleepFd);
        // Closing the descriptor is what gives idle sleep back; -1 marks it as not held.
        m_sleepFd = -1;
    }
}
