/*
 * Builds the messages shown when a file, folder or address cannot be opened with the desktop's
 * open action. Missing and NoHandler both start with a sentence naming `what`, then a line with a
 * noun chosen by kind and the full path. Missing then guesses why the path is gone. NoHandler adds
 * a per-kind hint for opening it by hand and a closing sentence on what the desktop's open action
 * needs. The two local helpers pick the kind-dependent words.
 */
#include "monitor/OpenFailureText.h"

namespace {

// Text and CSV files leave the switch and share "File" with any value outside the enum. For
// example, Missing("log file", "/x/a.log", TextFile) gives a line reading "File: /x/a.log".
const char* Noun(COpenFailureText::EKind kind) {
    switch (kind) {
    case COpenFailureText::EKind::Folder:
        return "Folder";
    case COpenFailureText::EKind::Address:
        return "Address";
    case COpenFailureText::EKind::TextFile:
    case COpenFailureText::EKind::CsvFile:
        break;
    }
    return "File";
}

// Ends NoHandler's last sentence. As in Noun, text and CSV files share the default wording after
// the switch.
const char* Chosen(COpenFailureText::EKind kind) {
    switch (kind) {
    case COpenFailureText::EKind::Folder:
        return "a file manager chosen for folders.";
    case COpenFailureText::EKind::Address:
        return "a web browser chosen for web addresses.";
    case COpenFailureText::EKind::TextFile:
    case COpenFailureText::EKind::CsvFile:
        break;
    }
    return "a program chosen for this kind of file.";
}

} // namespace

std::string COpenFailureText::Missing(std::string_view what, std::string_view path, EKind kind) {
    std::string text = "The " + std::string(what) + " cannot be opened: it does not exist.\n\n";
    text += Noun(kind) + std::string(": ") + std::string(path) + "\n\n";
    text += "It may have been moved, renamed or deleted outside Corvane.";
    return text;
}

// The hint switch has no default, so a kind outside the enum gets no hint. The closing sentence
// still follows and ends with Chosen's words.
std::string COpenFailureText::NoHandler(std::string_view what, std::string_view path, EKind kind) {
    std::string text = "The " + std::string(what) +
                       " could not be opened: the desktop has no program to open it.\n\n";
    text += Noun(kind) + std::string(": ") + std::string(path) + "\n\n";
    switch (kind) {
    case EKind::TextFile:
        text += "Open the file by hand with a text editor.";
        break;
    case EKind::CsvFile:
        text += "Open the file by hand with a spreadsheet program or a text editor.";
        break;
    case EKind::Folder:
        text += "Open the folder by hand in a file manager or a terminal.";
        break;
    case EKind::Address:
        text += "Open the address by hand in a web browser.";
        break;
    }
    text += " To have Corvane open it, the desktop's \"open\" action must work: it needs "
            "xdg-open (Debian package xdg-utils) and ";
    text += Chosen(kind);
    return text;
}
