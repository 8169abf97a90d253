#pragma once

#include <QByteArray>
#include <QString>

// The bytes of a script file and the text the editor shows, both ways, without losing a byte:
// a file that is valid UTF-8 is read and written as UTF-8; any other file is taken as single-
// byte text (each byte one character) and written back the same way, unless the text then
// holds a character that no single byte can carry, in which case it is written as UTF-8.
// Any thread.
namespace script_text {

enum class EEncoding { Utf8, SingleByte };

struct SDecoded {
    QString text;
    EEncoding encoding;
};
SDecoded Decode(const QByteArray& bytes);

struct SEncoded {
    QByteArray bytes;
    EEncoding encoding; // the one used
};
// `text` in `preferred`, or in UTF-8 when `preferred` cannot hold it.
SEncoded Encode(const QString& text, EEncoding preferred);

} // namespace script_text
