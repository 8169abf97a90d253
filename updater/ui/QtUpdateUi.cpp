#include "updater/ui/QtUpdateUi.h"

#include "updater/UpdateMessages.h"
#include "updater/UpdateSite.h"
#include "updater/ui/UpdateDialog.h"

#include <QApplication>
#include <QDesktopServices>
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
    if (m_app) {
        return true;
    }
    if (!StartsInChild(m_argc, m_argv)) {
        return false;
    }
    m_app = std::make_unique<QApplication>(m_argc, m_argv);
    return true;
}

bool CQtUpdateUi::StartsInChild(int argc, char** argv) {
    // Nothing buffered may be written twice by the child.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        int childArgc = argc;
        { const QApplication probe(childArgc, argv); }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void CQtUpdateUi::ShowLatest(const CUpdateRecord& record) {
    const std::unique_ptr<QMessageBox> box = CreateLatestBox(record);
    ArmAutoClose(*box);
    box->exec();
}

void CQtUpdateUi::ShowUpdate(const CUpdateRecord& record) {
    CUpdateDialog dialog(record, &CQtUpdateUi::OpenWebAddress);
    ArmAutoClose(dialog);
    dialog.exec();
}

std::unique_ptr<QMessageBox> CQtUpdateUi::CreateLatestBox(const CUpdateRecord& record) {
    return std::make_unique<QMessageBox>(
        QMessageBox::Information, QString::fromLatin1(CUpdateMessages::TOOL_NAME),
        QString::fromLocal8Bit(CUpdateMessages::LatestVersionBox(record.name)), QMessageBox::Ok);
}

void CQtUpdateUi::OpenWebAddress(const QString& url) {
    if (CUpdateSite::CanVisit(url.toLocal8Bit().toStdString())) {
        QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
    }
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
    return m_boxes.Show(message);
}

int CQtUpdateUi::AutoCloseMs() {
    const char* text = std::getenv("RENEWER_AUTOCLOSE_MS");
    if (text == nullptr) {
        return 0;
    }
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || ms <= 0 || ms > 3600000) {
        return 0;
    }
    return static_cast<int>(ms);
}

void CQtUpdateUi::ArmAutoClose(QDialog& dialog) {
    if (const int ms = AutoCloseMs(); ms > 0) {
        QTimer::singleShot(ms, &dialog, [&dialog] { dialog.done(QDialog::Rejected); });
    }
}

} // namespace updater
