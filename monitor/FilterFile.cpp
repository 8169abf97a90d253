/*
 * Writes the filter table as a word file, reads it back, and runs the save and load dialogs around
 * that. Format builds the text and Write stores it. Read opens the file and Parse splits it into
 * words, reporting a status and the line of each cell, so that Load can word its messages and pass
 * the content to the table.
 */
#include "monitor/FilterFile.h"

#include <cctype>
#include <filesystem>
#include <fstream>

namespace monitor {

namespace {

// Caption of the error boxes for a file that cannot be opened or created.
constexpr const char* kViewCaption = "CRITICAL ERROR CORVANE VIEW";

std::string FolderOf(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

// The next word separated by white space, counting in `line` the line feeds passed.
bool NextWord(std::istream& in, std::string& word, int& line) {
    // Leading white space is skipped, with its line feeds counted; the first white-space character
    // after the word ends it.
    word.clear();
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        if (!std::isspace(c)) {
            word += static_cast<char>(c);
        } else if (!word.empty()) {
            in.unget(); // its line feed counts for the next word
            return true;
        } else if (c == '\n') {
            ++line;
        }
    }
    // A word that ends at the end of the file, with no white space after it, still counts.
    return !word.empty();
}

} // namespace

std::string CFilterFile::Format(const CFilterTable& table) {
    // For a table in Allow mode whose first line holds only an ID of 0x12, the text is the marker,
    // a blank line, "allow", a blank line, then "x 0x12 x x ".
    std::string text = kMarker;
    text += "\n\n";
    text += table.IsBlockMode() ? "block" : "allow";
    text += "\n\n";
    for (const auto& line : table.Cells()) {
        for (const auto& cell : line) {
            // The "x" keeps four words on every line, so Parse can fill the cells by counting
            // words.
            text += cell.empty() ? std::string("x") : cell;
            text += ' ';
        }
        text += '\n';
    }
    return text;
}

bool CFilterFile::Write(const std::string& path, const CFilterTable& table) {
    std::ofstream out(path, std::ios::out | std::ios::trunc);
    if (!out)
        return false;
    out << Format(table);
    // Closing flushes the text, so a failed write shows up in fail() here.
    out.close();
    return !out.fail();
}

FilterFileContent CFilterFile::Parse(std::istream& in) {
    FilterFileContent content;
    std::string word;
    int line = 1;
    if (!NextWord(in, word, line) || word != kMarker) {
        content.status = FilterFileStatus::BadMarker;
        return content;
    }
    if (!NextWord(in, word, line) || (word != "allow" && word != "block")) {
        content.status = FilterFileStatus::BadMode;
        return content;
    }
    content.block = word == "block";
    // Exactly 100 lines of four words are read; any words after the 400th are ignored.
    for (std::size_t i = 0; i < content.cells.size(); ++i) {
        for (std::size_t j = 0; j < content.cells[i].size(); ++j) {
            if (!NextWord(in, word, line)) {
                content.status = FilterFileStatus::Incomplete;
                return content;
            }
            content.cells[i][j] = word == "x" ? std::string() : word;
            // NextWord puts back the white space after a word, so the line count here is the
            // word's own line.
            content.lines[i][j] = line;
        }
    }
    content.status = FilterFileStatus::Ok;
    return content;
}

FilterFileContent CFilterFile::Read(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        return {};
    return Parse(in);
}

FileDialogRequest CFilterFile::Request(FileDialogRequest::Kind kind,
                                       const std::string& startFolder) {
    FileDialogRequest request;
    request.kind = kind;
    request.fileName = "Filter";
    request.filter = kDialogFilter;
    request.startFolder = startFolder;
    request.pathMustExist = true;
    return request;
}

bool CFilterFile::Save(const CFilterTable& table, IMonitorDialogs& dialogs,
                       std::string& filterFolder) {
    std::string path;
    // The dialog repeats until a new file is chosen or an overwrite is confirmed. A cancel returns
    // false and leaves `filterFolder` unchanged.
    for (;;) {
        const auto chosen =
            dialogs.ChooseFile(Request(FileDialogRequest::Kind::Save, filterFolder));
        if (!chosen)
            return false;
        path = *chosen;
        std::error_code ec;
        // An error while checking counts as no file, so no overwrite question is asked.
        if (!std::filesystem::exists(path, ec))
            break;
        if (dialogs.AskYesNo("CRITICAL ERROR: Filter file '" + path +
                                 "' already exists!\nDo you want to overwrite it?",
                             "QUESTION CORVANE VIEW", false))
            break;
    }
    // The folder is kept even when the write then fails.
    filterFolder = FolderOf(path);
    if (!Write(path, table)) {
        dialogs.ShowMessage("CRITICAL ERROR: Problem with opening filter file '" + path +
                                "'!\nFilter file can't be created.",
                            kViewCaption, MessageIcon::Warning);
        return false;
    }
    return true;
}

bool CFilterFile::Load(CFilterTable& table, IMonitorDialogs& dialogs, std::string& filterFolder) {
    const auto chosen = dialogs.ChooseFile(Request(FileDialogRequest::Kind::Open, filterFolder));
    if (!chosen)
        return false;
    const std::string& path = *chosen;
    // The folder is set before reading, so a refused file still becomes the next start folder.
    filterFolder = FolderOf(path);
    const FilterFileContent content = Read(path);
    switch (content.status) {
    case FilterFileStatus::OpenFailed:
    case FilterFileStatus::BadMarker:
        dialogs.ShowMessage("CRITICAL ERROR: Problem with opening filter file '" + path +
                                "'!\nFilters can't be read.",
                            kViewCaption, MessageIcon::Warning);
        return false;
    case FilterFileStatus::BadMode:
    case FilterFileStatus::Incomplete:
        dialogs.ShowMessage("File doesn't have the needed format.", kProgramName,
                            MessageIcon::Warning);
        return false;
    case FilterFileStatus::Ok:
        break;
    }
    // The line numbers let the table say where an invalid word stands.
    table.ApplyLoaded(content.block, content.cells, path, &content.lines);
    return true;
}

} // namespace monitor
