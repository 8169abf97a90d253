#pragma once

#include <optional>
#include <string>

// What the log file commands need from the desktop: message boxes, a folder chooser, the
// desktop's "open" action and the main window title. The monitor view implements it; tests
// use a fake. Called on the user-interface thread only.
class CLogFileUi {
public:
    enum class Icon { Information, Warning, Error, Question };

    virtual ~CLogFileUi() = default;

    // Modal message box with an OK button.
    virtual void ShowMessage(const std::string& text, const std::string& caption, Icon icon) = 0;
    // Modal Yes/No question with the question icon and No preselected; true for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
    // Modal folder chooser; nothing when the user cancels.
    virtual std::optional<std::string> ChooseFolder(const std::string& title) = 0;
    // The desktop's "open" action on a file (its associated program) or a folder (the file
    // manager); false when nothing could be started.
    virtual bool OpenWithDesktop(const std::string& path) = 0;
    // Opens a CSV file in a spreadsheet program, started with `folder` as its working
    // directory; false when nothing could be started.
    virtual bool OpenInSpreadsheet(const std::string& file, const std::string& folder) = 0;
    virtual void SetMainWindowTitle(const std::string& title) = 0;
};
