/*
 * Builds the "Save Stat File As" command on top of IMonitorDialogs: SaveAs suggests a name from
 * the current time, asks for a file, remembers the chosen folder, builds the summary text and
 * hands it to Append. Append opens the file in append mode, so an existing file keeps its content
 * and the summary is added at its end. Each failure of Append becomes a warning message.
 */
#include "monitor/StatFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace monitor {

namespace {
constexpr const char* kViewCaption = "CRITICAL ERROR CORVANE VIEW";
}

std::string CStatFile::SuggestName(const SYSTEMTIME& now) {
    char name[96];
    std::snprintf(name, sizeof name, "CorvaneStat %04d.%02d.%02d-%02d.%02d.%02d.txt", now.wYear,
                  now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
    return name;
}

StatFileResult CStatFile::Append(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::out | std::ios::app);
    if (!out)
        return StatFileResult::OpenFailed;
    out << text;
    // The flush pushes the text to the file now, so a full or read-only disk shows up as a bad
    // stream here.
    out.flush();
    if (!out)
        return StatFileResult::WriteFailed;
    // Closing can still fail while flushing what is left, so the stream state is checked once more
    // after it.
    out.close();
    return out.fail() ? StatFileResult::WriteFailed : StatFileResult::Written;
}

bool CStatFile::SaveAs(IMonitorDialogs& dialogs, std::string& statFolder, const SYSTEMTIME& now,
                       const std::function<std::string()>& buildSummary) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.fileName = SuggestName(now);
    request.defaultExtension = "txt";
    request.filter = kDialogFilter;
    request.startFolder = statFolder;
    request.pathMustExist = true;
    const auto chosen = dialogs.ChooseFile(request);
    if (!chosen)
        return false;
    const std::string& path = *chosen;
    // The folder is stored before writing, so a later dialog starts there even when this write
    // fails.
    statFolder = std::filesystem::path(path).parent_path().string();
    // buildSummary runs only once a file was chosen, so a cancelled dialog builds no summary.
    switch (Append(path, buildSummary())) {
    case StatFileResult::Written:
        return true;
    case StatFileResult::OpenFailed:
        dialogs.ShowMessage("CRITICAL ERROR: Problem with opening stat file '" + path +
                                "'!\nStat file can't be created.",
                            kViewCaption, MessageIcon::Warning);
        return false;
    case StatFileResult::WriteFailed:
        dialogs.ShowMessage("CRITICAL ERROR: Writing error while creating statistical file '" +
                                path + "'\nDisk is read only or full!",
                            kViewCaption, MessageIcon::Warning);
        return false;
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

} // namespace monitor
