/*
 * Routes the messages and questions of the monitor engine and the log file commands to the message
 * service. File, folder, open and title requests go to replaceable functions, which the
 * constructor sets to Qt file dialogs, the desktop opener and the parent window's title. Each
 * public method simply calls the function current at that moment. Both interfaces put the program
 * name in place of an empty caption and map their own icon enums onto the service's.
 */
#include "monitor/ui/QtMonitorDialogs.h"

#include "monitor/ui/DesktopOpener.h"

#include <QDir>
#include <QFileDialog>
#include <QWidget>

#include <vector>

namespace {

EMessageIcon ToMessageIcon(monitor::MessageIcon icon) {
    switch (icon) {
    case monitor::MessageIcon::Information:
        return EMessageIcon::Information;
    case monitor::MessageIcon::Warning:
        return EMessageIcon::Warning;
    case monitor::MessageIcon::Error:
        return EMessageIcon::Error;
    case monitor::MessageIcon::Question:
        return EMessageIcon::Question;
    // None has no case of its own and falls through to the None return after the switch, as does
    // any value outside the enum.
    case monitor::MessageIcon::None:
        break;
    }
    return EMessageIcon::None;
}

EMessageIcon ToMessageIcon(CLogFileUi::Icon icon) {
    switch (icon) {
    case CLogFileUi::Icon::Information:
        return EMessageIcon::Information;
    case CLogFileUi::Icon::Warning:
        return EMessageIcon::Warning;
    case CLogFileUi::Icon::Error:
        return EMessageIcon::Error;
    case CLogFileUi::Icon::Question:
        return EMessageIcon::Question;
    }
    return EMessageIcon::None;
}

std::string Caption(const std::string& caption) {
    return caption.empty() ? std::string(monitor::kProgramName) : caption;
}

// Reads exactly size() bytes as UTF-8, so the text need not end in a zero byte.
QString FromStd(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

CQtMonitorDialogs::CQtMonitorDialogs(CMessageService& messages, QWidget* parent)
    : m_messages(messages), m_parent(parent),
      m_chooseFile([this](const monitor::FileDialogRequest& r) { return QtChooseFile(r); }),
      m_chooseFolder([this](const std::string& title) { return QtChooseFolder(title); }),
      m_open([](const std::string& path) { return CDesktopOpener().Open(FromStd(path)); }),
      m_setTitle([this](const std::string& title) {
          // With no parent widget, the title request is dropped.
          if (m_parent && m_parent->window())
              m_parent->window()->setWindowTitle(FromStd(title));
      }) {}

// Splits the bar-separated filter into fields and reads them in label and pattern pairs. Example:
// "Logs (*.log)|*.log|All|*.*||" gives Logs (*.log), *.log, All, *.*, "" and "". The first pair is
// kept as written, the second becomes "All (*.*)", and the empty label ends the loop, giving "Logs
// (*.log);;All (*.*)".
std::string CQtMonitorDialogs::ToQtFilter(const std::string& filter) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    // The <= lets an empty filter, or a field after a trailing bar, still be pushed as an empty
    // part.
    while (start <= filter.size()) {
        const auto bar = filter.find('|', start);
        const auto end = bar == std::string::npos ? filter.size() : bar;
        parts.push_back(filter.substr(start, end - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    std::string result;
    // The i + 1 bound ignores a last label that has no pattern after it.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        const std::string& label = parts[i];
        const std::string& pattern = parts[i + 1];
        if (label.empty())
            break; // the closing "||"
        if (!result.empty())
            result += ";;";
        result += label;
        // A label that already holds a parenthesis is taken to show its pattern and is left as
        // written.
        if (label.find('(') == std::string::npos)
            result += " (" + pattern + ")";
    }
    return result;
}

void CQtMonitorDialogs::ShowMessage(const std::string& text, const std::string& caption,
                                    monitor::MessageIcon icon) {
    m_messages.ShowBox(Caption(caption), text, ToMessageIcon(icon));
}

bool CQtMonitorDialogs::AskYesNo(const std::string& text, const std::string& caption,
                                 bool defaultNo) {
    // With defaultNo, No is passed as the preselected answer; otherwise none is passed. Any answer
    // other than Yes returns false.
    return m_messages.ShowBox(
               Caption(caption), text, EMessageIcon::Question, EMessageButtons::YesNo,
               defaultNo ? std::optional(EMessageAnswer::No) : std::nullopt) == EMessageAnswer::Yes;
}

std::optional<std::string>
CQtMonitorDialogs::ChooseFile(const monitor::FileDialogRequest& request) {
    return m_chooseFile(request);
}

void CQtMonitorDialogs::ShowMessage(const std::string& text, const std::string& caption,
                                    Icon icon) {
    m_messages.ShowBox(Caption(caption), text, ToMessageIcon(icon));
}

bool CQtMonitorDialogs::AskYesNo(const std::string& text, const std::string& caption) {
    // The log file commands always get No as the preselected answer.
    return AskYesNo(text, caption, true);
}

std::optional<std::string> CQtMonitorDialogs::ChooseFolder(const std::string& title) {
    return m_chooseFolder(title);
}

bool CQtMonitorDialogs::OpenWithDesktop(const std::string& path) {
    return m_open(path);
}

bool CQtMonitorDialogs::OpenInSpreadsheet(const std::string& file, const std::string&) {
    // The desktop's open action picks the program the user chose for CSV files.
    return m_open(file);
}

void CQtMonitorDialogs::SetMainWindowTitle(const std::string& title) {
    m_setTitle(title);
}

std::optional<std::string>
CQtMonitorDialogs::QtChooseFile(const monitor::FileDialogRequest& request) const {
    QFileDialog dialog(m_parent);
    // Save requests accept a name that does not exist yet; every other kind needs an existing
    // file.
    dialog.setAcceptMode(request.kind == monitor::FileDialogRequest::Kind::Save
                             ? QFileDialog::AcceptSave
                             : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.kind == monitor::FileDialogRequest::Kind::Save
                           ? QFileDialog::AnyFile
                           : QFileDialog::ExistingFile);
    // The caller asks before overwriting.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.startFolder.empty())
        dialog.setDirectory(FromStd(request.startFolder));
    if (!request.defaultExtension.empty())
        dialog.setDefaultSuffix(FromStd(request.defaultExtension));
    if (!request.filter.empty())
        dialog.setNameFilters(FromStd(ToQtFilter(request.filter)).split(QStringLiteral(";;")));
    if (!request.fileName.empty())
        dialog.selectFile(FromStd(request.fileName));
    // Cancelling, or accepting with nothing selected, gives no value. Otherwise the first selected
    // path is returned as the dialog gives it, without the native-separator conversion the folder
    // chooser does.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> CQtMonitorDialogs::QtChooseFolder(const std::string& title) const {
    const QString folder = QFileDialog::getExistingDirectory(m_parent, FromStd(title));
    // An empty result means the user cancelled; a chosen folder comes back with the platform's
    // native separators.
    if (folder.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(folder).toStdString();
}
