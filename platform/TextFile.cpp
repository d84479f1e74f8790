/*
 * Turns raw file bytes into text lines under the read rules declared alongside, and writes files
 * all at once. readLines opens and reads a whole file, then hands the bytes to decodeLines.
 * decodeLines picks a decoder from a leading byte-order mark or falls back to CP932 through
 * codec::fromCp932, strips every U+FEFF and splits the text with splitLines. Each outcome is a
 * TReadResult that message turns into the text shown to the user. writeWhole goes through
 * QSaveFile, so the target is replaced only by commit().
 */
#include "TextFile.h"

#include "Codec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace textfile {

namespace {

// Stateless makes each call start from a clean decoder. Any invalid sequence sets hasError, so
// false means the bytes are not valid in that encoding; text still receives whatever the decoder
// produced.
bool decodeWith(QStringConverter::Encoding enc, const QByteArray &bytes, QString &text)
{
    QStringDecoder dec(enc, QStringConverter::Flag::Stateless);
    text = dec.decode(bytes);
    return !dec.hasError();
}

// Pure 7-bit text decodes identically as UTF-8 and as CP932, so only a byte of 0x80 or above can
// tell the two apart.
bool hasHighBytes(const QByteArray &bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

}  // namespace

// CR LF is folded first so it counts as one line end rather than two: "a\r\nb\rc\n" gives a, b, c.
// Only one trailing empty piece is removed, so "a\n\n" gives "a" and "", and empty text gives an
// empty list.
QStringList splitLines(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void dropByteOrderMarks(QString &text)
{
    text.remove(QChar(0xFEFF));
}

TReadResult decodeLines(const QByteArray &bytes, QStringList &lines)
{
    lines.clear();
    QString text;
    // The mark is cut off before decoding. The remaining bytes must decode without error, or the
    // file counts as unreadable.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        if (!decodeWith(QStringConverter::Utf8, bytes.mid(3), text))
            return TReadResult::Unreadable;
    } else if (bytes.startsWith("\xFF\xFE")) {
        if (!decodeWith(QStringConverter::Utf16LE, bytes.mid(2), text))
            return TReadResult::Unreadable;
    } else if (bytes.startsWith("\xFE\xFF")) {
        if (!decodeWith(QStringConverter::Utf16BE, bytes.mid(2), text))
            return TReadResult::Unreadable;
    } else {
        // Valid UTF-8 holding multi-byte characters is almost never CP932:
        // refused, so that no name is stored garbled.
        QString probe;
        // A file with any high byte that also decodes cleanly as UTF-8 returns NotCp932 without
        // trying CP932. An all-ASCII file skips this test and goes straight to CP932.
        if (hasHighBytes(bytes) && decodeWith(QStringConverter::Utf8, bytes, probe))
            return TReadResult::NotCp932;
        if (!codec::fromCp932(bytes, text))
            return TReadResult::NotCp932;
    }
    // Removing U+FEFF before the emptiness test means a file that holds nothing but marks reports
    // Empty.
    dropByteOrderMarks(text);
    if (text.isEmpty())
        return TReadResult::Empty;
    lines = splitLines(text);
    return TReadResult::Ok;
}

TReadResult readLines(const QString &path, QStringList &lines)
{
    lines.clear();
    // An empty path or a folder is rejected before open(). A read error after a successful open
    // also yields Unreadable rather than decoding a partial buffer.
    if (path.isEmpty() || QFileInfo(path).isDir())
        return TReadResult::Unreadable;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return TReadResult::Unreadable;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return TReadResult::Unreadable;
    return decodeLines(bytes, lines);
}

QString message(TReadResult r, const QString &path)
{
    switch (r) {
    case TReadResult::Ok:
        return QString();
    case TReadResult::Empty:
        return QStringLiteral("空データです。");
    case TReadResult::NotCp932:
        return QStringLiteral("文字コードがCP932（Shift_JIS）ではないため読み込めません。");
    case TReadResult::Unreadable:
        break;
    }
    // Unreadable breaks out of the switch so the path is appended after CR LF; any value outside
    // the enum lands here too.
    return QStringLiteral("ファイルを読み込めません。\r\n") + path;
}

bool writeWhole(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // An empty flag set means no permissions were asked for, so none are set.
    if (permissions && !out.setPermissions(permissions))
        return false;
    // commit() would rename a file whose last buffered bytes failed to reach
    // the disk: the flush is checked first.
    return out.write(bytes) == bytes.size() && out.flush() && out.error() == QFileDevice::NoError && out.commit();
}

}  // namespace textfile
