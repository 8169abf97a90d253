/*
 * Starts a private dbus-daemon for the whole test case and serves fake org.freedesktop.ScreenSaver
 * and org.freedesktop.login1.Manager objects on it from a service thread, then checks that
 * CScreenSaverInhibitor asks both for an inhibition, holds each part at most once, gives both back
 * on Release or at its end, and reports a refusal from one part while still holding the other. The
 * fakes record every call they get. The login fake hands out the write end of a pipe and keeps the
 * read end, so the test can see when the inhibitor has closed its copy.
 */
#include "shell/ScreenSaverInhibitor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusUnixFileDescriptor>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <memory>

// The desktop's screen saver as the test plays it: hands out cookie 42, or refuses.
class FakeScreenSaver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    // When set, Inhibit answers with an AccessDenied error carrying "not now", and its return
    // value is not used.
    bool refuse = false;
    QMutex mutex;
    // One entry per granted Inhibit; a refused one is not recorded.
    QStringList inhibits; // "application|reason"
    QList<uint> uninhibits;

public slots:
    uint Inhibit(const QString& application, const QString& reason) {
        if (refuse) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not now"));
            return 0;
        }
        const QMutexLocker lock(&mutex);
        inhibits << application + QLatin1Char('|') + reason;
        // A fixed cookie, so the test can expect exactly 42 back in UnInhibit.
        return 42;
    }
    void UnInhibit(uint cookie) {
        const QMutexLocker lock(&mutex);
        uninhibits << cookie;
    }
};

// The login manager: each inhibitor is the write end of a pipe whose read end the test
// watches; the inhibition ends when every write end is closed.
class FakeLoginManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    QMutex mutex;
    QStringList requests; // "what|who|why|mode"
    // Read end of the pipe handed out last, closed when the fake goes.
    int readEnd = -1;
    ~FakeLoginManager() override {
        if (readEnd >= 0)
            ::close(readEnd);
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode) {
        int fds[2];
        // O_CLOEXEC keeps the pipe out of any process started meanwhile, such as the dbus-daemon.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return {};
        const QMutexLocker lock(&mutex);
        requests << QStringList{what, who, why, mode}.join(QLatin1Char('|'));
        readEnd = fds[0];
        QDBusUnixFileDescriptor inhibitor(fds[1]); // a copy of its own
        ::close(fds[1]);
        return inhibitor;
    }
};

namespace {

// True when every write end of the pipe has been closed.
bool WriterGone(int readEnd) {
    // A zero timeout makes poll answer at once; POLLHUP is reported only when no write end is
    // left.
    pollfd p{readEnd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0;
}

} // namespace

class ScreenSaverInhibitorTest : public QObject {
    Q_OBJECT

private:
    // Holds the bus configuration and the daemon's socket.
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    // The fakes live on this thread, so they can answer calls the test thread makes and waits for.
    QThread m_serviceThread;
    // Numbers the connection names, since connectToBus hands back an existing connection for a
    // name already in use.
    int m_connections = 0;

    // A new connection to the private bus.
    QDBusConnection Connect() {
        return QDBusConnection::connectToBus(
            m_address, QStringLiteral("corvane-test-%1").arg(++m_connections));
    }
    // Serves `object` as `service` at `path` from the service thread.
    QDBusConnection Serve(QObject* object, const char* service, const char* path) {
        QDBusConnection bus = Connect();
        // Moved first, so the exported slots run on the service thread.
        object->moveToThread(&m_serviceThread);
        // QVERIFY returns from the function it is in, which only a void function allows, so the
        // checks sit in a lambda; a failure still marks the test failed.
        [&] {
            QVERIFY(bus.registerObject(QString::fromLatin1(path), object,
                                       QDBusConnection::ExportAllSlots));
            QVERIFY(bus.registerService(QString::fromLatin1(service)));
        }();
        return bus;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A session bus listening on a socket in the temporary folder, with EXTERNAL
        // authentication and a policy that lets any connection own names and send anywhere.
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                   "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                   "busconfig.dtd\">\n<busconfig><type>session</type>"
                   "<listen>unix:tmpdir=" +
                   QFile::encodeName(m_dir.path()) +
                   "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        // --print-address=1 makes the daemon write its address to standard output, which is read
        // below.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        QVERIFY2(m_daemon.waitForStarted(10000), "dbus-daemon (package dbus) is needed");
        // The address counts only once a whole line has arrived.
        while (!m_daemon.canReadLine())
            QVERIFY(m_daemon.waitForReadyRead(10000));
        m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
        m_serviceThread.start();
    }
    void cleanupTestCase() {
        // The thread is stopped before the daemon, which goes last.
        m_serviceThread.quit();
        m_serviceThread.wait();
        m_daemon.terminate();
        m_daemon.waitForFinished(10000);
    }

    void holdsAndReleasesBothParts() {
        auto saver = std::make_unique<FakeScreenSaver>();
        auto login = std::make_unique<FakeLoginManager>();
        QDBusConnection saverBus = Serve(saver.get(), CScreenSaverInhibitor::SCREEN_SAVER_SERVICE,
                                         CScreenSaverInhibitor::SCREEN_SAVER_PATH);
        QDBusConnection loginBus = Serve(login.get(), CScreenSaverInhibitor::LOGIN_SERVICE,
                                         CScreenSaverInhibitor::LOGIN_PATH);
        {
            // Each part gets its own fresh connection, neither of them the connection that serves
            // the fakes.
            CScreenSaverInhibitor inhibitor(Connect(), Connect(), QStringLiteral("Corvane"),
                                            QStringLiteral("Recording"));
            QVERIFY(inhibitor.Inhibit());
            QVERIFY(inhibitor.HoldsScreenSaver());
            QVERIFY(inhibitor.HoldsIdleSleep());
            QVERIFY(inhibitor.Problems().isEmpty());
            QCOMPARE(saver->inhibits, QStringList{QStringLiteral("Corvane|Recording")});
            QCOMPARE(login->requests, QStringList{QStringLiteral("idle|Corvane|Recording|block")});
            // Asking again holds nothing twice.
            QVERIFY(inhibitor.Inhibit());
            QCOMPARE(saver->inhibits.size(), 1);
            QCOMPARE(login->requests.size(), 1);
            QVERIFY(!WriterGone(login->readEnd));
        } // the end of the run gives both back
        // The cookie handed out by Inhibit comes back in UnInhibit.
        QCOMPARE(saver->uninhibits, QList<uint>{42});
        // QTRY allows up to five seconds for the inhibitor's copy of the write end to be closed.
        QTRY_VERIFY_WITH_TIMEOUT(WriterGone(login->readEnd), 5000);

        // Both services are taken off the bus so that the next test finds none.
        saverBus.unregisterService(
            QString::fromLatin1(CScreenSaverInhibitor::SCREEN_SAVER_SERVICE));
        loginBus.unregisterService(QString::fromLatin1(CScreenSaverInhibitor::LOGIN_SERVICE));
        saverBus.unregisterObject(QString::fromLatin1(CScreenSaverInhibitor::SCREEN_SAVER_PATH));
        loginBus.unregisterObject(QString::fromLatin1(CScreenSaverInhibitor::LOGIN_PATH));
    }

    void withoutServicesNothingHappens() {
        CScreenSaverInhibitor onBus(Connect(), Connect(), QStringLiteral("Corvane"),
                                    QStringLiteral("Recording"));
        // With no service to ask, nothing is held, and a missing service is not reported as a
        // problem.
        QVERIFY(!onBus.Inhibit());
        QVERIFY(!onBus.HoldsScreenSaver());
        QVERIFY(!onBus.HoldsIdleSleep());
        QVERIFY(onBus.Problems().isEmpty());

        // No bus at all.
        CScreenSaverInhibitor noBus(QDBusConnection(QStringLiteral("corvane-no-bus")),
                                    QDBusConnection(QStringLiteral("corvane-no-bus")),
                                    QStringLiteral("Corvane"), QStringLiteral("Recording"));
        QVERIFY(!noBus.Inhibit());
        QVERIFY(noBus.Problems().isEmpty());
        // Release with nothing held must be harmless.
        noBus.Release();
    }

    void aRefusalIsReportedAndTheOtherPartStillHeld() {
        auto saver = std::make_unique<FakeScreenSaver>();
        saver->refuse = true;
        auto login = std::make_unique<FakeLoginManager>();
        QDBusConnection saverBus = Serve(saver.get(), CScreenSaverInhibitor::SCREEN_SAVER_SERVICE,
                                         CScreenSaverInhibitor::SCREEN_SAVER_PATH);
        QDBusConnection loginBus = Serve(login.get(), CScreenSaverInhibitor::LOGIN_SERVICE,
                                         CScreenSaverInhibitor::LOGIN_PATH);
        CScreenSaverInhibitor inhibitor(Connect(), Connect(), QStringLiteral("Corvane"),
                                        QStringLiteral("Recording"));
        // Inhibit reports success when at least the idle-sleep part is held.
        QVERIFY(inhibitor.Inhibit());
        QVERIFY(!inhibitor.HoldsScreenSaver());
        QVERIFY(inhibitor.HoldsIdleSleep());
        // The problem text names the service that refused and carries its error message.
        QVERIFY(inhibitor.Problems().contains(QStringLiteral("org.freedesktop.ScreenSaver")));
        QVERIFY(inhibitor.Problems().contains(QStringLiteral("not now")));
        inhibitor.Release();
        QVERIFY(!inhibitor.HoldsIdleSleep());
        QTRY_VERIFY_WITH_TIMEOUT(WriterGone(login->readEnd), 5000);
        // A refused screen-saver part held no cookie, so Release does not call UnInhibit.
        QVERIFY(saver->uninhibits.isEmpty());

        saverBus.unregisterService(
            QString::fromLatin1(CScreenSaverInhibitor::SCREEN_SAVER_SERVICE));
        loginBus.unregisterService(QString::fromLatin1(CScreenSaverInhibitor::LOGIN_SERVICE));
        saverBus.unregisterObject(QString::fromLatin1(CScreenSaverInhibitor::SCREEN_SAVER_PATH));
        loginBus.unregisterObject(QString::fromLatin1(CScreenSaverInhibitor::LOGIN_PATH));
    }
};

// No widgets are needed, so QTEST_GUILESS_MAIN gives a plain core application.
QTEST_GUILESS_MAIN(ScreenSaverInhibitorTest)
#include "ScreenSaverInhibitorTest.moc"
