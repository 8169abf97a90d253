/*
 * Converts between a script file's bytes and its text: bytes that decode cleanly as UTF-8 stay
 * UTF-8, and any other bytes are read and written as Latin-1, one character per byte.
 */
#include "shell/scripteditor/ScriptText.h"

#include <QStringDecoder>

#include <algorithm>

namespace script_text {

SDecoded Decode(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Example: a lone byte 0xE9 is invalid UTF-8, so the whole file is taken as Latin-1, where
    // that byte becomes "é".
    if (!utf8.hasError())
        return {text, EEncoding::Utf8};
    return {QString::fromLatin1(bytes), EEncoding::SingleByte};
}

SEncoded Encode(const QString& text, EEncoding preferred) {
    const bool fitsOneByte =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
    if (preferred == EEncoding::SingleByte && fitsOneByte)
        return {text.toLatin1(), EEncoding::SingleByte};
    return {text.toUtf8(), EEncoding::Utf8};
}

} // namespace script_text
