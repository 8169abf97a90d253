#pragma once

#include "messagebox/ui/QtMessageService.h"
#include "updater/UpdateUi.h"

#include <memory>

class QApplication;
class QDialog;

namespace updater {

// The "-gui" windows with Qt Widgets: the update window, the "latest version" box and,
// as the checker's message service, its error boxes. The application object is created by
// Start() only, so that a console check needs no display; the message boxes may be shown
// only after Start() succeeded.
//
// The environment variable RENEWER_AUTOCLOSE_MS, when it holds a positive number, closes
// each window after that many milliseconds as if "Cancel" or "OK" had been pressed
// (for automated runs of the program; unset in normal use).
//
// Thread affinity: the thread that calls main(). Borrows argc/argv for its lifetime.
class CQtUpdateUi : public IUpdateUi, public CMessageService {
public:
    CQtUpdateUi(int& argc, char** argv);
    CQtUpdateUi(const CQtUpdateUi&) = delete;
    CQtUpdateUi& operator=(const CQtUpdateUi&) = delete;
    ~CQtUpdateUi() override;

    // Tries the start in a child process first: Qt ends the process when no platform
    // plug-in can be started (no display, for example), which must become a clear error.
    bool Start() override;
    void ShowLatest(const CUpdateRecord& record) override;
    void ShowUpdate(const CUpdateRecord& record) override;
    // A modal message box without parent window, through the message service.
    EMessageAnswer Show(const SMessage& message) override;

    // The boxes go to `service` from now on instead of Qt's message boxes (tests answer them
    // so); it must outlive this object.
    void SetMessageService(CMessageService& service) { m_service = &service; }
    // Opens a web address in the desktop's browser (other addresses are ignored); when the
    // desktop opens nothing, a message box says so. True when a browser took it.
    bool OpenWebAddress(const QString& url);

private:
    static bool StartsInChild(int argc, char** argv);
    // The delay of RENEWER_AUTOCLOSE_MS in milliseconds; 0 when unset or not valid.
    static int AutoCloseMs();
    static void ArmAutoClose(QDialog& dialog);

    int& m_argc;
    char** m_argv;
    std::unique_ptr<QApplication> m_app;
    CQtMessageService m_boxes;
    CMessageService* m_service = &m_boxes;
};

} // namespace updater
