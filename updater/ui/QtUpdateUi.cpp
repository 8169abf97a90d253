/*
 * Provides the "-gui" windows with Qt and also serves as the checker's message service. Start
 * first probes QApplication in a forked child and creates the real one only when the probe exits
 * cleanly. Boxes go through m_service, which defaults to the built-in Qt boxes and can be
 * replaced. Boxes and the update dialog both get the auto-close timer from RENEWER_AUTOCLOSE_MS.
 * The dialog's visit button leads to OpenWebAddress, which checks the address again and reports a
 * failed open with a box.
 */
#include "updater/ui/QtUpdateUi.h"

#include "updater/UpdateMessages.h"
#include "updater/UpdateSite.h"
#include "updater/ui/UpdateDialog.h"

#include "monitor/OpenFailureText.h"
#include "monitor/ui/DesktopOpener.h"

#include <QApplication>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <sys/wait.h>
#include <unistd.h>

namespace updater {

CQtUpdateUi::CQtUpdateUi(int& argc, char** argv)
    : m_argc(argc), m_argv(argv), m_boxes(QString::fromLatin1(CUpdateMessages::TOOL_NAME)) {}

CQtUpdateUi::~CQtUpdateUi() = default;

bool CQtUpdateUi::Start() {
    // A second call returns true without probing again.
    if (m_app) {
        return true;
    }
    if (!StartsInChild(m_argc, m_argv)) {
        return false;
    }
    // QApplication keeps a reference to argc, which is why m_argc refers to main's own argc.
    m_app = std::make_unique<QApplication>(m_argc, m_argv);
    return true;
}

bool CQtUpdateUi::StartsInChild(int argc, char** argv) {
    // Nothing buffered may be written twice by the child.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // A failed fork counts as a failed start.
    const pid_t child = ::fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        // QApplication may remove its own options from argc, so the child works on a copy.
        int childArgc = argc;
        { const QApplication probe(childArgc, argv); }
        ::_exit(0);
    }
    int status = 0;
    // waitpid is retried when a signal interrupts it.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    // A child killed by a signal, or exiting with a nonzero status, makes the start fail.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void CQtUpdateUi::ShowLatest(const CUpdateRecord& record) {
    // Like every box of the program, through the message service (which closes itself for
    // automated runs in Show()).
    Show({CUpdateMessages::TOOL_NAME, CUpdateMessages::LatestVersionBox(record.name),
          EMessageIcon::Information, EMessageButtons::Ok, std::nullopt});
}

void CQtUpdateUi::ShowUpdate(const CUpdateRecord& record) {
    // The callback captures this; the dialog lives only during exec below, so this outlives it.
    CUpdateDialog dialog(record, [this](const QString& url) { OpenWebAddress(url); });
    // Armed before exec so that the timer fires inside the dialog's own event loop.
    ArmAutoClose(dialog);
    dialog.exec();
}

bool CQtUpdateUi::OpenWebAddress(const QString& url) {
    // Converted the same way the dialog converts it, so both run the same check on the same bytes.
    const std::string address = url.toLocal8Bit().toStdString();
    if (!CUpdateSite::CanVisit(address)) {
        return false;
    }
    // Parsed strictly and passed on fully percent-encoded.
    if (CDesktopOpener().Open(QUrl(url, QUrl::StrictMode).toString(QUrl::FullyEncoded))) {
        return true;
    }
    // Goes through Show, so this warning also closes itself in automated runs.
    Show({CUpdateMessages::TOOL_NAME,
          COpenFailureText::NoHandler("update site", address, COpenFailureText::EKind::Address),
          EMessageIcon::Warning, EMessageButtons::Ok, std::nullopt});
    return false;
}

EMessageAnswer CQtUpdateUi::Show(const SMessage& message) {
    // The box is built inside the service; the timer closes whichever modal window is up
    // when it fires, and dies with this call so that it never closes a later one.
    QTimer autoClose;
    autoClose.setSingleShot(true);
    QObject::connect(&autoClose, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        }
    });
    if (const int ms = AutoCloseMs(); ms > 0) {
        autoClose.start(ms);
    }
    // The timer lives on the stack while the service's modal box runs, and it stops when this call
    // returns.
    return m_service->Show(message);
}

int CQtUpdateUi::AutoCloseMs() {
    const char* text = std::getenv("RENEWER_AUTOCLOSE_MS");
    if (text == nullptr) {
        return 0;
    }
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    // The whole text must be a decimal number from 1 to 3600000 (one hour); "500ms", "0" or an
    // empty value disables auto-close.
    if (end == text || *end != '\0' || ms <= 0 || ms > 3600000) {
        return 0;
    }
    return static_cast<int>(ms);
}

void CQtUpdateUi::ArmAutoClose(QDialog& dialog) {
    if (const int ms = AutoCloseMs(); ms > 0) {
        // The dialog is the context object, so the timer is dropped if the dialog goes first;
        // done(Rejected) ends it as Cancel does.
        QTimer::singleShot(ms, &dialog, [&dialog] { dialog.done(QDialog::Rejected); });
    }
}

} // namespace updater
