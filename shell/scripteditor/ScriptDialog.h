#pragma once

#include "shell/scripteditor/ScriptDocument.h"

#include "messagebox/MessageService.h"
#include "monitor/SettingsStore.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QsciScintilla;

// The script editor ("Scripting (WARNING Experimental!)"): a syntax-colouring editor for
// script text files, "Open...", "Save", "Save As...", "Run" and the output list. The file
// opened or saved last is kept in the setting m_sLastCSLScript and opened again when the
// editor is made. Running a script only clears the output list: the scripts are not
// interpreted yet. Changes not saved are asked about before they would be lost (closing,
// opening another file); the question may also save them or stop the closing.
//
// Failures (a file that cannot be read or written) are shown with the file and the reason;
// the editor's text then stays as it was. The settings and the message service must outlive
// the dialog. Threads: the user-interface thread.
class CScriptDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int COMMAND_ID = 536;
    static constexpr const char* CAPTION = "Scripting (WARNING Experimental!)";
    static constexpr const char* QUESTION_CAPTION = "CORVANE QUESTION";
    static constexpr const char* SAVE_QUESTION =
        "The script '%1' has been changed.\nSave the changes?";
    static constexpr const char* UNTITLED = "Untitled";
    static constexpr const char* FILE_FILTER =
        "Script files (*.csl);;Text files (*.txt);;All files (*)";

    enum class EChooser { Open, Save };
    // Asks for a file to open or to save to, starting at `start` (a file or a folder); nothing
    // when the user cancelled. By default Qt's file dialogs; tests answer without a window.
    using FileChooser = std::function<std::optional<QString>(EChooser kind, const QString& start)>;

    CScriptDialog(CSettingsStore& settings, CMessageService& messages, QWidget* parent = nullptr);
    ~CScriptDialog() override;

    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    QsciScintilla& Editor() const { return *m_editor; }
    QListWidget& Output() const { return *m_output; }
    QPushButton& RunButton() const { return *m_run; }
    const CScriptDocument& Document() const { return m_document; }
    bool IsModified() const;

    // "Open...": asks about unsaved changes, then for the file. True when a file was opened.
    bool OpenWithChooser();
    // Opens `path` (after asking about unsaved changes). False when the user kept the old
    // script or the file could not be read (then shown).
    bool OpenFile(const QString& path);
    // "Save": to the script's file, or as "Save As..." for a new script. True when saved.
    bool Save();
    // "Save As...": asks for the file first.
    bool SaveAs();
    // "Run": clears the output list.
    void Run();
    // Before the script is closed: true when nothing is lost (no changes, saved, or the user
    // let them go); false when the user chose Cancel or the saving failed.
    bool MayClose();

public slots:
    // "Close", Escape and the close box: only when MayClose().
    void reject() override;

private:
    bool Load(const QString& path, bool quiet);
    void Remember(const QString& path);
    void UpdateTitle();
    QString StartPath() const;

    CSettingsStore& m_settings;
    CMessageService& m_messages;
    CScriptDocument m_document;
    FileChooser m_chooseFile;
    QsciScintilla* m_editor = nullptr;
    QListWidget* m_output = nullptr;
    QLabel* m_fileLabel = nullptr;
    QPushButton* m_run = nullptr;
};
