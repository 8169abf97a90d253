#pragma once

#include "updater/UpdateUi.h"

#include <QMessageBox>

#include <memory>

class QApplication;
class QDialog;

namespace updater {

// The "-gui" windows with Qt Widgets. The application object is created by Start() only,
// so that a console check needs no display.
//
// The environment variable RENEWER_AUTOCLOSE_MS, when it holds a positive number, closes
// each window after that many milliseconds as if "Cancel" or "OK" had been pressed
// (for automated runs of the program; unset in normal use).
//
// Thread affinity: the thread that calls main(). Borrows argc/argv for its lifetime.
class CQtUpdateUi : public IUpdateUi {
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

    // The message box ShowLatest shows.
    static std::unique_ptr<QMessageBox> CreateLatestBox(const CUpdateRecord& record);
    // Opens a web address in the default browser (other addresses are ignored).
    static void OpenWebAddress(const QString& url);

private:
    static bool StartsInChild(int argc, char** argv);
    static void ArmAutoClose(QDialog& dialog);

    int& m_argc;
    char** m_argv;
    std::unique_ptr<QApplication> m_app;
};

} // namespace updater
