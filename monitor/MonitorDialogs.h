#pragma once
// What the monitor engine asks of its front end: message boxes, yes/no questions and file
// choosers. The engine decides what to show and when; the front end only shows it. Tests
// implement it with recording fakes.

#include <optional>
#include <string>

namespace monitor {

// Caption of messages that carry no caption of their own.
inline constexpr const char* kProgramName = "Corvane";

enum class MessageIcon { None, Information, Warning, Error, Question };

struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    std::string fileName;         // suggested file name, without folder
    std::string defaultExtension; // without the dot; empty for none
    // Filter text in the form "Label (*.ext)|*.ext|Label|*.*||"; the front end turns it into
    // its own chooser filter.
    std::string filter;
    std::string startFolder;
    bool pathMustExist = true;
};

// Called on the thread that drives the engine (the user-interface thread). Every call may
// block until the user has answered.
class IMonitorDialogs {
public:
    virtual ~IMonitorDialogs() = default;
    virtual void ShowMessage(const std::string& text, const std::string& caption,
                             MessageIcon icon) = 0;
    // True for Yes. `defaultNo` makes No the preselected answer.
    virtual bool AskYesNo(const std::string& text, const std::string& caption, bool defaultNo) = 0;
    // The chosen full path, or nullopt when the user cancelled.
    virtual std::optional<std::string> ChooseFile(const FileDialogRequest& request) = 0;
};

} // namespace monitor
