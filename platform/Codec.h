#pragma once
// Text exchanged with people and other systems (CSV, EF files, saved logs) is
// in the Japanese Windows code page CP932 with CR LF line ends.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace codec {

struct EncodeResult {
    QByteArray bytes;
    bool ok = true;
    QString badChars;  // the characters CP932 cannot hold
};

// The JIS forms Linux input methods type (WAVE DASH, MINUS SIGN, ...) are
// written as their Windows counterparts, as Windows does; any other character
// outside CP932 fails the whole text and is named in badChars.
EncodeResult toCp932(const QString &text);
// false when the bytes are not valid CP932.
bool fromCp932(const QByteArray &bytes, QString &text);
// Lines joined with CR LF (and a final CR LF), encoded in CP932.
EncodeResult linesToCp932(const QStringList &lines);
// Splits CP932 text into lines, accepting CR LF, LF or CR.
bool cp932ToLines(const QByteArray &bytes, QStringList &lines);

// The longest head of `text` that takes at most `maxBytes` bytes in CP932,
// never ending inside a character (a double-byte character that would not fit
// whole is left out). A character CP932 cannot hold counts as two bytes.
QString cutToCp932Bytes(const QString &text, int maxBytes);

}  // namespace codec
