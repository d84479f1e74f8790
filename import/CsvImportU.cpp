/*
 * Helpers for reading CSV import lines. They cover a field splitter with quoted fields and doubled
 * quotes, value trimming, picking the configured columns out of a line, integer and slash-date
 * parsing, and log messages built from a record number and a text. ReadDataLine combines splitting
 * and trimming and reports whether every wanted column was present.
 */
#include "CsvImportU.h"

#include "CommonU.h"

#include <QRegularExpression>

namespace csvimp {

const QString kShortLine = QStringLiteral("件目の項目数が不足しています。");
const QString kNulInLine = QStringLiteral("件目にNUL文字（文字コード0）が含まれています。");

namespace {
// Control characters here are U+0001..U+001F; NUL is not one of them, because it ends the line in
// SplitCsvLine.
bool isCtl(QChar c) { return c.unicode() >= 1 && c.unicode() <= 31; }
}  // namespace

void SplitCsvLine(const QString &line, QStringList &fields)
{
    fields.clear();
    const int n = int(line.size());
    int i = 0;
    while (i < n && isCtl(line[i]))
        ++i;
    // Splitting stops at a NUL, so text after it yields no fields.
    while (i < n && line[i] != QChar(0)) {
        QString field;
        // A quoted field runs to its closing quote, and "" inside becomes one quote. An unclosed
        // quote takes the rest of the line. Text after the closing quote, as in "a"b, becomes a
        // field of its own.
        if (line[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (line[i] == QLatin1Char('"')) {
                    if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
        } else {
            const int start = i;
            // An unquoted field stops at a comma or at any character below 32, NUL included.
            while (i < n && line[i] != QLatin1Char(',') && line[i].unicode() >= 32)
                ++i;
            field = line.mid(start, i - start);
        }
        fields << field;
        while (i < n && isCtl(line[i]))
            ++i;
        // A trailing comma adds no empty field after it, so "a," gives one field; this is why
        // ReadDataLine appends a suffix.
        if (i < n && line[i] == QLatin1Char(',')) {
            ++i;
            while (i < n && isCtl(line[i]))
                ++i;
        }
    }
}

QStringList SplitCsvLine(const QString &line)
{
    QStringList f;
    SplitCsvLine(line, f);
    return f;
}

QString TrimValue(const QString &s)
{
    int b = 0, e = int(s.size());
    // Trims every character up to U+0020, not just spaces.
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

bool ReadDataLine(const QString &line, const QVector<int> &cols, QStringList &values)
{
    // The suffix keeps an empty last field; it is no field of the line.
    QStringList fields;
    // For "a,b," the fields are a, b, empty and 999; count is 3, so column 3 is the empty last
    // field.
    SplitCsvLine(line + QStringLiteral(",999"), fields);
    const int count = int(fields.size()) - 1;
    values.clear();
    bool whole = true;
    for (const int k : cols) {
        // A column number of 0 or below is unmapped: it gets an empty value and does not count as
        // missing.
        if (k <= 0) {
            values << QString();
        } else if (k > count) {
            values << QString();
            whole = false;
        } else {
            values << TrimValue(fields[k - 1]);
        }
    }
    return whole;
}

bool ToInteger(const QString &s, int &value)
{
    // IsNumber decides which texts are accepted; the code below only handles the sign and the
    // base.
    if (!IsNumber(s))
        return false;
    QString t = s.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    bool ok = false;
    qint64 v;
    // The prefixes 0x, $ and x select hexadecimal, read unsigned.
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = qint64(t.mid(2).toULongLong(&ok, 16));
    else if (t.startsWith(QLatin1Char('$')) || t.startsWith(QLatin1Char('x'), Qt::CaseInsensitive))
        v = qint64(t.mid(1).toULongLong(&ok, 16));
    else
        v = t.toLongLong(&ok, 10);
    if (!ok)
        return false;
    if (negative)
        v = -v;
    // Hexadecimal is a 32-bit pattern.
    value = int(qint32(quint32(quint64(v))));
    return true;
}

bool ParseShortDate(const QString &s, QDate &d)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})/(\\d{1,2})/(\\d{1,2})$"));
    const QRegularExpressionMatch m = re.match(s);
    if (!m.hasMatch())
        return false;
    // The pattern allows any one- or two-digit month and day, so month 13 or day 31 of a 30-day
    // month fails here through QDate's validity check.
    d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return d.isValid();
}

bool ParseShortDateTime(const QString &s, QDateTime &dt)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4}/\\d{1,2}/\\d{1,2})(?:[ ]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    const QRegularExpressionMatch m = re.match(s);
    if (!m.hasMatch())
        return false;
    QDate d;
    if (!ParseShortDate(m.captured(1), d))
        return false;
    QTime t(0, 0);
    if (!m.captured(2).isEmpty()) {
        const int sec = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
        // Seconds are checked for range and then dropped.
        if (!QTime(m.captured(2).toInt(), m.captured(3).toInt(), sec).isValid())
            return false;
        // Stays are kept to the minute.
        t = QTime(m.captured(2).toInt(), m.captured(3).toInt());
    }
    dt = QDateTime(d, t);
    return true;
}

QString LogValue(int N, const QString &text, const QString &value)
{
    // The number, the text and the value are joined, followed by a full-width closing parenthesis.
    return QString::number(N) + text + value + QStringLiteral("）");
}

QString LogPlain(int N, const QString &text) { return QString::number(N) + text; }

QString LogLine(int N, const QString &text, const QString &value)
{
    // A text ending in the full-width full stop is a whole sentence and is logged without the
    // value.
    return text.endsWith(QStringLiteral("。")) ? LogPlain(N, text) : LogValue(N, text, value);
}

}  // namespace csvimp
