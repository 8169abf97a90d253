#pragma once

#include "messagebox/MessageService.h"
#include "monitor/LogFileUi.h"
#include "monitor/MonitorDialogs.h"

#include <functional>
#include <optional>
#include <string>

class QWidget;

// The monitor's questions, messages, file and folder choosers and desktop actions, for the
// monitor engine (IMonitorDialogs) and the log file commands (CLogFileUi). Messages go through
// the program's message service; the choosers and desktop actions are replaceable functions,
// so tests answer them without a window. By default they are Qt's file dialogs and the
// desktop's "open" action.
//
// Threads: the user-interface thread. The message service and the parent widget must outlive
// this object.
class CQtMonitorDialogs final : public monitor::IMonitorDialogs, public CLogFileUi {
public:
    using FileChooser =
        std::function<std::optional<std::string>(const monitor::FileDialogRequest&)>;
    using FolderChooser = std::function<std::optional<std::string>(const std::string& title)>;
    using Opener = std::function<bool(const std::string& path)>;
    using TitleSetter = std::function<void(const std::string& title)>;

    CQtMonitorDialogs(CMessageService& messages, QWidget* parent);

    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    void SetFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }
    // Used for files, folders and spreadsheet files alike.
    void SetOpener(Opener opener) { m_open = std::move(opener); }
    void SetTitleSetter(TitleSetter setter) { m_setTitle = std::move(setter); }

    // "Label (*.ext)|*.ext|All Files (*.*)|*.*||" as a Qt name filter
    // "Label (*.ext);;All Files (*.*)"; a label without its pattern gets it appended.
    static std::string ToQtFilter(const std::string& filter);

    // monitor::IMonitorDialogs
    void ShowMessage(const std::string& text, const std::string& caption,
                     monitor::MessageIcon icon) override;
    bool AskYesNo(const std::string& text, const std::string& caption, bool defaultNo) override;
    std::optional<std::string> ChooseFile(const monitor::FileDialogRequest& request) override;

    // CLogFileUi
    void ShowMessage(const std::string& text, const std::string& caption, Icon icon) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    std::optional<std::string> ChooseFolder(const std::string& title) override;
    bool OpenWithDesktop(const std::string& path) override;
    bool OpenInSpreadsheet(const std::string& file, const std::string& folder) override;
    void SetMainWindowTitle(const std::string& title) override;

private:
    std::optional<std::string> QtChooseFile(const monitor::FileDialogRequest& request) const;
    std::optional<std::string> QtChooseFolder(const std::string& title) const;

    CMessageService& m_messages;
    QWidget* m_parent;
    FileChooser m_chooseFile;
    FolderChooser m_chooseFolder;
    Opener m_open;
    TitleSetter m_setTitle;
};
