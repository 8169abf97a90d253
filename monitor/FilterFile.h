#pragma once
// The filter file: a text file with the marker "<<CorvaneFilter>>", the mode word "allow"
// or "block", then one line per filter line with its four cell texts ("x" for an empty
// cell), each followed by one blank. Reading goes by white-space separated words.

#include "monitor/FilterTable.h"
#include "monitor/MonitorDialogs.h"

#include <istream>
#include <string>

namespace monitor {

enum class FilterFileStatus {
    Ok,
    OpenFailed, // cannot be opened or read at all
    BadMarker,  // first word is not the marker
    BadMode,    // second word is neither "allow" nor "block" (case matters)
    Incomplete, // fewer than the 400 cell words
};

struct FilterFileContent {
    FilterFileStatus status = FilterFileStatus::OpenFailed;
    bool block = false;
    FilterCells cells; // "" for "x"; other words as in the file, not validated
    FilterCellLines lines{}; // the file's line of each cell's word
};

// Stateless; the file operations are blocking and run on the calling thread.
class CFilterFile {
public:
    static constexpr const char* kDialogFilter = "Textdataien (*.txt)|*.txt|All Files (*.*)|*.*||";
    static constexpr const char* kMarker = "<<CorvaneFilter>>";

    static std::string Format(const CFilterTable& table);
    // Creates or truncates `path`; false when the file cannot be created or written.
    static bool Write(const std::string& path, const CFilterTable& table);
    static FilterFileContent Read(const std::string& path);
    static FilterFileContent Parse(std::istream& in);

    // "Save filter": asks for a file (again after a refused overwrite), stores the chosen
    // folder in `filterFolder` and writes the file; errors are shown. True when written.
    static bool Save(const CFilterTable& table, IMonitorDialogs& dialogs,
                     std::string& filterFolder);
    // "Load filter": asks for a file, stores its folder in `filterFolder` and replaces the
    // table by the file's content. A cancelled dialog or a refused file leaves the table
    // as it was. True when loaded.
    static bool Load(CFilterTable& table, IMonitorDialogs& dialogs, std::string& filterFolder);

private:
    static FileDialogRequest Request(FileDialogRequest::Kind kind, const std::string& startFolder);
};

} // namespace monitor
