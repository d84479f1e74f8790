/*
 * Builds PostgreSQL-style array literals from Qt lists, so a whole column of values can be bound
 * as one text parameter, and reads integer arrays back from their text form. Numbers go through
 * one shared template. Texts are quoted and escaped. Reading back scans characters and collects
 * each element between separators.
 */
#include "db/DbArray.h"

namespace db {

namespace {

template <typename T>
QString numberArray(const QVector<T> &values)
{
    QString s;
    // Only a capacity hint of about eight characters per value plus the braces; longer numbers
    // just make the string grow.
    s.reserve(values.size() * 8 + 2);
    s += QLatin1Char('{');
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i)
            s += QLatin1Char(',');
        // QString::number gives plain decimal digits with a leading minus, so {1,-2,30} needs no
        // quoting.
        s += QString::number(values[i]);
    }
    s += QLatin1Char('}');
    return s;
}

}  // namespace

QString arrayLiteral(const QVector<qint64> &values)
{
    return numberArray(values);
}

QString arrayLiteral(const QVector<int> &values)
{
    return numberArray(values);
}

QString arrayLiteral(const QStringList &values)
{
    QString s;
    s += QLatin1Char('{');
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i)
            s += QLatin1Char(',');
        const QString &v = values[i];
        // Only a null QString becomes unquoted NULL; an empty but non-null string gives "" and
        // stays distinct from NULL.
        if (v.isNull()) {
            s += QLatin1String("NULL");
            continue;
        }
        s += QLatin1Char('"');
        for (QChar ch : v) {
            // A quote or backslash inside the text is preceded by a backslash, so a"b is written
            // "a\"b".
            if (ch == QLatin1Char('"') || ch == QLatin1Char('\\'))
                s += QLatin1Char('\\');
            s += ch;
        }
        s += QLatin1Char('"');
    }
    s += QLatin1Char('}');
    return s;
}

QVector<int> intArrayValues(const QString &text)
{
    QVector<int> out;
    qsizetype start = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // Trace of "{1, NULL,3}": leading '{' and spaces are skipped, and each ',' or '}' ends an
        // element, giving "1", "NULL" and "3", which read as 1, 0 and 3.
        if (ch == QLatin1Char(',') || ch == QLatin1Char('}')) {
            // An element ends; NULL (no number) reads as 0.
            if (start >= 0)
                out << QStringView(text).mid(start, i - start).trimmed().toInt();
            // Resetting start means the extra '}' and ',' between nested rows add no element.
            start = -1;
        } else if (start < 0 && ch != QLatin1Char('{') && !ch.isSpace()) {
            start = i;
        }
    }
    return out;
}

}  // namespace db
