#pragma once

#include "shell/scripteditor/ScriptText.h"

#include <QString>

#include <optional>

// The file of the script editor: which file the script belongs to, reading it and writing it
// (the old file is replaced only once the new one is complete). The editor keeps the text;
// this class keeps the file's name and encoding. The error texts name the file and the
// reason. Threads: the user-interface thread.
class CScriptDocument {
public:
    // Script files bigger than this are not opened: the editor is for hand-written scripts.
    static constexpr qint64 MAX_FILE_SIZE = 16 * 1024 * 1024;

    // The file's text, or nothing with Error() saying why (the document is then unchanged).
    std::optional<QString> Load(const QString& path);
    // Writes `text` to `path`, which becomes the document's file; false with Error() when the
    // file could not be written (an existing file then stays as it was).
    bool Save(const QString& path, const QString& text);
    // A new, unnamed script.
    void Clear();

    const QString& Path() const { return m_path; }
    bool HasPath() const { return !m_path.isEmpty(); }
    const QString& Error() const { return m_error; }

private:
    QString m_path;
    script_text::EEncoding m_encoding = script_text::EEncoding::Utf8;
    QString m_error;
};
