#include "shell/CorvaneApp.h"

#include "modulcom/ModulCom.h"
#include "shell/MainFrame.h"
#include "shell/ScreenSaverInhibitor.h"
#include "shell/SplashWindow.h"
#include "shell/TerminationSignals.h"
#include "shell/WindowPlacement.h"

#include "messagebox/ui/QtMessageService.h"
#include "monitor/SettingsStore.h"
#include "monitor/ui/CorvaneView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <iostream>

namespace {

bool SameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

CCorvaneApp::CCorvaneApp(SCommandLineOptions options)
    : m_signals(std::make_unique<CTerminationSignals>()), m_options(std::move(options)),
      m_messages(std::make_unique<CQtMessageService>(QStringLiteral("Corvane"))) {
    if (!m_signals->IsWatching())
        std::cerr << "corvane: SIGTERM and SIGINT will end the program without closing the "
                     "log file or saving the settings: "
                  << m_signals->Error() << "\n";
    QObject::connect(m_signals.get(), &CTerminationSignals::Received, m_signals.get(),
                     [this](int) { OnTerminationSignal(); });
    CSettingsStore& settings = CSettingsStore::Instance();
    settings.LoadAll();
    InitDevice();
    m_handOver = std::make_unique<CModulComHandOver>(ModulCom::ref(nullptr));
    m_frame = std::make_unique<CMainFrame>(ModulCom::ref(nullptr), settings, *m_messages);
    m_frame->View().SetHandOver(m_handOver.get());
    m_handOver->SetPluginManager(&m_frame->PluginManager());
    m_messages->SetParent(m_frame.get());
    // Before the start-up update check (Run).
    m_frame->AutoloadPlugins();
    // No screen saver or idle sleep while telegrams are being recorded, until the end.
    m_inhibitor = std::make_unique<CScreenSaverInhibitor>(
        QStringLiteral("Corvane"), QStringLiteral("Recording radio telegrams"));
    m_inhibitor->Inhibit();
    if (!m_inhibitor->Problems().isEmpty())
        std::cerr << "corvane: the screen saver or idle sleep may interrupt the recording: "
                  << m_inhibitor->Problems().toStdString();
}

CCorvaneApp::~CCorvaneApp() {
    m_bClosing = true;
    // The view stops receiving when it goes; only then may the module object go.
    m_frame.reset();
    m_inhibitor.reset();
    CSettingsStore::Instance().SaveAll();
    ModulCom::DeleteInstance();
    CSettingsStore::DeleteInstance();
}

void CCorvaneApp::InitDevice() {
    CSettingsStore& settings = CSettingsStore::Instance();
    ModulCom& modul = ModulCom::ref(nullptr);
    CStringArray kinds;
    modul.EnumDevices(kinds);
    const auto it = std::find_if(kinds.begin(), kinds.end(), [&](const std::string& kind) {
        return SameName(kind, settings.m_sDevice);
    });
    if (it != kinds.end() && modul.InitDevice(*it))
        return;
    if (!kinds.empty()) {
        settings.m_sDevice = kinds.front();
        modul.InitDevice(kinds.front());
    }
}

int CCorvaneApp::Run() {
    CCorvaneView& view = m_frame->View();
    if (!m_options.port.empty())
        view.PreselectPort(QString::fromStdString(m_options.port));
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || window_placement::StartsMaximised(screen->geometry().width())) {
        m_frame->showMaximized();
    } else {
        m_frame->setGeometry(window_placement::NormalGeometry(screen->availableGeometry()));
        m_frame->show();
    }
    if (m_options.showSplash)
        CSplashWindow::ShowSplash();
    if (m_options.connect)
        QTimer::singleShot(0, &view, [&view] { view.Connect(); });
    // Last in the start-up, with the main window there to show what it finds.
    if (m_options.updateCheck)
        m_frame->StartUpdateCheck(false);
    const int code = QApplication::exec();
    m_bClosing = true;
    return code;
}

void CCorvaneApp::OnTerminationSignal() {
    // While the window is being destroyed the event loop still runs (the link closes); a
    // close then would reach a half-destroyed window.
    if (m_bClosing || !m_frame)
        return;
    m_frame->CloseWithoutQuestions();
}
