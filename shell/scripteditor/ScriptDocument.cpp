/*
 * Reads and writes the script editor's file, keeping the file's path, the encoding it was read in
 * and the last error text. Each failure sets m_error and returns without touching the path or the
 * encoding, and each success clears the error. Bytes go through script_text::Decode and Encode, so
 * a file read as single-byte text is written back the same way.
 */
#include "shell/scripteditor/ScriptDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

std::optional<QString> CScriptDocument::Load(const QString& path) {
    QFile file(path);
    // The folder check comes before opening and gives a clearer message than the open error would.
    if (QFileInfo(path).isDir()) {
        m_error = QStringLiteral("Script file '%1' can't be opened: it is a folder.").arg(path);
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_error =
            QStringLiteral("Script file '%1' can't be opened: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // The size is checked before readAll, so a file over 16 MB is never read into memory.
    if (file.size() > MAX_FILE_SIZE) {
        m_error = QStringLiteral("Script file '%1' can't be opened: it is bigger than %2 MB.")
                      .arg(path)
                      .arg(MAX_FILE_SIZE / (1024 * 1024));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // readAll has no failure result of its own; the device error tells a failed read from an empty
    // file.
    if (file.error() != QFileDevice::NoError) {
        m_error =
            QStringLiteral("Script file '%1' can't be read: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    script_text::SDecoded decoded = script_text::Decode(bytes);
    m_encoding = decoded.encoding;
    m_path = path;
    m_error.clear();
    return std::move(decoded.text);
}

bool CScriptDocument::Save(const QString& path, const QString& text) {
    // The encoding of the file read goes on for that file only.
    const script_text::SEncoded encoded =
        script_text::Encode(text, path == m_path ? m_encoding : script_text::EEncoding::Utf8);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so any failure
    // leaves an existing file untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(encoded.bytes) != encoded.bytes.size() ||
        !file.commit()) {
        m_error =
            QStringLiteral("Script file '%1' can't be saved: %2").arg(path, file.errorString());
        return false;
    }
    m_path = path;
    // This is the encoding actually used, which falls back to UTF-8 when the text holds a
    // character above 0xFF.
    m_encoding = encoded.encoding;
    m_error.clear();
    return true;
}

void CScriptDocument::Clear() {
    m_path.clear();
    m_encoding = script_text::EEncoding::Utf8;
    m_error.clear();
}
