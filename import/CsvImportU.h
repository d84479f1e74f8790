#pragma once
// Widget-free pieces of the CSV imports: splitting a line into fields,
// reading the mapped values of a data line, the dates the files carry and
// the log lines. Shared by every CSV import dialog.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <stdexcept>

namespace csvimp {

// Splits one line into fields: quoted fields with doubled quotes inside,
// control characters (tab included) separating like a comma, no empty field
// after a last comma, text after a closing quote a field of its own.
void SplitCsvLine(const QString &line, QStringList &fields);
QStringList SplitCsvLine(const QString &line);

// Leading and trailing characters up to the blank (code 32) cut.
QString TrimValue(const QString &s);

// Mapped values of one data line: values[i] is the trimmed field cols[i]
// (fields counted from 1), empty where cols[i] is 0. False when a mapped
// column lies beyond the fields of the line (a short line); an empty last
// field after a comma counts.
bool ReadDataLine(const QString &line, const QVector<int> &cols, QStringList &values);

// A whole number as IsNumber accepts it (leading blanks, sign, decimal or
// hexadecimal); false when it is none.
bool ToInteger(const QString &s, int &value);

// A real calendar date written yyyy/M/d (leading zeros allowed).
bool ParseShortDate(const QString &s, QDate &d);
// yyyy/M/d with an optional " H:mm" or " H:mm:ss"; the seconds are dropped.
bool ParseShortDateTime(const QString &s, QDateTime &dt);

// Log lines: N + text + value + "）", and N + text.
QString LogValue(int N, const QString &text, const QString &value);
QString LogPlain(int N, const QString &text);

// The log line of a failed test: the plain form for a text ending in "。",
// else the value form.
QString LogLine(int N, const QString &text, const QString &value);

// The tests of one line: check() logs the first failure and answers whether
// the line may go on.
//   if (!t.check(IsNumber(v), kNotNumber, v)) return false;
class TLineTest {
public:
    TLineTest(int N, QStringList &log) : m_N(N), m_log(log) {}
    bool check(bool passed, const QString &text, const QString &value = QString())
    {
        if (!passed)
            m_log << LogLine(m_N, text, value);
        return passed;
    }
    // A whole number (IsNumber) into `out`.
    bool integer(const QString &v, const QString &text, int &out) { return check(ToInteger(v, out), text, v); }
    // At most `max` characters.
    bool maxLength(const QString &v, int max, const QString &text) { return check(v.size() <= max, text, v); }
    // Exactly one of `allowed`.
    bool oneOf(const QString &v, const QStringList &allowed, const QString &text)
    {
        return check(allowed.contains(v), text, v);
    }
    int N() const { return m_N; }

private:
    int m_N;
    QStringList &m_log;
};

// "件目の項目数が不足しています。"
extern const QString kShortLine;
// "件目にNUL文字（文字コード0）が含まれています。"
extern const QString kNulInLine;

// Raised inside a run to roll it back with its own message instead of
// "更新に失敗しました。".
class ImportFailure : public std::runtime_error {
public:
    explicit ImportFailure(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

}  // namespace csvimp
