#include "updater/Renewer.h"

#include "inifile/IniFile.h"
#include "updater/CommandLine.h"
#include "updater/DescriptionCache.h"
#include "updater/UpdateDescription.h"
#include "updater/UpdateMessages.h"
#include "updater/VersionNumber.h"

#include <utility>

namespace updater {

CRenewer::CRenewer(IDownloader& downloader, IUpdateUi& ui, std::ostream& out,
                   std::ostream& diagnostics, std::string programFolder,
                   std::function<std::time_t()> now)
    : m_downloader(downloader), m_ui(ui), m_out(out), m_diagnostics(diagnostics),
      m_programFolder(std::move(programFolder)), m_now(std::move(now)) {}

int CRenewer::Run(const std::vector<std::string>& args) {
    const std::optional<CCommandLine> line = CCommandLine::Parse(args);
    if (!line) {
        Print(CUpdateMessages::Usage());
        return EXIT_FAILED;
    }
    // The framework is needed for the windows only; a console check also runs where no
    // display exists.
    if (line->Gui() && !m_ui.Start()) {
        Print(CUpdateMessages::FrameworkFailed());
        return EXIT_FAILED;
    }
    const std::string& appName = line->AppName();
    const std::string baseUrl = ReadBaseUrl(appName);
    if (baseUrl.empty()) {
        Print(CUpdateMessages::NoBaseUrl(appName));
        return EXIT_FAILED;
    }
    const std::string url = baseUrl + appName + ".xml";
    const std::string localPath = PathInFolder(appName + ".xml");

    Print(CUpdateMessages::Banner());
    if (!ObtainDescription(url, localPath, line->Force())) {
        Print(CUpdateMessages::DownloadFailed(url));
        return EXIT_FAILED;
    }
    const std::optional<CUpdateRecord> record = CUpdateDescription::Load(localPath);
    if (!record) {
        Print(CUpdateMessages::LoadFailed(localPath));
        return EXIT_FAILED;
    }

    if (CVersionNumber::Compare(record->version, line->AppVersion()) <= 0) {
        if (line->Gui()) {
            m_ui.ShowLatest(*record);
        } else {
            Print(CUpdateMessages::LatestVersion(record->name));
        }
        return EXIT_LATEST;
    }
    if (line->Gui()) {
        m_ui.ShowUpdate(*record);
    } else {
        Print(CUpdateMessages::NewUpdate(record->name));
    }
    return EXIT_NEWER;
}

std::string CRenewer::PathInFolder(const std::string& fileName) const {
    if (!m_programFolder.empty() && m_programFolder.back() == '/') {
        return m_programFolder + fileName;
    }
    return m_programFolder + "/" + fileName;
}

std::string CRenewer::ReadBaseUrl(const std::string& appName) const {
    if (m_programFolder.empty()) {
        return std::string();
    }
    CIniFile settings(PathInFolder(SETTINGS_FILE));
    if (settings.Load() != CIniFile::LoadStatus::Ok) {
        return std::string();
    }
    return settings.GetPrivateProfileString(appName, BASE_URL_KEY, "", BASE_URL_BUFFER);
}

bool CRenewer::ObtainDescription(const std::string& url, const std::string& localPath, bool force) {
    if (!force && CDescriptionCache::IsFromToday(localPath, m_now())) {
        return true;
    }
    std::string error;
    if (!m_downloader.Download(url, localPath, error)) {
        m_diagnostics << CUpdateMessages::TOOL_NAME << ": " << error << '\n';
        m_diagnostics.flush();
        return false;
    }
    return true;
}

void CRenewer::Print(const std::string& text) {
    m_out << text;
    m_out.flush();
}

} // namespace updater
