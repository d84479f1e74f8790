/*
 * Loads one patient's evaluations over a period and renders them as CSV lines or a printed form.
 * LoadPatientEvaluations reads the patient's stays touching the period, then their evaluations,
 * and files one TKnjRow per evaluation, or a 未評価 row, into the list of its kind, judged with that
 * day's revision and thresholds; it then loads per-day item counts for each non-empty kind. The
 * CSV writer and the printer walk the five lists in kind order and ask countsOf how many A, B and
 * C cells each row's day has. TRevisionDays turns a day into a revision index for both loading and
 * printing.
 */
#include "KnjHyoukaStore.h"

#include "CommonU.h"
#include "ExclusionStore.h"
#include "ReassignU.h"
#include "print/PageFooter.h"
#include "print/plPrev.h"
#include "widgets/plDateEdit.h"

#include <QHash>

namespace {

const QString kMincho = QStringLiteral("ＭＳ Ｐ明朝");

// Zero-pads the number to two digits: col("A", 1) gives "A01", col("U", 13) gives "U13".
QString col(const char *prefix, int i)
{
    return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i, 2, 10, QLatin1Char('0'));
}

// One stay row of the patient with its master names joined; first and last bound the days it
// contributes.
struct TStretch {
    int NTKNO = 0;
    int BYOCD = 0;
    QString BYONM;
    int ROOMNO = 0;
    QString ROOMNM;
    int KACD = 0;
    QString KANM;
    QDate first, last;  // its days; an open stretch ends on the period's end
    int NYUKBN = 0, TAIKBN = 0, BKSYU = 0, JOGAI = 0;
};

// Revision index of a day from the revision start dates read once.
class TRevisionDays {
public:
    // Reads six start dates once, for the years given by 2014 + 2 * i, that is 2014, 2016, up to
    // 2024.
    TRevisionDays()
    {
        for (int i = 0; i <= 5; ++i)
            m_starts[i] = GetRevisionStartDate(2014 + 2 * i);
    }
    // Returns the index of the first start later than the day, so with ascending starts it counts
    // the starts already reached: a day before the first start gives 0, a day on or after all six
    // gives 6.
    int of(const QDate &d) const
    {
        const QDateTime day = d.startOfDay();
        for (int i = 0; i <= 5; ++i)
            if (m_starts[i] > day)
                return i;
        return 6;
    }

private:
    QDateTime m_starts[6];
};

}  // namespace

// A kind outside 0..4, or a day with no loaded counts, gives a default-constructed TABfld.
rpt::TABfld TKnjResult::countsOf(int kind, const QDate &day) const
{
    return kind >= 0 && kind < 5 ? counts[kind].value(rpt::DayText(day)) : rpt::TABfld();
}

// Lists the patient's admissions (NKBN 1, NYUKBN 1) newest first, each joined through NNTKNO to
// its leaving row; TDTE reads 入院中 while no such row exists. `more` may be empty; when set it is
// called twice, with false after the selected columns and with true after the joins, so a caller
// can add columns together with their joins.
db::Dataset &OpenPatientAdmissions(db::Query &q, int ID, const std::function<void(db::Query &, bool)> &more)
{
    q.clear();
    q.add(QStringLiteral("SELECT N.\"NTKNO\""));
    q.add(QStringLiteral(" , N.\"NYUDTM\" AS NYUDTE"));
    q.add(QStringLiteral(" , T.\"TAIDTM\" AS TAIDTE"));
    q.add(QStringLiteral(" , TO_CHAR(N.\"NYUDTM\", 'YYYY/MM/DD') AS NDTE"));
    q.add(QStringLiteral(" , CASE WHEN T.\"TAIDTM\" IS NULL THEN '入院中' ELSE TO_CHAR(T.\"TAIDTM\",'YYYY/MM/DD') END AS TDTE"));
    if (more)
        more(q, false);
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_NTDATA\" N"));
    q.add(QStringLiteral("  LEFT JOIN \"RIV2\".\"D_NTDATA\" T"));
    q.add(QStringLiteral("    ON T.\"NNTKNO\" = N.\"NTKNO\" AND T.\"NKBN\" = 1 AND T.\"TAIKBN\" = 1"));
    if (more)
        more(q, true);
    q.add(QStringLiteral(" WHERE N.\"ID\" = :ID"));
    q.add(QStringLiteral("   AND N.\"NKBN\" = 1"));
    q.add(QStringLiteral("   AND N.\"NYUKBN\" = 1"));
    q.add(QStringLiteral(" ORDER BY N.\"NYUDTM\" DESC, N.\"NTKNO\""));
    q.setInt(QStringLiteral("ID"), ID);
    return q.open();
}

// Returns a default TKnjPatient when the patient is not found; SEX 0 maps to 男性 and any other
// value to 女性, and the birth fields and AGE stay empty when BIRTH is invalid, the age being taken
// at `now`.
TKnjPatient LoadKnjPatient(db::Query &q, int ID, const QDateTime &now)
{
    TKnjPatient p;
    const TJogaiPatient j = LoadJogaiPatient(q, ID);
    if (!j.found)
        return p;
    p.NAME = j.NAME;
    p.KANA = j.KANA;
    p.SEX = j.SEX != 0 ? QStringLiteral("女性") : QStringLiteral("男性");
    if (j.BIRTH.isValid()) {
        p.birthDate = j.BIRTH.date();
        p.BIRTH = jpera::format(p.birthDate, QStringLiteral("gg e年(yyyy) m月d日"));
        p.AGE = QString::number(CalcAge(j.BIRTH, now));
    }
    return p;
}

// Returns false, leaving out empty, when the patient has no stay touching the period; otherwise
// fills out and returns true.
bool LoadPatientEvaluations(db::Query &q, const TKnjCond &c, TKnjResult &out)
{
    out = TKnjResult();
    const QString fdte = rpt::DayText(c.from), tdte = rpt::DayText(c.to);

    // The patient's stretches touching the period.
    q.clear();
    q.add(QStringLiteral("SELECT D.\"NTKNO\", D.\"BYOCD\", B.\"BYONM\", D.\"ROOMNO\", R.\"ROOMNM\", D.\"KACD\", K.\"KARNM\""));
    q.add(QStringLiteral("     , D.\"NYUKBN\", D.\"TAIKBN\", D.\"BKSYU\", D.\"JOGAI\""));
    q.add(QStringLiteral("     , TO_CHAR(D.\"NYUDTM\",'YYYY-MM-DD') AS NYUDTE"));
    q.add(QStringLiteral("     , TO_CHAR(D.\"TAIDTM\",'YYYY-MM-DD') AS TAIDTE"));
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_NTDATA\" D"));
    q.add(QStringLiteral("  LEFT JOIN \"RIV2\".\"M_BYOTO\" B ON D.\"BYOCD\" = B.\"BYOCD\""));
    q.add(QStringLiteral("  LEFT JOIN \"RIV2\".\"M_ROOM\"  R ON D.\"BYOCD\" = R.\"BYOCD\" AND D.\"ROOMNO\" = R.\"ROOMNO\""));
    q.add(QStringLiteral("  LEFT JOIN \"RIV2\".\"M_KA\"    K ON D.\"KACD\" = K.\"KACD\""));
    q.add(QStringLiteral(" WHERE D.\"ID\" = :ID"));
    q.add(QStringLiteral("   AND D.\"NKBN\" = 1"));
    q.add(QStringLiteral("   AND D.\"BKSYU\" < 5"));
    if (c.jogai)
        q.add(QStringLiteral("   AND D.\"JOGAI\" != 1"));
    // A stay overlaps when it starts on or before the period end and ends, or while open counts as
    // '9999-12-31', on or after the period start; the text comparison relies on DayText giving the
    // same ten-character year-month-day text.
    q.add(QStringLiteral("   AND ((TO_CHAR(D.\"NYUDTM\",'YYYY-MM-DD') <= :TDTE)"));
    q.add(QStringLiteral("   AND  ((CASE WHEN D.\"TAIDTM\" IS NULL THEN '9999-12-31' ELSE TO_CHAR(D.\"TAIDTM\",'YYYY-MM-DD') END) >= :NDTE))"));
    q.add(QStringLiteral(" ORDER BY D.\"NYUDTM\", D.\"NTKNO\""));
    q.setInt(QStringLiteral("ID"), c.ID);
    q.setStr(QStringLiteral("NDTE"), fdte, 10);
    q.setStr(QStringLiteral("TDTE"), tdte, 10);
    QList<TStretch> stretches;
    for (db::Dataset &d = q.open(); !d.eof(); d.next()) {
        TStretch s;
        s.NTKNO = d.asInt(QStringLiteral("NTKNO"));
        s.BYOCD = d.asInt(QStringLiteral("BYOCD"));
        s.BYONM = d.asStr(QStringLiteral("BYONM"));
        s.ROOMNO = d.asInt(QStringLiteral("ROOMNO"));
        s.ROOMNM = d.asStr(QStringLiteral("ROOMNM"));
        s.KACD = d.asInt(QStringLiteral("KACD"));
        s.KANM = d.asStr(QStringLiteral("KARNM"));
        s.NYUKBN = d.asInt(QStringLiteral("NYUKBN"));
        s.TAIKBN = d.asInt(QStringLiteral("TAIKBN"));
        s.BKSYU = d.asInt(QStringLiteral("BKSYU"));
        s.JOGAI = d.asInt(QStringLiteral("JOGAI"));
        // NYUDTE and TAIDTE come back as yyyy-MM-dd text and are parsed in that format.
        s.first = QDate::fromString(d.asStr(QStringLiteral("NYUDTE")), QStringLiteral("yyyy-MM-dd"));
        // An open stay runs to the period end and has TAIKBN cleared, so its last shown day never
        // gets a leaving mark.
        if (d.isNull(QStringLiteral("TAIDTE"))) {
            s.last = c.to;
            s.TAIKBN = 0;
        } else {
            s.last = QDate::fromString(d.asStr(QStringLiteral("TAIDTE")), QStringLiteral("yyyy-MM-dd"));
        }
        stretches.append(s);
    }
    if (stretches.isEmpty())
        return false;

    // Every current evaluation of the patient's stretches in the period.
    q.clear();
    q.add(QStringLiteral("SELECT D.*, TO_CHAR(D.\"NDTM\",'YYYY-MM-DD') AS NDTE"));
    q.add(QStringLiteral(" ,U.\"U01\",U.\"U02\",U.\"U03\",U.\"U04\",U.\"U05\",U.\"U06\",U.\"U07\",U.\"U08\",U.\"U09\",U.\"U10\",U.\"U11\",U.\"U12\",U.\"U13\""));
    q.add(QStringLiteral(" ,K.\"B01\" AS K01,K.\"B02\" AS K02,K.\"B03\" AS K03,K.\"B04\" AS K04,K.\"B05\" AS K05"));
    q.add(QStringLiteral(" ,K.\"B06\" AS K06,K.\"B07\" AS K07,K.\"B08\" AS K08,K.\"B09\" AS K09,K.\"B10\" AS K10"));
    q.add(QStringLiteral(" ,K.\"B11\" AS K11,K.\"B12\" AS K12,K.\"B13\" AS K13"));
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_INPDT\" D"));
    q.add(QStringLiteral("  JOIN \"RIV2\".\"D_NTDATA\" N ON D.\"NTKNO\" = N.\"NTKNO\" AND N.\"NKBN\" = 1"));
    q.SQL << CurrentA06SubItemJoin(QStringLiteral("D"), QStringLiteral("U"));
    q.add(QStringLiteral("  LEFT JOIN \"RIV2\".\"D_INPDTK\" K ON D.\"INPKNO\" = K.\"INPKNO\" AND D.\"RNO\" = K.\"RNO\""));
    q.add(QStringLiteral(" WHERE N.\"ID\" = :ID"));
    q.add(QStringLiteral("   AND D.\"NKBN\" = 1"));
    // These timestamp bounds reach a day beyond the period on each side; the exact day match is
    // the TO_CHAR test. Rows of stays left out by jogai are read but never used, since rows are
    // looked up only by the listed stays' NTKNO.
    q.add(QStringLiteral("   AND D.\"NDTM\" >= CAST(:FDTE AS timestamptz) - INTERVAL '1 day'"));
    q.add(QStringLiteral("   AND D.\"NDTM\" < CAST(:TDTE AS timestamptz) + INTERVAL '2 day'"));
    q.add(QStringLiteral("   AND TO_CHAR(D.\"NDTM\",'YYYY-MM-DD') BETWEEN :FDTE AND :TDTE"));
    if (c.yuko)
        q.add(QStringLiteral("   AND D.\"ACTKBN\" = 1"));
    q.add(QStringLiteral(" ORDER BY D.\"NTKNO\", D.\"BKSYU\", D.\"NDTM\", D.\"INPKNO\""));
    q.setInt(QStringLiteral("ID"), c.ID);
    q.setStr(QStringLiteral("FDTE"), fdte, 10);
    q.setStr(QStringLiteral("TDTE"), tdte, 10);
    db::Dataset ev = q.open();
    // Rows of each stretch and day, in kind and time order.
    QHash<QPair<int, QString>, QList<int>> rowsOf;
    // Record numbers are kept so each stay and day can revisit its rows with setRecNo; the NDTE
    // key must equal rpt::DayText of the same day for the lookup below to find them.
    for (ev.first(); !ev.eof(); ev.next())
        rowsOf[{ev.asInt(QStringLiteral("NTKNO")), ev.asStr(QStringLiteral("NDTE"))}].append(ev.recNo());

    const TRevisionDays revision;
    // Every kind's CSV title uses this first-day index.
    out.KptnStart = revision.of(c.from);
    // Thresholds are fetched once per kind and day and shared by all stays.
    QHash<QPair<int, QString>, TKijun> kijunOf;
    for (const TStretch &s : stretches) {
        // Days run from the later of the period start and the stay's first day to the earlier of
        // its last day and the period end, so a stay starting before the period never gets a
        // first-day mark.
        for (QDate d = qMax(c.from, s.first); d <= s.last && d <= c.to; d = d.addDays(1)) {
            const QString day = rpt::DayText(d);
            const bool isFirst = d == s.first, isLast = d == s.last;
            // Example: a one-day stay with NYUKBN 1 and TAIKBN 1 first gets 1, then 9, because the
            // leaving mark is set last; NYUKBN other than 1 gives 2 on the first day, TAIKBN 2
            // gives 8 on the last, and middle days stay 0.
            int ntkbn = 0;
            if (isFirst)
                ntkbn = s.NYUKBN == 1 ? 1 : 2;
            if (isLast && s.TAIKBN == 1)
                ntkbn = 9;
            else if (isLast && s.TAIKBN == 2)
                ntkbn = 8;
            TKnjRow base;
            base.BYOCD = s.BYOCD;
            base.BYONM = s.BYONM;
            base.ROOMNO = s.ROOMNO;
            base.ROOMNM = s.ROOMNM;
            base.KACD = s.KACD;
            base.KANM = s.KANM;
            base.BKSYU = s.BKSYU;
            base.JOGAI = s.JOGAI;
            base.NTKBN = ntkbn;
            base.day = d;
            const QList<int> rows = rowsOf.value({s.NTKNO, day});
            bool ownKind = false;
            const int kptn = revision.of(d);
            // Each evaluation goes to the list of its own kind m, not the stay's, so one stay can
            // fill several lists; kinds outside 0..4 are dropped.
            for (int recNo : rows) {
                ev.setRecNo(recNo);
                const int m = ev.asInt(QStringLiteral("BKSYU"));
                if (m < 0 || m > 4)
                    continue;
                ownKind = ownKind || m == s.BKSYU;
                TKnjRow r = base;
                r.NDTM = ev.asDateTime(QStringLiteral("NDTM"));
                // 外泊 wins over validity: GAI 1 gives 2, otherwise ACTKBN 1 gives 1, and anything
                // else 0.
                r.INP = ev.asInt(QStringLiteral("GAI")) == 1 ? 2 : ev.asInt(QStringLiteral("ACTKBN")) == 1 ? 1 : 0;
                for (int i = 0; i < 15; ++i)
                    r.A[i] = ev.asInt(col("A", i + 1));
                for (int i = 0; i < 13; ++i)
                    r.B[i] = ev.asInt(col("B", i + 1));
                for (int i = 0; i < 9; ++i)
                    r.C[i] = ev.asInt(col("C", i + 1));
                for (int i = 0; i < 13; ++i) {
                    // A missing sub-item reads as 0; basis texts K are copied as read.
                    r.U[i] = ev.isNull(col("U", i + 1)) ? 0 : ev.asInt(col("U", i + 1));
                    r.K[i] = ev.asStr(col("K", i + 1));
                }
                r.KPTN = kptn;
                const QPair<int, QString> key{m, day};
                if (!kijunOf.contains(key))
                    kijunOf.insert(key, GetKijun(m, d.startOfDay()));
                TJudgeResult j;
                JudgeCriteria(kptn, m, r.A, r.B, r.C, r.U, kijunOf.value(key), j);
                r.Aten = j.A;
                r.Bten = j.B;
                r.Cten = j.C;
                r.KIJUN = j.Meets ? 1 : 0;
                r.KIJO1 = j.Crit1 ? 1 : 0;
                r.KIJO2 = j.Crit2 ? 1 : 0;
                out.lists[m].append(r);
            }
            // No evaluation of the stretch's own kind: a "未評価" row, except
            // on its last day when evaluations of other kinds exist.
            if (!ownKind && (rows.isEmpty() || !isLast)) {
                // The placeholder has the day's start as its time and goes into the list of the
                // stay's own kind.
                TKnjRow r = base;
                r.NDTM = d.startOfDay();
                r.INP = 9;
                out.lists[s.BKSYU].append(r);
            }
        }
    }

    // Item counts of each listed kind for every day, read once.
    for (int k = 0; k < 5; ++k) {
        if (out.lists[k].isEmpty())
            continue;
        // Only kind 3 with FCKBDSP 0 needs both loads, choosing per day by that day's revision
        // index; every other listed kind uses the withB form alone.
        if (k == 3 && c.FCKBDSP == 0) {
            // Community-care items lose B from revision index 3.
            const QHash<QString, rpt::TABfld> withB = rpt::LoadItemCountsRange(q, k, c.from, c.to, false);
            const QHash<QString, rpt::TABfld> noB = rpt::LoadItemCountsRange(q, k, c.from, c.to, true);
            for (QDate d = c.from; d <= c.to; d = d.addDays(1)) {
                const QString day = rpt::DayText(d);
                out.counts[k].insert(day, rpt::ItemCountsWithoutB(k, c.FCKBDSP, revision.of(d)) ? noB.value(day)
                                                                                                : withB.value(day));
            }
        } else {
            // Kinds with empty lists get no counts, and countsOf is only asked about days of
            // listed rows.
            out.counts[k] = rpt::LoadItemCountsRange(q, k, c.from, c.to, false);
        }
    }
    return true;
}

// ------------------------------------------------------------ CSV

namespace {

// INP 0, an evaluation neither 外泊 nor valid, maps to an empty cell.
const char16_t *inputText(int INP)
{
    switch (INP) {
    case 1:
        return u"有効";
    case 2:
        return u"外泊";
    case 9:
        return u"未評価";
    default:
        return u"";
    }
}

// Any NTKBN other than 1, 2, 8 or 9, including the 0 of a middle day, reads 在院.
const char16_t *dayMarkText(int NTKBN)
{
    switch (NTKBN) {
    case 1:
        return u"入院";
    case 2:
        return u"入室";
    case 8:
        return u"退室";
    case 9:
        return u"退院";
    default:
        return u"在院";
    }
}

// Which of 基準1以上, 基準2以上, 基準以上 a valid evaluation of `kind` shows.
struct TMarkColumns {
    bool k1 = false, k2 = false, k = false;
};
// Example: KPTN 6 with kind 0 shows all three columns, KPTN 6 with kind 1 shows 基準1以上 and 基準2以上
// only, and KPTN 5 or kind 2 shows only 基準以上.
TMarkColumns markColumns(int kind, int KPTN)
{
    if (KPTN < 6 || kind >= 2)
        return {false, false, true};
    if (kind == 0)
        return {true, true, true};
    return {true, true, false};
}

}  // namespace

QStringList PatientHistoryCsvLines(const TKnjResult &r, const TKnjCond &c, const TKnjPatient &p)
{
    const QString slash = QStringLiteral("yyyy/MM/dd");
    QStringList lines;
    lines << QStringLiteral("指定患者看護必要度評価");
    lines << rpt::TCsvLine()
                 .text(QStringLiteral("抽出日付:") + c.from.toString(slash) + QStringLiteral("～") + c.to.toString(slash))
                 .str();
    rpt::TCsvLine pl;
    pl.text(QStringLiteral("【患者番号】")).num(c.ID);
    pl.text(QStringLiteral("【患者氏名】")).escaped(p.NAME);
    pl.text(QStringLiteral("【患者かな】")).escaped(p.KANA);
    pl.text(QStringLiteral("【生年月日】"))
        .bare((p.birthDate.isValid() ? p.birthDate : QDate(1899, 12, 30)).toString(slash));
    pl.text(QStringLiteral("【年齢】")).bare(p.AGE);
    pl.text(QStringLiteral("【性別】")).text(p.SEX);
    if (c.jogai)
        pl.text(QStringLiteral("（評価集計除外患者チェック対象期間は出力しない）"));
    lines << pl.str();
    lines << QString();

    rpt::TCsvLine h;
    // The caption row has a fixed width: 14 captions, 15 A cells, A計, 13 B cells each followed by
    // 根拠, B計, 9 C cells and C計, whatever the day's counts.
    for (const char16_t *t : {u"除外", u"評価日時", u"診療科コード", u"診療科", u"病棟コード", u"病棟名", u"病室番号",
                              u"病室名", u"評価種別", u"入力区分", u"基準1以上", u"基準2以上", u"基準以上", u"入退区分"})
        h.text(QString::fromUtf16(t));
    for (int i = 1; i <= 15; ++i)
        h.text(QStringLiteral("A%1").arg(i));
    h.text(QStringLiteral("A計"));
    for (int i = 1; i <= 13; ++i)
        h.text(QStringLiteral("B%1").arg(i)).text(QStringLiteral("根拠"));
    h.text(QStringLiteral("B計"));
    for (int i = 1; i <= 9; ++i)
        h.text(QStringLiteral("C%1").arg(i));
    h.text(QStringLiteral("C計"));

    const QString maru = QStringLiteral("○"), dash = QStringLiteral("―");
    for (int kind = 0; kind < 5; ++kind) {
        if (r.lists[kind].isEmpty())
            continue;
        // Each non-empty kind gets its own title and a repeated caption row; the title uses the
        // first day's revision for all of its rows.
        lines << rpt::EvalFormTitle(kind, r.KptnStart);
        lines << h.str();
        for (const TKnjRow &row : r.lists[kind]) {
            rpt::TCsvLine o;
            o.text(row.JOGAI == 1 ? QStringLiteral("除外") : QString());
            o.bare(row.NDTM.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
            o.num(row.KACD).escaped(row.KANM).num(row.BYOCD).escaped(row.BYONM).num(row.ROOMNO).escaped(row.ROOMNM);
            o.text(rpt::KindShort(row.BKSYU));
            o.text(QString::fromUtf16(inputText(row.INP)));
            // The marks of the evaluation's own kind (the list's).
            const TMarkColumns m = markColumns(kind, row.KPTN);
            // Marks show only on valid evaluations (INP 1); INP 0 rows still get their item values
            // below.
            const bool valid = row.INP == 1;
            o.text(valid && m.k1 && row.KIJO1 ? maru : QString());
            o.text(valid && m.k2 && row.KIJO2 ? maru : QString());
            o.text(valid && m.k && row.KIJUN ? maru : QString());
            o.text(QString::fromUtf16(dayMarkText(row.NTKBN)));
            // 外泊 and 未評価 rows end after 入退区分, with no item cells.
            if (row.INP == 2 || row.INP == 9) {
                lines << o.str();
                continue;
            }
            // Counts of the row's own day, so cells past them get dashes; example: with Bcnt 12,
            // B13 and its 根拠 both get a dash, keeping the columns under their captions.
            const rpt::TABfld n = r.countsOf(kind, row.day);
            for (int i = 0; i < 15; ++i) {
                if (i < n.Acnt)
                    o.num(row.A[i]);
                else
                    o.text(dash);
            }
            o.num(row.Aten);
            for (int i = 0; i < 13; ++i) {
                if (i < n.Bcnt)
                    o.num(row.B[i]).escaped(row.K[i]);
                else
                    o.text(dash).text(dash);
            }
            o.num(row.Bten);
            for (int i = 0; i < 9; ++i) {
                if (i < n.Ccnt)
                    o.num(row.C[i]);
                else
                    o.text(dash);
            }
            o.num(row.Cten);
            lines << o.str();
        }
    }
    return lines;
}

// ------------------------------------------------------------ print

QStringList SplitToWidth(TplPrev &prev, const QString &text, int width, int pieces)
{
    // Splits text into at most `pieces` parts, each fitting `width` in prev's current font except
    // the last, which takes the rest whatever its width; empty text gives an empty list and pieces
    // 1 gives the text whole.
    QStringList out;
    QString rest = text;
    while (!rest.isEmpty()) {
        if (out.size() == pieces - 1 || prev.TextWidth(rest) <= width) {
            out << rest;
            break;
        }
        // The longest head that fits; at least one character (a pair whole).
        int cut = rest.size();
        // Shrinks one UTF-16 unit at a time, stepping back over a whole surrogate pair so it is
        // never cut in half, and stops at one unit even if that is still too wide.
        while (cut > 1 && prev.TextWidth(rest.left(cut)) > width) {
            --cut;
            if (cut > 0 && rest[cut].isLowSurrogate() && rest[cut - 1].isHighSurrogate())
                --cut;
        }
        // cut reaches 0 only after stepping back from 2 over a pair at the start; example: rest
        // starting with one pair too wide for width then takes those 2 units.
        if (cut <= 0)
            cut = rest[0].isHighSurrogate() && rest.size() > 1 ? 2 : 1;
        out << rest.left(cut);
        rest = rest.mid(cut);
    }
    return out;
}

namespace {

constexpr int kPad = print::kCellPad;

// Draws the whole form onto prev in one pass; it keeps references to the preview, result,
// condition and patient, so these must outlive it, and reads the revision start dates once for its
// headings.
class TPatientHistoryPrinter {
public:
    TPatientHistoryPrinter(TplPrev &p, const TKnjResult &r, const TKnjCond &c, const TKnjPatient &pt,
                           const QString &t)
        : prev(p), res(r), cond(c), patient(pt), printTime(t)
    {
    }

    void draw()
    {
        prev.FontName(kMincho);
        prev.FontStyle(fsNone);
        prev.LineWidth(0);
        prev.FontSize(14);
        prev.TextRectCC(110, 2860, 150, 220, QStringLiteral("看　護　必　要　度　評　価　一　覧"));
        prev.FontSize(12);
        const QString period = ToFullWidth(QStringLiteral("抽出期間：") + rpt::JapaneseDate(cond.from) +
                                           QStringLiteral("　～　") + rpt::JapaneseDate(cond.to));
        prev.TextOutLB(110, 210, period);
        // The note starts 40 units right of the measured period text, so the measuring must happen
        // with the same 12-point font the period was drawn in.
        if (cond.jogai)
            prev.TextRectFitRB(110 + prev.TextWidth(period) + 40, 2850, 210, 210,
                               QStringLiteral("（評価集計除外患者チェック対象期間は出力しない）"));
        patientBox();
        footer();
        // Rows begin under the patient box, which ends at 340.
        int y = 340;
        bool firstHeading = true;
        bool havePrev = false;
        rpt::TABfld prevCounts;
        for (int kind = 0; kind < 5; ++kind) {
            const QList<TKnjRow> &list = res.lists[kind];
            for (int i = 0; i < list.size(); ++i) {
                const TKnjRow &row = list[i];
                const rpt::TABfld n = res.countsOf(kind, row.day);
                // A heading comes at each kind's first row, when the counts differ from the
                // previous row's (carried across kinds), or past 1825; all but the first get a new
                // page first when counts changed past 1725 or y is past 1825, e.g. a change at y
                // 1700 stays on the page while one at 1750 moves to a new page at 150.
                const bool changed = !havePrev || n.Acnt != prevCounts.Acnt || n.Bcnt != prevCounts.Bcnt ||
                                     n.Ccnt != prevCounts.Ccnt;
                if (i == 0 || changed || y > 1825) {
                    if (!firstHeading && ((changed && y > 1725) || y > 1825)) {
                        prev.NewPage();
                        footer();
                        y = 150;
                    }
                    firstHeading = false;
                    y = DrawPatientHistoryHeader(kind, y, row.day, n);
                }
                drawRow(row, kind, y, n);
                y += 128;
                prevCounts = n;
                havePrev = true;
            }
        }
    }

private:
    // Called for the first page and after every NewPage, so each page carries its own number.
    void footer() { PrintPageFooter(prev, printTime, prev.PageNumber(), TPageFooterLayout{120, 2850, 1985, false, 9}); }

    void patientBox()
    {
        // Captions sit in the silver band from 220 to 270, values from 270 to 340, in five columns
        // split at xs.
        rpt::FillSilver(prev, 110, 1650, 220, 270);
        prev.FontSize(10);
        const int xs[] = {110, 350, 920, 1360, 1510, 1650};
        const char16_t *caps[] = {u"患者番号", u"患者氏名", u"生年月日", u"年齢", u"性別"};
        prev.LineWidth(0);
        for (int i = 0; i < 5; ++i) {
            prev.TextRectFitCC(xs[i] + kPad, xs[i + 1] - kPad, 220, 270, QString::fromUtf16(caps[i]));
            if (i > 0)
                prev.Line(xs[i], xs[i], 220, 340);
        }
        prev.Line(110, 1650, 270, 270);
        prev.FontSize(11);
        prev.TextRectFitCC(110 + kPad, 350 - kPad, 270, 340, QString::number(cond.ID));
        prev.FontSize(6);
        // The kana goes small in the upper part of the name cell, the name below it with its font
        // fitted between 11 and 6 points to the cell width.
        prev.TextRectFitLT(355, 920 - kPad, 272, 300, patient.KANA);
        rpt::FitFontSize(prev, patient.NAME, 920 - kPad - 355, 11, 6);
        prev.TextRectFitLC(355, 920 - kPad, 290, 340, patient.NAME);
        prev.FontSize(10);
        prev.TextRectFitCC(920 + kPad, 1360 - kPad, 270, 340, patient.BIRTH);
        prev.FontSize(11);
        prev.TextRectFitCC(1360 + kPad, 1510 - kPad, 270, 340, patient.AGE);
        prev.TextRectFitCC(1510 + kPad, 1650 - kPad, 270, 340, patient.SEX);
        prev.LineWidth(2);
        prev.RectLine(110, 1650, 220, 340);
        prev.LineWidth(0);
    }

    // The item columns from x 700 to 2860: A, A計, B, B計, C, C計 on the
    // upper line; with B items "根拠" 1.. on the lower one.
    struct TCol {
        int x1, x2, group, n;  // n 0: the group total
    };
    // Divides 2160 units among every item plus one total per non-empty group, with integer widths,
    // and stretches the last column to 2860 to take the remainder; example: Acnt 7, Bcnt 0, Ccnt 4
    // gives 13 cells of 166, ending at 2858 before the stretch.
    static QList<TCol> itemColumns(const rpt::TABfld &c)
    {
        const int cnt[3] = {c.Acnt, c.Bcnt, c.Ccnt};
        int groups = 0;
        for (int g = 0; g < 3; ++g)
            groups += cnt[g] > 0 ? 1 : 0;
        const int cells = cnt[0] + cnt[1] + cnt[2] + groups;
        QList<TCol> cols;
        if (cells == 0)
            return cols;
        const int w = 2160 / cells;
        int x = 700;
        for (int g = 0; g < 3; ++g) {
            if (cnt[g] <= 0)
                continue;
            for (int i = 1; i <= cnt[g]; ++i, x += w)
                cols.append({x, x + w, g, i});
            cols.append({x, x + w, g, 0});
            x += w;
        }
        cols.last().x2 = 2860;
        return cols;
    }
    // One cell per B item across the whole 700 to 2860 span of the lower half, so basis cells are
    // wider than and do not follow the B item cells above.
    static QList<TCol> basisColumns(const rpt::TABfld &c)
    {
        QList<TCol> cols;
        if (c.Bcnt <= 0)
            return cols;
        const int w = 2160 / c.Bcnt;
        for (int i = 0; i < c.Bcnt; ++i)
            cols.append({700 + i * w, i + 1 == c.Bcnt ? 2860 : 700 + (i + 1) * w, 1, i + 1});
        return cols;
    }

    // DrawPatientHistoryHeader: the form name and the caption box; returns
    // the y below it.
    int DrawPatientHistoryHeader(int kind, int y, const QDate &day, const rpt::TABfld &n)
    {
        prev.FontStyle(fsNone);
        prev.FontSize(11);
        // The form name uses the revision of the row that triggered the heading, so it can differ
        // between headings, unlike the CSV's single first-day title.
        prev.TextOutLB(110, y + 62, rpt::EvalFormTitle(kind, revision.of(day)));
        const int top = y + 64, bot = top + 100, mid = top + 50;
        rpt::FillSilver(prev, 110, 2860, top, bot);
        prev.LineWidth(0);
        prev.Line(110, 700, mid, mid);
        for (int x : {430, 490, 600})
            prev.Line(x, x, top, mid);
        for (int x : {300, 490, 600})
            prev.Line(x, x, mid, bot);
        prev.Line(700, 700, top, bot);
        prev.FontSize(9);
        prev.TextRectCC(110, 430, top, mid, QStringLiteral("評価日時"));
        prev.TextRectCC(430, 490, top, mid, QStringLiteral("科"));
        prev.TextRectCC(110, 300, mid, bot, QStringLiteral("病棟"));
        prev.TextRectCC(300, 490, mid, bot, QStringLiteral("病室"));
        prev.FontSize(6);
        prev.TextRectCC(490, 600, top, mid, QStringLiteral("評価種別"));
        prev.TextRectCC(600, 700, top, mid, QStringLiteral("基準以上"));
        prev.TextRectCC(490, 600, mid, bot, QStringLiteral("入力区分"));
        prev.TextRectCC(600, 700, mid, bot, QStringLiteral("入退区分"));
        prev.FontSize(9);
        // With B items the item captions take the upper half and 根拠 captions the lower; without
        // them the item captions fill the whole height.
        const bool withB = n.Bcnt > 0;
        const int itemBot = withB ? mid : bot;
        const char *g[3] = {"A", "B", "C"};
        const QString totals[3] = {QStringLiteral("Ａ計"), QStringLiteral("Ｂ計"),
                                   withB ? QStringLiteral("Ｃ計") : QStringLiteral("C計")};
        for (const TCol &c : itemColumns(n)) {
            prev.Line(c.x1, c.x1, top, itemBot);
            prev.TextRectFitCC(c.x1 + kPad, c.x2 - kPad, top, itemBot,
                               c.n ? QStringLiteral("%1%2").arg(QLatin1String(g[c.group])).arg(c.n)
                                   : totals[c.group]);
        }
        if (withB) {
            prev.Line(700, 2860, mid, mid);
            for (const TCol &c : basisColumns(n)) {
                prev.Line(c.x1, c.x1, mid, bot);
                prev.TextRectFitCC(c.x1 + kPad, c.x2 - kPad, mid, bot, QStringLiteral("根拠%1").arg(c.n));
            }
        }
        prev.LineWidth(2);
        prev.RectLine(110, 2860, top, bot);
        prev.LineWidth(0);
        // top + 100, that is y + 164.
        return bot;
    }

    void drawRow(const TKnjRow &row, int kind, int y, const rpt::TABfld &n)
    {
        // Each row is 128 high, split at mid into an upper line for time, department, kind, marks
        // and item values and a lower one for ward, room, input and day marks and basis texts.
        const int bot = y + 128, mid = y + 64;
        const bool withB = n.Bcnt > 0;
        prev.LineWidth(0);
        prev.Line(110, withB ? 2860 : 700, mid, mid);
        prev.Line(300, 300, mid, bot);
        prev.Line(430, 430, y, mid);
        for (int x : {490, 600, 700})
            prev.Line(x, x, y, bot);
        const QList<TCol> cols = itemColumns(n);
        for (const TCol &c : cols)
            prev.Line(c.x1, c.x1, y, withB ? mid : bot);
        const QList<TCol> basis = basisColumns(n);
        for (const TCol &c : basis)
            prev.Line(c.x1, c.x1, mid, bot);
        prev.LineWidth(2);
        prev.Line(110, 110, y, bot);
        prev.Line(2860, 2860, y, bot);
        prev.Line(110, 2860, bot, bot);
        prev.LineWidth(0);

        // Excluded rows get 除 in the margin left of the box.
        if (row.JOGAI == 1) {
            prev.FontSize(9);
            prev.TextRectCC(72, 110, y, mid, QStringLiteral("除"));
        }
        prev.FontSize(11);
        // Only INP 0 or 1 rows show a time; 外泊 and 未評価 rows show the date alone.
        prev.TextRectFitLC(115, 430 - kPad, y, mid,
                           row.NDTM.toString(row.INP == 0 || row.INP == 1 ? QStringLiteral("yyyy/MM/dd HH:mm")
                                                                          : QStringLiteral("yyyy/MM/dd")));
        prev.FontSize(10);
        prev.TextRectFitCC(430 + kPad, 490 - kPad, y, mid, row.KANM);
        prev.TextRectFitCC(490 + kPad, 600 - kPad, y, mid, rpt::KindShort(row.BKSYU));
        if (row.INP == 1) {
            // The marks of the evaluation's own kind (the list's).
            if (row.KPTN >= 6 && (kind == 0 || kind == 1)) {
                QString m;
                if (row.KIJO1)
                    m += QStringLiteral("(1)");
                if (row.KIJO2)
                    m += QStringLiteral("(2)");
                if (kind == 0 && row.KIJUN)
                    m += QStringLiteral("〇");
                prev.FontSize(kind == 0 ? 8 : 9);
                prev.TextRectFitCC(600 + kPad, 700 - kPad, y, mid, m);
            } else if (row.KIJUN) {
                prev.FontSize(10);
                prev.TextRectFitCC(600 + kPad, 700 - kPad, y, mid, QStringLiteral("○"));
            }
        }
        rpt::FitFontSize(prev, row.BYONM, 300 - kPad - 115);
        prev.TextRectFitLC(115, 300 - kPad, mid, bot, row.BYONM);
        rpt::FitFontSize(prev, row.ROOMNM, 490 - kPad - 305);
        prev.TextRectFitLC(305, 490 - kPad, mid, bot, row.ROOMNM);
        prev.FontSize(9);
        prev.TextRectFitCC(490 + kPad, 600 - kPad, mid, bot, QString::fromUtf16(inputText(row.INP)));
        prev.TextRectFitCC(600 + kPad, 700 - kPad, mid, bot, QString::fromUtf16(dayMarkText(row.NTKBN)));
        // 外泊 and 未評価 rows stop here with no item values.
        if (row.INP != 0 && row.INP != 1)
            return;

        const int vBot = withB ? mid : bot;
        const int sums[3] = {row.Aten, row.Bten, row.Cten};
        prev.FontSize(10);
        for (const TCol &c : cols) {
            int x2 = c.x2;
            if (c.group == 1 && c.n == 0 && n.Ccnt == 0)
                x2 = 2860;
            if (c.n == 0) {
                prev.FontStyle(fsBold);
                prev.TextRectFitRC(c.x1 + kPad, x2 - 5, y, vBot, QString::number(sums[c.group]));
                prev.FontStyle(fsNone);
            } else {
                // Item columns count from 1, hence the index c.n - 1.
                const int v = c.group == 0 ? row.A[c.n - 1] : c.group == 1 ? row.B[c.n - 1] : row.C[c.n - 1];
                prev.TextRectFitRC(c.x1 + kPad, x2 - 5, y, vBot, QString::number(v));
            }
        }
        for (const TCol &c : basis) {
            const QString &t = row.K[c.n - 1];
            if (t.isEmpty())
                continue;
            const int right = c.x2 - kPad;
            const int width = right - c.x1 - 3;
            // The font is fitted between 10 and 6 points first; only text still wider than the
            // cell is split.
            rpt::FitFontSize(prev, t, width, 10, 6);
            if (prev.TextWidth(t) <= width) {
                prev.TextRectFitLC(c.x1 + 5, right, mid, bot, t);
                continue;
            }
            // The third piece takes the rest, narrowed when it is still too wide.
            const QStringList parts = SplitToWidth(prev, t, width, 3);
            // Text that does not fit always splits into two or three pieces; two divide the lower
            // half at y + 96, three at y + 85 and y + 106, and value() gives an empty string for
            // any missing piece.
            if (parts.size() == 2) {
                prev.TextRectFitLC(c.x1 + 3, right, mid, y + 96, parts[0]);
                prev.TextRectFitLC(c.x1 + 3, right, y + 96, bot, parts[1]);
            } else {
                prev.TextRectFitLC(c.x1 + 3, right, mid, y + 85, parts.value(0));
                prev.TextRectFitLC(c.x1 + 3, right, y + 85, y + 106, parts.value(1));
                prev.TextRectFitLC(c.x1 + 3, right, y + 106, bot, parts.value(2));
            }
        }
    }

    TplPrev &prev;
    const TKnjResult &res;
    const TKnjCond &cond;
    const TKnjPatient &patient;
    QString printTime;
    const TRevisionDays revision;
};

}  // namespace

void DrawPatientHistory(TplPrev &prev, const TKnjResult &r, const TKnjCond &c, const TKnjPatient &p,
                        const QString &printTime)
{
    // The printer is a temporary that draws at once, so the referenced inputs need only live for
    // this call.
    TPatientHistoryPrinter(prev, r, c, p, printTime).draw();
}
