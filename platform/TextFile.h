#pragma once
// Reading the text files other systems hand us (CSV imports, EF files), and
// writing a file whole or not at all.
// A byte-order mark chooses UTF-8 or UTF-16; without one the bytes must be
// CP932, as the hospital's systems write them. UTF-8 without a mark is
// refused rather than read as garbage. Lines end at CR LF, LF or CR.

#include <QFileDevice>
#include <QString>
#include <QStringList>

namespace textfile {

enum class TReadResult {
    Ok,
    Unreadable,  // missing, a folder, no permission
    Empty,       // no character at all
    NotCp932,    // no mark and not valid CP932, or UTF-8 without a mark
};

// Decodes `bytes` into lines (see above) without any U+FEFF; the line ends
// are not kept and a last line end adds no empty line.
TReadResult decodeLines(const QByteArray &bytes, QStringList &lines);
// Reads the whole file `path` into lines.
TReadResult readLines(const QString &path, QStringList &lines);

// The message of a failed read: "空データです。",
// "文字コードがCP932（Shift_JIS）ではないため読み込めません。", or
// "ファイルを読み込めません。" with the path on a second line.
QString message(TReadResult r, const QString &path);

// Text split at CR LF, LF or CR; a last line end adds no empty line.
QStringList splitLines(const QString &text);

// Removes every U+FEFF: a byte-order mark left inside a file (files joined,
// a line pasted from another file) is invisible but would become part of a
// value. Every reader of the imports' files passes its text through here.
void dropByteOrderMarks(QString &text);

// Writes `bytes` beside `path` and renames it over `path` only when every
// byte was written: a full disk or a crash midway leaves an older file as it
// was. `permissions` (if any) are set before the first byte; otherwise an
// older file's stay and a new one follows the umask. False on any failure.
bool writeWhole(const QString &path, const QByteArray &bytes,
                QFileDevice::Permissions permissions = QFileDevice::Permissions());

}  // namespace textfile
