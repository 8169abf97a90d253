/*
 * Carries out one update check, from the argument list to the exit code. Run handles help and
 * version alone, parses the command line, starts the windows only for -gui, and reads the BaseURL
 * from the settings file in the program folder. It then gets the description copy from the cache
 * or the downloader, loads it and compares its version with the installed one. Every failure after
 * parsing goes through Fail, which prints, logs the reason and, with -gui, shows a box.
 */
#include "updater/Renewer.h"

#include "inifile/IniFile.h"
#include "updater/CommandLine.h"
#include "updater/DescriptionCache.h"
#include "updater/UpdateDescription.h"
#include "updater/UpdateMessages.h"
#include "updater/VersionNumber.h"

#include <utility>

namespace updater {

CRenewer::CRenewer(IDownloader& downloader, IUpdateUi& ui, CMessageService& messages,
                   std::ostream& out, std::ostream& diagnostics, CRenewerFolders folders,
                   std::function<std::time_t()> now)
    : m_downloader(downloader), m_ui(ui), m_messages(messages), m_out(out),
      m_diagnostics(diagnostics), m_folders(std::move(folders)), m_now(std::move(now)) {}

int CRenewer::Run(const std::vector<std::string>& args) {
    // Help and version count only as the single argument; otherwise Parse takes them as ordinary
    // arguments.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        Print(CUpdateMessages::Help());
        return EXIT_LATEST;
    }
    if (args.size() == 1 && args[0] == "--version") {
        Print(CUpdateMessages::VersionReport());
        return EXIT_LATEST;
    }
    std::string usageError;
    const std::optional<CCommandLine> line = CCommandLine::Parse(args, &usageError);
    if (!line) {
        m_diagnostics << "renewer: " << usageError << '\n';
        m_diagnostics.flush();
        Print(CUpdateMessages::Usage());
        return EXIT_FAILED;
    }
    // The framework is needed for the windows only; a console check also runs where no
    // display exists.
    if (line->Gui() && !m_ui.Start()) {
        Print(CUpdateMessages::FrameworkFailed());
        return EXIT_FAILED;
    }
    const bool gui = line->Gui();
    const std::string& appName = line->AppName();
    const std::string baseUrl = ReadBaseUrl(appName);
    if (baseUrl.empty()) {
        return Fail(gui, CUpdateMessages::NoBaseUrl(appName));
    }
    const std::string url = baseUrl + appName + ".xml";

    Print(CUpdateMessages::Banner());
    std::string localPath;
    std::string error;
    if (!ObtainDescription(url, appName + ".xml", line->Force(), localPath, error)) {
        return Fail(gui, CUpdateMessages::DownloadFailed(url), error);
    }
    const std::optional<CUpdateRecord> record = CUpdateDescription::Load(localPath);
    if (!record) {
        return Fail(gui, CUpdateMessages::LoadFailed(localPath));
    }

    // A result of 0 or less means the installed version is the same or newer, which counts as
    // latest.
    if (CVersionNumber::Compare(record->version, line->AppVersion()) <= 0) {
        if (gui) {
            m_ui.ShowLatest(*record);
        } else {
            Print(CUpdateMessages::LatestVersion(record->name));
        }
        return EXIT_LATEST;
    }
    if (gui) {
        m_ui.ShowUpdate(*record);
    } else {
        Print(CUpdateMessages::NewUpdate(record->name) +
              CUpdateMessages::NewVersionFound(record->version, line->AppVersion()));
    }
    return EXIT_NEWER;
}

std::string CRenewer::PathInFolder(const std::string& fileName) const {
    return PathIn(m_folders.ProgramFolder(), fileName);
}

std::string CRenewer::PathIn(const std::string& folder, const std::string& fileName) {
    // A trailing '/' is not doubled: "/x/" and "/x" both give "/x/f".
    if (!folder.empty() && folder.back() == '/') {
        return folder + fileName;
    }
    return folder + "/" + fileName;
}

std::string CRenewer::ReadBaseUrl(const std::string& appName) const {
    // No program folder, no loadable settings file and no key all give an empty result, which Run
    // reports as a missing BaseURL.
    if (m_folders.ProgramFolder().empty()) {
        return std::string();
    }
    CIniFile settings(PathInFolder(SETTINGS_FILE));
    if (settings.Load() != CIniFile::LoadStatus::Ok) {
        return std::string();
    }
    return settings.GetPrivateProfileString(appName, BASE_URL_KEY, "", BASE_URL_BUFFER);
}

bool CRenewer::ObtainDescription(const std::string& url, const std::string& fileName, bool force,
                                 std::string& localPath, std::string& error) {
    const std::string folder = m_folders.CopyFolder(error);
    if (folder.empty()) {
        return false;
    }
    localPath = PathIn(folder, fileName);
    // Unless forced, a copy changed today is used without downloading; a failed download leaves
    // the earlier copy in place.
    if (!force && CDescriptionCache::IsFromToday(localPath, m_now())) {
        return true;
    }
    return m_downloader.Download(url, localPath, error);
}

int CRenewer::Fail(bool gui, const std::string& message, const std::string& reason) {
    Print(message);
    if (!reason.empty()) {
        m_diagnostics << CUpdateMessages::TOOL_NAME << ": " << reason << '\n';
        m_diagnostics.flush();
    }
    // The box is shown only in -gui mode, where Run has already started the framework.
    if (gui) {
        m_messages.ShowBox(CUpdateMessages::TOOL_NAME, CUpdateMessages::FailureBox(message, reason),
                           EMessageIcon::Error);
    }
    return EXIT_FAILED;
}

void CRenewer::Print(const std::string& text) {
    // Flushed at once so that console text stays in order with the diagnostics stream.
    m_out << text;
    m_out.flush();
}

} // namespace updater
