#pragma once

#include <string>
#include <string_view>

// What the user is told when a file or folder of the program cannot be shown with the
// desktop's "open" action: what failed, the full path (so that it can be opened by hand)
// and what to do about it. `what` names the thing for the user, for example "log file".
class COpenFailureText {
public:
    // How the thing would be opened by hand.
    enum class EKind {
        TextFile, // a text editor
        CsvFile,  // a spreadsheet program
        Folder,   // a file manager
        Address,  // a web browser
    };

    // The path does not exist (any more).
    static std::string Missing(std::string_view what, std::string_view path, EKind kind);
    // The desktop started nothing for the path.
    static std::string NoHandler(std::string_view what, std::string_view path, EKind kind);
};
