/*
 * Reads the E and F files of an EF import into rows and checks them field by field, raising
 * EEfLineError that names file, line and field on the first bad one. ReadEFLines decodes a file
 * into lines, Fields pulls typed columns out of one tab-split line, and ReadEFFiles reads E first,
 * indexing each kept act by its key, then reads F and looks each detail's act up among those keys
 * to count the unpaired details and find the day range of the paired ones. ReadEFFirstLine reads
 * only the execution day of the first non-blank E line.
 */
#include "EfFileReader.h"

#include "Codec.h"
#include "EfImportStore.h"
#include "TextFile.h"

#include <QFile>
#include <climits>
#include <QSet>
#include <QStringDecoder>
#include <QStringView>

EEfLineError::EEfLineError(const QString &t) : std::runtime_error(t.toStdString()), text(t) {}

namespace {

const QString kE = QStringLiteral("Eファイル");
const QString kF = QStringLiteral("Fファイル");

// Columns the import reads (0-based).
constexpr int kColId = 1;
constexpr int kColTai = 2;
constexpr int kColNyu = 3;
constexpr int kColDtkbn = 4;
constexpr int kColSeqno = 5;
constexpr int kColRdcdE = 7;
constexpr int kColRdcdF = 8;
constexpr int kColJdte = 17;

// Every check in this file ends here, so each message reads file label, 1-based line number, then
// what is wrong.
[[noreturn]] void fail(const QString &file, int line, const QString &what)
{
    throw EEfLineError(QStringLiteral("%1 %2行目: %3").arg(file).arg(line).arg(what));
}

// A value as a message quotes it: a broken file's field may be megabytes
// long or hold control characters, neither of which a message box can show.
QString shown(QStringView v)
{
    // Cuts at 40 characters and marks the cut: a 100-character field shows its first 40 plus '…',
    // and a tab or other control character inside becomes '?'.
    constexpr int kMax = 40;
    QString t = v.left(kMax).toString();
    for (QChar &c : t)
        if (c.unicode() < 32)
            c = QChar(u'?');
    return v.size() > kMax ? t + QStringLiteral("…") : t;
}

// One tab-split line with its file label and 1-based line number; every reader below goes through
// need, so a missing column or a NUL fails before any conversion. `file` is a reference, so a
// Fields must not outlive the label it was built with.
struct Fields {
    QList<QStringView> f;
    const QString &file;
    int line;

    QStringView need(int col, const QString &name) const
    {
        // Columns are 0-based: a line of 5 fields has no column 5 or above, and the message gives
        // the field count 5.
        if (col >= f.size())
            fail(file, line, QStringLiteral("%1の項目がありません。（項目数 %2）").arg(name).arg(f.size()));
        // Qt's number reading stops at a NUL, so "12<NUL>3" would pass as 12;
        // no field of a sound file holds one.
        if (f[col].contains(QChar(0)))
            fail(file, line, QStringLiteral("%1にNUL文字（文字コード0）が含まれています。（%2）").arg(name, shown(f[col])));
        return f[col];
    }
    qint64 number(int col, const QString &name) const
    {
        // Surrounding blanks are dropped first; toLongLong refuses empty text, letters and values
        // beyond 64 bits, and each of these ends the import.
        const QStringView v = need(col, name).trimmed();
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        if (!ok)
            fail(file, line, QStringLiteral("%1が数値ではありません。（%2）").arg(name, shown(v)));
        return n;
    }
    int int32(int col, const QString &name) const
    {
        // Read as 64-bit first, so a value past the int range gets a range message instead of a
        // not-a-number one.
        const qint64 n = number(col, name);
        if (n < INT_MIN || n > INT_MAX)
            fail(file, line, QStringLiteral("%1が範囲外です。（%2）").arg(name).arg(n));
        return int(n);
    }
    // Receipt codes that are no number read 0.
    int code(int col, const QString &name) const
    {
        bool ok = false;
        // Unlike number, no failure: an empty or non-numeric receipt code becomes 0, while a
        // missing column or a NUL still fails through need.
        const int n = need(col, name).trimmed().toInt(&ok);
        return ok ? n : 0;
    }
    QString date8(int col, const QString &name) const
    {
        // Only the length is checked, not that the value is a date; an empty value passes and is
        // kept empty.
        const QString v = need(col, name).trimmed().toString();
        if (v.size() > 8)
            fail(file, line, QStringLiteral("%1が8文字を超えています。（%2）").arg(name, shown(v)));
        return v;
    }
};

const QString kNmId = QStringLiteral("データ識別番号");
const QString kNmTai = QStringLiteral("退院年月日");
const QString kNmNyu = QStringLiteral("入院年月日");
const QString kNmDtkbn = QStringLiteral("データ区分");
const QString kNmSeqno = QStringLiteral("順序番号");
const QString kNmRdcd = QStringLiteral("レセプト電算コード");
const QString kNmJdte = QStringLiteral("実施年月日");

QDate executionDay(const Fields &fs)
{
    const QString v = fs.need(kColJdte, kNmJdte).trimmed().toString();
    // The value must be exactly 8 characters and a real calendar day: '20240229' passes,
    // '20230229' fails as an invalid date.
    const QDate d = QDate::fromString(v, QStringLiteral("yyyyMMdd"));
    if (v.size() != 8 || !d.isValid())
        fail(fs.file, fs.line, QStringLiteral("%1が日付ではありません。（%2）").arg(kNmJdte, shown(v)));
    return d;
}

int patientNumber(const Fields &fs, const TEfIdMap &map)
{
    // The data id is read as 64-bit and then mapped; the result must fit an int, so with addValue
    // 0 a data id of 3000000000 fails as out of range. In mode 2 an id missing from the table maps
    // to 0 and passes.
    const qint64 dataId = fs.number(kColId, kNmId);
    const qint64 id = MapDataIdToPatientId(map, dataId);
    if (id < INT_MIN || id > INT_MAX)
        fail(fs.file, fs.line, QStringLiteral("患者番号が範囲外です。（%1）").arg(id));
    return int(id);
}

// Key of an act: D_EFDTE's, the one an F detail finds its act by.
struct TActKey {
    int ID;
    QString TAIDTE, NYUDTE;
    int DTKBN, SEQNO;
    bool operator==(const TActKey &) const = default;
};
// Hashes the same five fields that operator== compares, as QHash and QSet need so that equal keys
// land together.
size_t qHash(const TActKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.ID, k.TAIDTE, k.NYUDTE, k.DTKBN, k.SEQNO);
}

// Widens [first, last] to take `day` ('yyyyMMdd').
void widen(QString &first, QString &last, const QString &day)
{
    // Plain string comparison gives date order because every day is 8 digits yyyyMMdd; an empty
    // bound means no day taken yet.
    if (first.isEmpty() || day < first)
        first = day;
    if (last.isEmpty() || day > last)
        last = day;
}

// Splits raw bytes at CR LF, LF or CR.
QList<QByteArray> splitLines(const QByteArray &bytes)
{
    // A CR followed by LF is one break; a break at the very end adds no empty last line, but blank
    // lines inside are kept so indices stay file line numbers. 'a\r\nb\rc' gives a, b, c.
    QList<QByteArray> out;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char ch = bytes[i];
        if (ch == '\n' || ch == '\r') {
            out << bytes.mid(start, i - start);
            if (ch == '\r' && i + 1 < n && bytes[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        out << bytes.mid(start);
    return out;
}

}  // namespace

// Mode 2 looks the id up in the loaded table; any other mode subtracts the offset, so data id
// 1000123 with addValue 1000000 gives 123.
qint64 MapDataIdToPatientId(const TEfIdMap &map, qint64 dataId)
{
    if (map.intCust == 2)
        return map.idToSno.value(dataId, 0);
    return dataId - map.addValue;
}

QStringList ReadEFLines(const QString &path, const QString &label)
{
    QFile f(path);
    // An unopenable file raises the same exception type as a bad line, so callers handle one type.
    if (!f.open(QIODevice::ReadOnly))
        throw EEfLineError(QStringLiteral("%1を読み込めません。（%2）").arg(label, path));
    QByteArray bytes = f.readAll();
    QStringList lines;
    // A byte-order mark names the encoding; otherwise the Windows code page.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                           QStringDecoder::Flag::Stateless);
        QString text = dec.decode(bytes.mid(2));
        if (dec.hasError())
            fail(label, 1, QStringLiteral("文字コードが正しくありません。"));
        textfile::dropByteOrderMarks(text);
        return textfile::splitLines(text);
    }
    // A UTF-8 mark switches every non-ASCII line to UTF-8; without it those lines are read as
    // CP932.
    const bool utf8 = bytes.startsWith("\xEF\xBB\xBF");
    if (utf8)
        bytes.remove(0, 3);
    const QList<QByteArray> raw = splitLines(bytes);
    lines.reserve(raw.size());
    int no = 0;
    for (const QByteArray &b : raw) {
        ++no;
        // Lines of bytes below 0x80 only are taken as Latin-1 directly, which gives the same text
        // as either encoding and skips the decoder.
        bool ascii = true;
        for (char ch : b)
            if (uchar(ch) >= 0x80) {
                ascii = false;
                break;
            }
        if (ascii) {
            lines << QString::fromLatin1(b);
            continue;
        }
        QString s;
        if (utf8) {
            // A fresh stateless decoder for each line, so the error check and the line number in
            // its message concern this line alone.
            QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            s = dec.decode(b);
            if (dec.hasError())
                fail(label, no, QStringLiteral("文字コードがUTF-8として正しくありません。"));
        } else if (!codec::fromCp932(b, s)) {
            fail(label, no, QStringLiteral("文字コードがShift-JIS（CP932）として正しくありません。"));
        }
        textfile::dropByteOrderMarks(s);
        lines << s;
    }
    return lines;
}

TEfFirstLine ReadEFFirstLine(const QString &pathE)
{
    TEfFirstLine r;
    const QStringList lines = ReadEFLines(pathE, kE);
    // Blank lines are skipped and only the first other line is read; a bad execution day there
    // raises, and with no such line the day stays invalid. The whole file is still decoded first.
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        const Fields fs{QStringView(lines[i]).split(QLatin1Char('\t')), kE, i + 1};
        r.day = executionDay(fs);
        break;
    }
    return r;
}

TEfFiles ReadEFFiles(const QString &pathE, const QString &pathF, const TEfIdMap &map, TEfProgress *p)
{
    TEfFiles out;
    QHash<TActKey, int> acts;  // key of a kept E line → its index in out.E
    QSet<TActKey> otherActs;   // keys of the E lines not kept
    {
        const QStringList lines = ReadEFLines(pathE, kE);
        if (p)
            p->progressStart(int(lines.size()));
        out.E.reserve(lines.size());
        for (int i = 0; i < lines.size(); ++i) {
            if (p && i % 1000 == 0)
                p->progressStep(i == 0 ? 0 : 1000);
            if (lines[i].trimmed().isEmpty())
                continue;
            const Fields fs{QStringView(lines[i]).split(QLatin1Char('\t')), kE, i + 1};
            const int dtkbn = fs.int32(kColDtkbn, kNmDtkbn);
            if (dtkbn < 13 || dtkbn > 92) {
                // Not an act the evaluation uses, and never refused for its
                // other fields; its key only tells its F details apart from
                // those of another file.
                try {
                    // A bad field here only leaves the key out, so such a line never ends the
                    // import; F details with that key then count as unpaired.
                    otherActs.insert(TActKey{patientNumber(fs, map), fs.date8(kColTai, kNmTai), fs.date8(kColNyu, kNmNyu), dtkbn,
                                             fs.int32(kColSeqno, kNmSeqno)});
                } catch (const EEfLineError &) {
                }
                continue;
            }
            TEfERow r;
            r.line = i + 1;
            r.ID = patientNumber(fs, map);
            r.TAIDTE = fs.date8(kColTai, kNmTai);
            r.NYUDTE = fs.date8(kColNyu, kNmNyu);
            r.DTKBN = dtkbn;
            r.SEQNO = fs.int32(kColSeqno, kNmSeqno);
            r.RDCD = fs.code(kColRdcdE, kNmRdcd);
            // The day goes through QDate, so JDTE is always 8 digits and compares as text in
            // widen.
            r.JDTE = executionDay(fs).toString(QStringLiteral("yyyyMMdd"));
            // Key of D_EFDTE: a second line with it could not be staged.
            const TActKey key{r.ID, r.TAIDTE, r.NYUDTE, r.DTKBN, r.SEQNO};
            const auto it = acts.constFind(key);
            if (it != acts.constEnd())
                fail(kE, r.line,
                     QStringLiteral("データ識別番号・退院年月日・入院年月日・データ区分・順序番号が%1行目と同じです。").arg(out.E[*it].line));
            // Taken before the append, so the index is the new row's position in out.E.
            acts.insert(key, int(out.E.size()));
            widen(out.EFirst, out.ELast, r.JDTE);
            out.E << r;
        }
    }
    {
        const QStringList lines = ReadEFLines(pathF, kF);
        if (p)
            p->progressStart(int(lines.size()));
        out.F.reserve(lines.size());
        bool lastPaired = false;  // whether the previous detail's act is in the E file
        for (int i = 0; i < lines.size(); ++i) {
            if (p && i % 1000 == 0)
                p->progressStep(i == 0 ? 0 : 1000);
            if (lines[i].trimmed().isEmpty())
                continue;
            // Every F line is kept whatever its category; its receipt code comes from a different
            // column than the E file's.
            const Fields fs{QStringView(lines[i]).split(QLatin1Char('\t')), kF, i + 1};
            TEfFRow r;
            r.line = i + 1;
            r.ID = patientNumber(fs, map);
            r.TAIDTE = fs.date8(kColTai, kNmTai);
            r.NYUDTE = fs.date8(kColNyu, kNmNyu);
            r.DTKBN = fs.int32(kColDtkbn, kNmDtkbn);
            r.SEQNO = fs.int32(kColSeqno, kNmSeqno);
            r.RDCD = fs.code(kColRdcdF, kNmRdcd);
            // The details of one act follow each other: looked up once.
            const bool sameAct = !out.F.isEmpty() && r.ID == out.F.last().ID && r.SEQNO == out.F.last().SEQNO
                                 && r.DTKBN == out.F.last().DTKBN && r.NYUDTE == out.F.last().NYUDTE
                                 && r.TAIDTE == out.F.last().TAIDTE;
            if (!sameAct) {
                const TActKey key{r.ID, r.TAIDTE, r.NYUDTE, r.DTKBN, r.SEQNO};
                const auto it = acts.constFind(key);
                // A key among the discarded E acts still counts as paired, but only kept acts give
                // a day to the F range. lastPaired carries over to the following details of the
                // same act, so each of them counts toward FUnpaired.
                lastPaired = it != acts.constEnd() || otherActs.contains(key);
                if (it != acts.constEnd())
                    widen(out.FFirst, out.FLast, out.E[*it].JDTE);
            }
            if (!lastPaired)
                ++out.FUnpaired;
            out.F << r;
        }
    }
    if (p)
        p->progressHide();
    return out;
}
