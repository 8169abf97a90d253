#pragma once

#include "modulcom/ModulCom.h"
#include "shell/MainFrame.h"
#include "shell/ModulComHandOver.h"
#include "shell/pluginhost/PluginManager.h"

#include "messagebox/testing/ScriptedMessageService.h"
#include "monitor/SettingsStore.h"
#include "monitor/ui/CorvaneView.h"

#include <memory>
#include <string>

namespace plugintest {

// The main window with its plug-in host, wired as the program wires it: the serial back end,
// settings and log files in a folder of the test's, scripted message boxes, plug-ins looked
// for in the test's plug-in folder, and the monitor handing every telegram to them. Going, it
// closes the window before the module object, as the program does.
//
// Threads: the test's (user-interface) thread. The folders must outlive the object.
class ProgramWithPlugins {
public:
    ProgramWithPlugins(const std::string& workFolder, const std::string& pluginFolder)
        : m_serialReady(ModulCom::ref(nullptr).InitDevice("Serial") != FALSE),
          m_settings(workFolder + "/Corvane.ini", workFolder) {
        m_settings.m_sLogFilePath = workFolder + "/";
        m_frame = std::make_unique<CMainFrame>(ModulCom::ref(nullptr), m_settings, m_messages);
        m_frame->PluginManager().SetFolder(pluginFolder);
        m_handOver = std::make_unique<CModulComHandOver>(ModulCom::ref(nullptr));
        m_handOver->SetPluginManager(&m_frame->PluginManager());
        m_frame->View().SetHandOver(m_handOver.get());
    }
    ~ProgramWithPlugins() {
        m_frame.reset();
        m_handOver.reset();
        ModulCom::DeleteInstance();
    }
    ProgramWithPlugins(const ProgramWithPlugins&) = delete;
    ProgramWithPlugins& operator=(const ProgramWithPlugins&) = delete;

    // False when the serial back end could not be chosen.
    bool SerialReady() const { return m_serialReady; }
    CMainFrame& Frame() const { return *m_frame; }
    CCorvaneView& View() const { return m_frame->View(); }
    CPluginManager& Plugins() const { return m_frame->PluginManager(); }
    CScriptedMessageService& Messages() { return m_messages; }

private:
    bool m_serialReady;
    CSettingsStore m_settings;
    CScriptedMessageService m_messages;
    std::unique_ptr<CModulComHandOver> m_handOver;
    std::unique_ptr<CMainFrame> m_frame;
};

} // namespace plugintest
