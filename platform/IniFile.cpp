/*
 * Keeps the per-user settings file and its folder. Each call reads the whole file into lines,
 * scans them in order for a case-insensitive section and key, and rewrites every line through
 * writeLines when a key is set or removed. The path comes from gstrAppPath, which IniFileName and
 * EnsureAppFolder fill on first use through InitAppPath. Files are written back as UTF-8 with LF
 * ends.
 */
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>
#include <stdexcept>

#include "TextFile.h"

QString gstrAppPath;

QString GetAppDataFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    // Strips trailing slashes but keeps a lone "/", so "/cfg//" becomes "/cfg".
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

void InitAppPath()
{
    QString p = GetAppDataFolder();
    // For example, "/home/u/.config" becomes "/home/u/.config/RIV2/".
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    gstrAppPath = p + QStringLiteral("RIV2/");
}

bool EnsureAppFolder()
{
    if (gstrAppPath.isEmpty())
        InitAppPath();
    QDir d(gstrAppPath);
    // An existing folder keeps its permissions; only a newly made one is set owner-only.
    if (d.exists())
        return true;
    if (!QDir().mkpath(gstrAppPath))
        return false;
    QFile::setPermissions(gstrAppPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

QString IniFileName()
{
    if (gstrAppPath.isEmpty())
        InitAppPath();
    return gstrAppPath + QStringLiteral("riv2.ini");
}

namespace ini {

namespace {

QStringList readLines(const QString &file, bool *exists)
{
    QFile f(file);
    *exists = f.exists();
    if (!*exists || !f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    // A file saved by another editor may carry a byte-order mark (UTF-8 or
    // UTF-16) and end its lines with CR alone; without a mark it is UTF-8.
    QString text;
    // UTF-16 marks are tested first. The mark bytes are dropped before decoding.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        text = d.decode(bytes.mid(2));
    } else {
        text = QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    }
    return textfile::splitLines(text);
}

bool isSection(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
        *name = t.mid(1, t.size() - 2).trimmed();
        return true;
    }
    return false;
}

bool keyOf(const QString &line, QString *key, QString *value)
{
    const int eq = line.indexOf(QLatin1Char('='));
    // No '=' (-1) or an '=' in first place (an empty key) is not a key line. The key is trimmed
    // but the value is not, so "A = 1" gives the value " 1".
    if (eq <= 0)
        return false;
    *key = line.left(eq).trimmed();
    if (value)
        *value = line.mid(eq + 1);
    return true;
}

void writeLines(const QString &file, const QStringList &lines)
{
    // Every line ends in LF, the last one included, and there is no byte-order mark.
    if (!textfile::writeWhole(file, (lines.join(QStringLiteral("\n")) + QLatin1Char('\n')).toUtf8(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw std::runtime_error(("設定ファイルに書き込めません。\n" + file).toStdString());
}

}  // namespace

bool readStr(const QString &file, const QString &section, const QString &key, QString &value)
{
    bool exists = false;
    const QStringList lines = readLines(file, &exists);
    if (!exists)
        return false;
    QString cur, k, v;
    bool in = false;
    for (const QString &line : lines) {
        if (isSection(line, &cur)) {
            in = cur.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        // The first matching line wins. Since `in` turns on again at a repeated section header,
        // later blocks of the same section are searched too. A missing key clears `value` and
        // still returns true.
        if (in && keyOf(line, &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0) {
            value = v;
            return true;
        }
    }
    value.clear();
    return true;
}

void writeStr(const QString &file, const QString &section, const QString &key, const QString &value)
{
    // A line break in the value would turn into extra lines on the next read.
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        throw std::runtime_error("設定値に改行を含めることはできません。");
    bool exists = false;
    QStringList lines = readLines(file, &exists);
    const QString entry = key + QLatin1Char('=') + value;
    QString cur, k;
    int sectionLine = -1, lastInSection = -1;
    bool in = false, done = false;
    // The scan ends at the first match or at the first section header after the target, so only
    // the first block of the section is updated.
    for (int i = 0; i < lines.size() && !done; ++i) {
        if (isSection(lines[i], &cur)) {
            if (in)
                break;
            in = cur.compare(section, Qt::CaseInsensitive) == 0;
            if (in)
                sectionLine = lastInSection = i;
            continue;
        }
        if (!in)
            continue;
        // The last non-blank line of the block, so a new entry goes before the blank lines that
        // separate sections.
        if (!lines[i].trimmed().isEmpty())
            lastInSection = i;
        if (keyOf(lines[i], &k, nullptr) && k.compare(key, Qt::CaseInsensitive) == 0) {
            lines[i] = entry;
            done = true;
        }
    }
    if (!done) {
        if (sectionLine < 0) {
            // A missing section, or a missing file with no lines, gets the header and entry
            // appended at the end.
            lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        } else {
            lines.insert(lastInSection + 1, entry);
        }
    }
    writeLines(file, lines);
}

void removeKey(const QString &file, const QString &section, const QString &key)
{
    bool exists = false;
    QStringList lines = readLines(file, &exists);
    QString cur, k;
    bool in = false, removed = false;
    // `i` advances only when nothing was removed, because the next line moves into place `i`.
    // Every matching line in every block of the section goes.
    for (int i = 0; i < lines.size();) {
        if (isSection(lines[i], &cur)) {
            in = cur.compare(section, Qt::CaseInsensitive) == 0;
        } else if (in && keyOf(lines[i], &k, nullptr) && k.compare(key, Qt::CaseInsensitive) == 0) {
            lines.removeAt(i);
            removed = true;
            continue;
        }
        ++i;
    }
    // A missing file or absent key leaves the file untouched.
    if (removed)
        writeLines(file, lines);
}

}  // namespace ini

bool ReadIniStr(const QString &section, const QString &key, QString &value)
{
    return ini::readStr(IniFileName(), section, key, value);
}

bool ReadIniInt(const QString &section, const QString &key, int &value)
{
    QString s;
    if (!ini::readStr(IniFileName(), section, key, s))
        return false;
    // Qt reads a number only up to a NUL: "5<NUL>7" is no integer, not 5.
    bool ok = false;
    // " 12 " reads as 12. Text that is not a number reads as 0, and the call still returns true.
    const int v = s.contains(QChar(0)) ? 0 : s.trimmed().toInt(&ok);
    value = ok ? v : 0;
    return true;
}

bool WriteIniStr(const QString &section, const QString &key, const QString &value)
{
    // A failed write throws instead of returning false, so true is the only return.
    ini::writeStr(IniFileName(), section, key, value);
    return true;
}

bool WriteIniInt(const QString &section, const QString &key, int value)
{
    ini::writeStr(IniFileName(), section, key, QString::number(value));
    return true;
}

void DeleteIniKey(const QString &section, const QString &key) { ini::removeKey(IniFileName(), section, key); }
