// Splitting CSV lines, reading the mapped values of a data line, the dates
// of the files, and the shared text-file reader.

#include "Codec.h"
#include "CsvImportU.h"
#include "PgHarness.h"
#include "TextFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char *name;
    QString line;
    QStringList fields;
};

TEST(SplitCsvLine, Cases)
{
    // Quoted fields keep their commas and turn each doubled quote into one:
    // "abc,\"x,\"\"y\"\"\",,z" gives abc, then x,"y", then an empty field from the two commas,
    // then z. Tabs count as separators, and a tab beside a comma merges with it into one
    // separator.
    const SplitCase cases[] = {
        {"plain", QStringLiteral("a,b,c"), {"a", "b", "c"}},
        {"quoted comma and doubled quote", QStringLiteral("abc,\"x,\"\"y\"\"\",,z"), {"abc", "x,\"y\"", "", "z"}},
        {"last comma gives no empty field", QStringLiteral("a,b,"), {"a", "b"}},
        {"two commas enclose an empty field", QStringLiteral("a,,b"), {"a", "", "b"}},
        {"blanks belong to the field", QStringLiteral(" a , b"), {" a ", " b"}},
        {"tab separates like a comma", QStringLiteral("a\tb"), {"a", "b"}},
        {"tab and comma are one separator", QStringLiteral("a\t,b"), {"a", "b"}},
        {"leading control characters skipped", QStringLiteral("\t\ta,b"), {"a", "b"}},
        {"text after a closing quote is a new field", QStringLiteral("\"ab\"cd,e"), {"ab", "cd", "e"}},
        {"missing closing quote ends at the line end", QStringLiteral("a,\"bc,d"), {"a", "bc,d"}},
        {"empty line", QString(), {}},
        {"japanese text", QStringLiteral("山田,\"太郎\""), {"山田", "太郎"}},
    };
    // The case name goes into the failure message, so a failing row of the table can be found from
    // the output alone.
    for (const SplitCase &c : cases)
        EXPECT_EQ(csvimp::SplitCsvLine(c.line), c.fields) << c.name;
}

// cols holds one column number per wanted item, counted from 1, with 0 meaning the item is
// unmapped. whole is the expected return and values the expected output.
struct LineCase {
    const char *name;
    QString line;
    QVector<int> cols;
    bool whole;
    QStringList values;
};

// ReadDataLine gives one trimmed value per entry of cols and returns false when a mapped column
// lies past the last field. For "1,2" with cols {1,3}, column 3 does not exist, so the second
// value is "" and the result is false. A trailing comma does count here: "1," has a second, empty
// field.
TEST(ReadDataLine, MappedValuesAndShortLines)
{
    const LineCase cases[] = {
        {"trimmed values", QStringLiteral(" 1 ,\t山田 ,x"), {1, 2, 0}, true, {"1", "山田", ""}},
        {"empty last field after a comma", QStringLiteral("1,"), {1, 2}, true, {"1", ""}},
        {"column right after the last field is short", QStringLiteral("1,2"), {1, 3}, false, {"1", ""}},
        {"column far beyond is short", QStringLiteral("1,2"), {5}, false, {""}},
        {"blank line: one empty field", QString(), {1}, true, {""}},
        {"blank line: second column is short", QString(), {1, 2}, false, {"", ""}},
        {"unmapped items are empty", QStringLiteral("a,b"), {0, 0}, true, {"", ""}},
        {"999 of the suffix never read", QStringLiteral("7"), {2}, false, {""}},
    };
    for (const LineCase &c : cases) {
        // Declared inside the loop, so values left by an earlier case cannot pass for this one's
        // output.
        QStringList values;
        EXPECT_EQ(csvimp::ReadDataLine(c.line, c.cols, values), c.whole) << c.name;
        EXPECT_EQ(values, c.values) << c.name;
    }
}

// Only yyyy/m/d with a four-digit year and slashes is accepted, and only real calendar dates.
// 2024/2/29 is a leap day, but 2023/2/29 and 2024/2/30 are refused. The empty text is refused too.
TEST(ShortDates, RealCalendarDates)
{
    struct Case {
        QString text;
        // The date is compared with isValid, so a null date here means ParseShortDate must return
        // false.
        QDate date;  // null: refused
    } cases[] = {
        {QStringLiteral("2024/2/29"), QDate(2024, 2, 29)},
        {QStringLiteral("2024/02/09"), QDate(2024, 2, 9)},
        {QStringLiteral("2024/2/30"), QDate()},
        {QStringLiteral("2023/2/29"), QDate()},
        {QStringLiteral("2024-02-09"), QDate()},
        {QStringLiteral("24/2/9"), QDate()},
        {QStringLiteral("2024/13/1"), QDate()},
        {QStringLiteral(""), QDate()},
        {QStringLiteral("1899/12/30"), QDate(1899, 12, 30)},
    };
    for (const Case &c : cases) {
        QDate d;
        const bool ok = csvimp::ParseShortDate(c.text, d);
        EXPECT_EQ(ok, c.date.isValid()) << c.text.toStdString();
        // The output is compared only on success, since what it holds after a refusal is not
        // pinned down.
        if (ok) {
            EXPECT_EQ(d, c.date) << c.text.toStdString();
        }
    }
}

// A date alone gives midnight. Seconds are accepted but dropped, so 10:00:59 becomes 10:00. Hour
// 24, minute 60, April 31 and an hour without minutes are all refused.
TEST(ShortDates, DateTimeToTheMinute)
{
    struct Case {
        QString text;
        QDateTime dt;  // invalid: refused
    } cases[] = {
        {QStringLiteral("2024/4/1"), QDateTime(QDate(2024, 4, 1), QTime(0, 0))},
        {QStringLiteral("2024/4/1 9:05"), QDateTime(QDate(2024, 4, 1), QTime(9, 5))},
        {QStringLiteral("2024/04/01 10:00:59"), QDateTime(QDate(2024, 4, 1), QTime(10, 0))},
        {QStringLiteral("2024/4/1 24:00"), QDateTime()},
        {QStringLiteral("2024/4/1 10:60"), QDateTime()},
        {QStringLiteral("2024/4/31 10:00"), QDateTime()},
        {QStringLiteral("2024/4/1 10"), QDateTime()},
    };
    for (const Case &c : cases) {
        QDateTime dt;
        const bool ok = csvimp::ParseShortDateTime(c.text, dt);
        EXPECT_EQ(ok, c.dt.isValid()) << c.text.toStdString();
        if (ok) {
            EXPECT_EQ(dt, c.dt) << c.text.toStdString();
        }
    }
}

// Besides signed decimals, a "$" or "0x" prefix reads hex: "$1F" gives 31 and "0x10" gives 16. A
// fraction, an empty text and 2147483648 (one past the largest int) are refused.
TEST(ToInteger, AsIsNumberAccepts)
{
    int v = 0;
    EXPECT_TRUE(csvimp::ToInteger(QStringLiteral("123"), v));
    EXPECT_EQ(v, 123);
    EXPECT_TRUE(csvimp::ToInteger(QStringLiteral("-5"), v));
    EXPECT_EQ(v, -5);
    EXPECT_TRUE(csvimp::ToInteger(QStringLiteral("$1F"), v));
    EXPECT_EQ(v, 31);
    EXPECT_TRUE(csvimp::ToInteger(QStringLiteral("0x10"), v));
    EXPECT_EQ(v, 16);
    EXPECT_FALSE(csvimp::ToInteger(QStringLiteral("1.5"), v));
    EXPECT_FALSE(csvimp::ToInteger(QStringLiteral(""), v));
    EXPECT_FALSE(csvimp::ToInteger(QStringLiteral("2147483648"), v));
}

// --- the reader

const QString kText = QStringLiteral("番号,氏名\r\n1,山田　太郎\r\n2,ｱｲｳ\r\n");
// These are the lines expected back from kText. The line ends are split off, and the final CRLF
// adds no empty line. The full-width space and the half-width katakana survive each encoding.
const QStringList kLines{QStringLiteral("番号,氏名"), QStringLiteral("1,山田　太郎"), QStringLiteral("2,ｱｲｳ")};

QByteArray cp932(const QString &s)
{
    return codec::toCp932(s).bytes;
}

// Builds UTF-16 with its byte order mark, FF FE for little-endian and FE FF for big-endian. Each
// QChar's 16-bit code is split into a high and a low byte, written low first for little-endian, so
// 'a' gives 61 00 or 00 61.
QByteArray utf16(const QString &s, bool le)
{
    QByteArray b = le ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    for (const QChar c : s) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        if (le)
            b.append(lo).append(hi);
        else
            b.append(hi).append(lo);
    }
    return b;
}

// The same text in four encodings must decode to identical lines. The CP932 bytes carry no mark,
// and the other three are told apart by their marks.
TEST(TextFileReader, Cp932AndTheMarkedFormsGiveTheSameLines)
{
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"CP932", cp932(kText)},
        {"UTF-8 with mark", QByteArray("\xEF\xBB\xBF") + kText.toUtf8()},
        {"UTF-16LE with mark", utf16(kText, true)},
        {"UTF-16BE with mark", utf16(kText, false)},
    };
    for (const auto &c : cases) {
        QStringList lines;
        EXPECT_EQ(textfile::decodeLines(c.bytes, lines), textfile::TReadResult::Ok) << c.name;
        EXPECT_EQ(lines, kLines) << c.name;
    }
}

// A mark left inside the text (a second file joined on, a line pasted) is
// dropped wherever it stands, as the leading one is.
TEST(TextFileReader, MarksInsideTheTextAreDropped)
{
    // U+FEFF sits at the start of a line, inside a word and just before a line end, and every one
    // must vanish to give kLines.
    const QString marked = QStringLiteral("番号,氏名\r\n\uFEFF1,山田　太郎\r\n2,ｱ\uFEFFｲｳ\uFEFF\r\n");
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", QByteArray("\xEF\xBB\xBF") + marked.toUtf8()},
        {"UTF-8, a second file joined on", QByteArray("\xEF\xBB\xBF") + QStringLiteral("番号,氏名\r\n").toUtf8()
                                               + QByteArray("\xEF\xBB\xBF") + QStringLiteral("1,山田　太郎\r\n2,ｱｲｳ\r\n").toUtf8()},
        {"UTF-16LE", utf16(marked, true)},
        {"UTF-16BE", utf16(marked, false)},
    };
    for (const auto &c : cases) {
        QStringList lines;
        EXPECT_EQ(textfile::decodeLines(c.bytes, lines), textfile::TReadResult::Ok) << c.name;
        EXPECT_EQ(lines, kLines) << c.name;
    }
    // Nothing but marks is an empty file.
    QStringList lines;
    // Two UTF-8 marks and nothing else decode to no text, which counts as Empty rather than Ok.
    EXPECT_EQ(textfile::decodeLines(QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"), lines), textfile::TReadResult::Empty);
}

TEST(TextFileReader, LineEnds)
{
    const QStringList abc{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // CRLF, LF, a lone CR and a mix all split the same way. A final terminator adds no empty line,
    // and a missing one still yields the last line. The bytes are plain ASCII, so they pass as
    // CP932.
    for (const char *bytes : {"a\r\nb\r\nc\r\n", "a\nb\nc", "a\rb\rc\r", "a\r\nb\nc\r"}) {
        QStringList lines;
        EXPECT_EQ(textfile::decodeLines(QByteArray(bytes), lines), textfile::TReadResult::Ok) << bytes;
        EXPECT_EQ(lines, abc) << bytes;
    }
    // A blank line in the middle stays a line.
    QStringList lines;
    // Only the blank middle line is kept, as a null QString.
    textfile::decodeLines(QByteArray("a\r\n\r\nb\r\n"), lines);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
}

TEST(TextFileReader, RefusedForms)
{
    QStringList lines;
    // UTF-8 without a mark, holding multi-byte characters.
    EXPECT_EQ(textfile::decodeLines(kText.toUtf8(), lines), textfile::TReadResult::NotCp932);
    EXPECT_TRUE(lines.isEmpty());
    // Broken CP932: a lead byte without its trail byte, an unused lead byte.
    EXPECT_EQ(textfile::decodeLines(QByteArray("1,\x88"), lines), textfile::TReadResult::NotCp932);
    EXPECT_EQ(textfile::decodeLines(QByteArray("1,\xFF\xFF"), lines), textfile::TReadResult::NotCp932);
    EXPECT_EQ(textfile::decodeLines(QByteArray(), lines), textfile::TReadResult::Empty);
    EXPECT_EQ(textfile::decodeLines(QByteArray("\xEF\xBB\xBF"), lines), textfile::TReadResult::Empty);
    // Plain ASCII is CP932.
    EXPECT_EQ(textfile::decodeLines(QByteArray("1,2"), lines), textfile::TReadResult::Ok);

    // Only the Unreadable message appends the path, after a CRLF. The other two ignore the empty
    // path argument.
    EXPECT_EQ(textfile::message(textfile::TReadResult::NotCp932, QString()),
              QStringLiteral("文字コードがCP932（Shift_JIS）ではないため読み込めません。"));
    EXPECT_EQ(textfile::message(textfile::TReadResult::Empty, QString()), QStringLiteral("空データです。"));
    EXPECT_EQ(textfile::message(textfile::TReadResult::Unreadable, QStringLiteral("/x/y.csv")),
              QStringLiteral("ファイルを読み込めません。\r\n/x/y.csv"));
}

// A missing file and a directory path both give Unreadable. The temporary directory is removed
// when dir goes out of scope.
TEST(TextFileReader, UnreadableFiles)
{
    QTemporaryDir dir;
    QStringList lines;
    EXPECT_EQ(textfile::readLines(dir.filePath(QStringLiteral("missing.csv")), lines), textfile::TReadResult::Unreadable);
    EXPECT_EQ(textfile::readLines(dir.path(), lines), textfile::TReadResult::Unreadable);
}

}  // namespace
