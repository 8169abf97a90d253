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

CQtUpdateUi::CQtUpdateUi(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}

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

void CQtUpdateUi::ArmAutoClose(QDialog& dialog) {
    const char* text = std::getenv("RENEWER_AUTOCLOSE_MS");
    if (text == nullptr) {
        return;
    }
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || ms <= 0 || ms > 3600000) {
        return;
    }
    QTimer::singleShot(static_cast<int>(ms), &dialog,
                       [&dialog] { dialog.done(QDialog::Rejected); });
}

} // namespace updater
