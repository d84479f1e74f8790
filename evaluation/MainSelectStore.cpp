/*
 * Keeps the daily selection screen's settings in the MAINSELECT section and builds the SQL for the
 * list of the stretches that cover one day, with each stretch's evaluations of that day read
 * through one lateral join. The computed columns GAIHAKU, NOINP and the five mark columns feed
 * DayRowColour, which picks a row's background, and DayRowColourValue turns that choice into a
 * QColor. FindInputTarget finds the evaluation an input form should open. FormatCount formats the
 * row count, and RestoreListPos works out the scroll and selection after a re-read. OpenDayList
 * and FindInputTarget clear the caller's query and reuse it.
 */
#include "MainSelectStore.h"

#include "IniFile.h"
#include "StayPicksU.h"

#include <algorithm>

namespace {
const QString kSection = QStringLiteral("MAINSELECT");

int readKey(const QString &key, bool &found)
{
    // v starts at 0, so callers see a missing key as 0; `found` tells them whether the key was
    // there.
    int v = 0;
    found = ReadIniInt(kSection, key, v);
    return v;
}
}  // namespace

TMainSelectSettings ReadMainSelectSettings()
{
    TMainSelectSettings s;
    bool found = false;
    const int jogai = readKey(QStringLiteral("JOGAI"), found);
    // Only JOGAI decides whether the section counts as present; each later key that is missing
    // reads as 0.
    if (!found)
        return s;  // no settings file: the form's own defaults
    s.fileFound = true;
    s.jogai = jogai == 1;
    s.sumi = readKey(QStringLiteral("SUMI"), found) == 1;
    s.ten = readKey(QStringLiteral("TEN"), found) == 1;
    // A missing RYO reads 0 and so gives ryo true, the same as the struct's default; writing true
    // stores 0.
    s.ryo = readKey(QStringLiteral("RYO"), found) == 0;  // stored inverted
    s.largeFont = readKey(QStringLiteral("MOJI"), found) != 0;
    s.KA = readKey(QStringLiteral("KA"), found);
    s.BYO = readKey(QStringLiteral("BYO"), found);
    return s;
}

void WriteMainSelectSettings(const TMainSelectSettings &s)
{
    // Every key is written, JOGAI among them, so the next read finds the section and applies KA
    // and BYO.
    WriteIniInt(kSection, QStringLiteral("KA"), s.KA);
    WriteIniInt(kSection, QStringLiteral("BYO"), s.BYO);
    WriteIniInt(kSection, QStringLiteral("JOGAI"), s.jogai ? 1 : 0);
    WriteIniInt(kSection, QStringLiteral("SUMI"), s.sumi ? 1 : 0);
    WriteIniInt(kSection, QStringLiteral("TEN"), s.ten ? 1 : 0);
    WriteIniInt(kSection, QStringLiteral("RYO"), s.ryo ? 0 : 1);
    WriteIniInt(kSection, QStringLiteral("MOJI"), s.largeFont ? 1 : 0);
}

namespace {
// The per-kind marks of the list, kinds 0..4 in order: the day's highest
// hand-entered evaluation number of the kind and the mark column.
struct MarkDef {
    // The array index is the kind (BKSYU 0..4), because dayEvaluationsJoin and DayRowColour both
    // index kMarks by kind, so the order of kMarks must not change.
    const char *noField;
    const char *name;
};
const MarkDef kMarks[] = {
    {"MKANNO", "KANMK"}, {"MHCUNO", "HCUMK"}, {"MICUNO", "ICUMK"}, {"MKEANO", "KEAMK"}, {"MKAINO", "KAIMK"},
};

QString markColumn(const MarkDef &m)
{
    // An outing that day wins over a hand entry: the mark is '―' even when the kind has an
    // evaluation. For kind 2, ICUMK is '○' when MICUNO is set.
    return QStringLiteral(", CASE WHEN E.\"GAIHAK\" IS NOT NULL THEN '―'"
                          " WHEN E.\"%1\" IS NOT NULL THEN '○' ELSE '' END AS \"%2\"")
        .arg(QLatin1String(m.noField), QLatin1String(m.name));
}

// The stretch's evaluations of the day, read once per listed stretch: its
// outing row of its own kind, the hand-entered evaluation of each kind and
// any valid hand-entered one. The day as a range on NDTM (midnight to
// midnight in the session's zone, the zone of the text test beside it) lets
// the indexes find the rows.
QString dayEvaluationsJoin()
{
    // GAIHAK looks only at outing rows of the stretch's own kind, while the per-kind columns below
    // ignore the stretch's kind.
    QString s = QStringLiteral(" LEFT JOIN LATERAL (SELECT"
                               " MAX(I.\"INPKNO\") FILTER (WHERE I.\"GAI\" = 1 AND I.\"BKSYU\" = D.\"BKSYU\") AS \"GAIHAK\"");
    // Each kind 0..4 gets the highest INPKNO among its rows with EFKFLG 0, in a column named after
    // kMarks[kind].noField.
    for (int kind = 0; kind < 5; ++kind)
        s += QStringLiteral(", MAX(I.\"INPKNO\") FILTER (WHERE I.\"EFKFLG\" = 0 AND I.\"BKSYU\" = %1) AS \"%2\"")
                 .arg(kind)
                 .arg(QLatin1String(kMarks[kind].noField));
    // ACTNO is set by any kind's row with ACTKBN 1 and EFKFLG 0; only the sumi filter uses it.
    // Because of ON TRUE, a stretch with no rows that day still appears, with every E column NULL.
    s += QStringLiteral(", MAX(I.\"INPKNO\") FILTER (WHERE I.\"ACTKBN\" = 1 AND I.\"EFKFLG\" = 0) AS \"ACTNO\""
                        " FROM \"RIV2\".\"D_INPDT\" I WHERE I.\"NTKNO\" = D.\"NTKNO\" AND I.\"NKBN\" = 1"
                        " AND I.\"NDTM\" >= CAST(:DTE AS date) AND I.\"NDTM\" < CAST(:DTE AS date) + 1"
                        " AND TO_CHAR(I.\"NDTM\", 'YYYY-MM-DD') = :DTE) E ON TRUE");
    return s;
}
}  // namespace

db::Dataset &OpenDayList(db::Query &q, const TDayListFilter &f)
{
    q.clear();
    // D.* brings in BKSYU and JOGAI, which DayRowColour and the JOGMK column rely on.
    q.add(QStringLiteral("SELECT D.*"));
    q.add(QStringLiteral(", TO_CHAR(D.\"NYUDTM\", 'YYYY/MM/DD HH24:MI') AS \"NDTM\""));
    q.add(QStringLiteral(", COALESCE(TO_CHAR(D.\"TAIDTM\", 'YYYY/MM/DD HH24:MI'), '') AS \"TDTM\""));
    q.add(QStringLiteral(", B.\"BYONM\", R.\"ROOMNM\", K.\"KARNM\", Z.\"NAME\", Z.\"KANA\", Z.\"SEX\""));
    q.add(QStringLiteral(", CASE WHEN Z.\"SEX\" = 0 THEN '男' ELSE '女' END AS \"SEXNM\""));
    // KAGE is the age in completed years on the listed day, not on the current day.
    q.add(QStringLiteral(", CAST(EXTRACT(YEAR FROM AGE(CAST(:DTE AS date), CAST(Z.\"BIRTH\" AS date))) AS integer) AS \"KAGE\""));
    // NSU counts from the admission row N, with the admission day as day 1: a patient admitted on
    // the 1st and listed on the 3rd gets 3.
    q.add(QStringLiteral(", CAST(:DTE AS date) - CAST(N.\"NYUDTM\" AS date) + 1 AS \"NSU\""));
    q.add(QStringLiteral(", CASE WHEN E.\"GAIHAK\" IS NOT NULL THEN 1 ELSE 0 END AS \"GAIHAKU\""));
    q.add(QStringLiteral(", CASE D.\"BKSYU\" WHEN 0 THEN '一般' WHEN 1 THEN 'HCU' WHEN 2 THEN 'ICU'"
                         " WHEN 3 THEN 'ケア' WHEN 4 THEN '回復' WHEN 5 THEN '療養' WHEN 6 THEN '療届'"
                         " ELSE '' END AS \"BKNM\""));
    q.add(QStringLiteral(", CASE WHEN E.\"GAIHAK\" IS NOT NULL THEN '外泊' ELSE '' END AS \"GAIMK\""));
    for (const MarkDef &m : kMarks)
        q.add(markColumn(m));
    // NOINP is 0 only when no kind has a hand-entered evaluation with EFKFLG 0; outings do not
    // count here.
    q.add(QStringLiteral(", CASE WHEN E.\"MKANNO\" IS NULL AND E.\"MHCUNO\" IS NULL AND E.\"MICUNO\" IS NULL"
                         " AND E.\"MKEANO\" IS NULL AND E.\"MKAINO\" IS NULL THEN 0 ELSE 1 END AS \"NOINP\""));
    q.add(QStringLiteral(", CASE WHEN D.\"JOGAI\" = 1 THEN '除' ELSE '' END AS \"JOGMK\""));
    q.add(QStringLiteral(" FROM \"RIV2\".\"D_NTDATA\" D"));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"D_NTDATA\" N ON N.\"NTKNO\" = D.\"NNTKNO\" AND N.\"NKBN\" = 1"));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_BYOTO\" B ON B.\"BYOCD\" = D.\"BYOCD\""));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_ROOM\" R ON R.\"BYOCD\" = D.\"BYOCD\" AND R.\"ROOMNO\" = D.\"ROOMNO\""));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KA\" K ON K.\"KACD\" = D.\"KACD\""));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KANJA\" Z ON Z.\"ID\" = D.\"ID\" AND Z.\"ACTKBN\" = 1 AND Z.\"DELKBN\" = 0"));
    q.add(dayEvaluationsJoin());
    q.add(QStringLiteral(" WHERE D.\"NKBN\" = 1"));
    if (f.jogai)
        q.add(QStringLiteral("   AND COALESCE(D.\"JOGAI\", 0) <> 1"));
    if (f.sumi)
        q.add(QStringLiteral("   AND E.\"GAIHAK\" IS NULL AND E.\"ACTNO\" IS NULL"));
    // The range lets the index on the start find the candidates; the day
    // texts decide.
    q.add(QStringLiteral("   AND D.\"NYUDTM\" < CAST(:DTE AS date) + 1"
                         " AND (D.\"TAIDTM\" IS NULL OR D.\"TAIDTM\" >= CAST(:DTE AS date))"));
    // The day is compared as text with both ends included, and a stretch without an end runs to
    // '9999-12-31'.
    q.add(QStringLiteral("   AND :DTE BETWEEN TO_CHAR(D.\"NYUDTM\", 'YYYY-MM-DD')"
                         " AND COALESCE(TO_CHAR(D.\"TAIDTM\", 'YYYY-MM-DD'), '9999-12-31')"));
    if (f.ten)
        q.add(QStringLiteral("   AND NOT (COALESCE(D.\"TAIKBN\", 0) = 2"
                             " AND :DTE = COALESCE(TO_CHAR(D.\"TAIDTM\", 'YYYY-MM-DD'), '9999-12-31'))"));
    if (f.ryo)
        q.add(QStringLiteral("   AND D.\"BKSYU\" < 5"));
    AddStayPicks(q, f.KACD, f.BYOCD, f.ID);
    q.add(QStringLiteral(" ORDER BY D.\"BYOCD\", D.\"ROOMNO\", Z.\"KANA\""));
    // Every :DTE in the statement takes this one 'yyyy-MM-dd' text, so all the day tests use the
    // same day.
    q.setStr(QStringLiteral("DTE"), f.date.toString(QStringLiteral("yyyy-MM-dd")), 10);
    return q.open();
}

TDayRowColour DayRowColour(const db::Dataset &d, int row)
{
    // A row outside the dataset gets the plain background.
    if (row < 0 || row >= d.recordCount())
        return TDayRowColour::White;
    const int gaihaku = d.value(row, QStringLiteral("GAIHAKU")).toInt();
    // Yellow means that no kind has a hand-entered evaluation and there is no outing.
    if (d.value(row, QStringLiteral("NOINP")).toInt() == 0 && gaihaku == 0)
        return TDayRowColour::LightYellow;
    const QVariant kind = d.value(row, QStringLiteral("BKSYU"));
    if (!kind.isNull()) {
        const int k = kind.toInt();
        // Blue needs the mark of the stretch's own kind to be '○'. A kind-1 stretch that has only
        // a kind-0 entry has NOINP 1 and an empty HCUMK, so it stays white, and kinds 5 and 6 are
        // always white.
        if (k >= 0 && k <= 4 && d.value(row, QString::fromLatin1(kMarks[k].name)).toString() == QStringLiteral("○"))
            return TDayRowColour::LightBlue;
    }
    return TDayRowColour::White;
}

QColor DayRowColourValue(TDayRowColour c)
{
    switch (c) {
    case TDayRowColour::LightYellow:
        return QColor(255, 255, 179);
    case TDayRowColour::LightBlue:
        return QColor(191, 223, 255);
    case TDayRowColour::White:
        break;
    }
    return QColor(Qt::white);
}

TInputTarget FindInputTarget(db::Query &q, int NTKNO, const QDate &day, int listKind)
{
    // The LEFT JOIN keeps the stretch row even with no matching evaluation, so an empty result
    // means that the stretch row itself is missing. Only ACTKBN 1 rows of the stretch's own kind
    // on that day are joined, and the day is compared in 'YYYYMMDD' form.
    q.clear();
    q.add(QStringLiteral("SELECT D.\"BKSYU\", I.\"INPKNO\" FROM \"RIV2\".\"D_NTDATA\" D"));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"D_INPDT\" I ON I.\"NTKNO\" = D.\"NTKNO\" AND I.\"BKSYU\" = D.\"BKSYU\""));
    q.add(QStringLiteral("   AND I.\"NKBN\" = 1 AND I.\"ACTKBN\" = 1 AND TO_CHAR(I.\"NDTM\", 'YYYYMMDD') = :DTE"));
    q.add(QStringLiteral(" WHERE D.\"NTKNO\" = :NTKNO AND D.\"NKBN\" = 1"));
    q.add(QStringLiteral(" ORDER BY I.\"INPKNO\" DESC"));
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    q.setStr(QStringLiteral("DTE"), day.toString(QStringLiteral("yyyyMMdd")), 8);
    q.open();
    TInputTarget t;
    if (q.isEmpty()) {
        // The stretch row is gone, so the caller's list kind stands in and INPKNO keeps its 0.
        t.BKSYU = listKind;
        return t;
    }
    // Rows are in descending INPKNO order, so the current row holds the highest number.
    t.INPKNO = q.asInt(QStringLiteral("INPKNO"));
    t.BKSYU = q.asInt(QStringLiteral("BKSYU"));
    return t;
}

QString FormatCount(int n)
{
    // The value is negated in 64 bits because -INT_MIN does not fit in an int.
    QString digits = QString::number(n < 0 ? -qint64(n) : qint64(n));
    // Inserting from the right leaves the positions still to be filled unchanged: "1234567"
    // becomes "1234,567" and then "1,234,567".
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

TListPos RestoreListPos(int oldTop, int oldCur, int newCount, int visibleRows)
{
    TListPos p;
    // An empty list returns -1 for both positions.
    if (newCount <= 0)
        return p;
    const int rows = std::max(1, visibleRows);
    // The selection keeps its distance below the top, limited to the rows in view.
    const int offset = std::clamp(oldCur - oldTop, 0, rows - 1);
    const int target = std::clamp(oldTop, 0, newCount - 1);
    // The grid cannot scroll past its last page.
    p.top = std::min(target, std::max(0, newCount - rows));
    // oldTop 40, oldCur 45, newCount 50, visibleRows 20: offset 5, top min(40, 30) = 30, cur 45,
    // so the same record number stays selected while the top moves up to show a full last page.
    p.cur = std::min(target + offset, newCount - 1);
    return p;
}
