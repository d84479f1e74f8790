/*
 * Builds the month grid and the month check list. ComputeMonthRows reads each stretch that
 * overlaps the month together with its evaluations of the month and reduces every day to a code.
 * FillMonthTable writes those rows in batches into this connection's temporary table (T_HYOUKA for
 * the grid, T_HYOCHK for the check list), which CreateMonthTable must have made first.
 * OpenMonthGrid reads T_HYOUKA back with names and a text per day. FilterMonthRows narrows rows
 * already read in memory, and MonthCellText and MonthCellColour render a code. The MAINSELECT2
 * section holds the screen's settings.
 */
#include "MonthGridStore.h"

#include "IniFile.h"
#include "StayPicksU.h"
#include "db/DbArray.h"

#include <QHash>

QDate MonthFirst(const QDate &d)
{
    return QDate(d.year(), d.month(), 1);
}

QDate MonthLast(const QDate &d)
{
    // Going through the first of the next month lets QDate handle month lengths and leap years.
    return MonthFirst(d).addMonths(1).addDays(-1);
}

namespace {

QDate dayOf(const QVariant &v)
{
    // A NULL field gives an invalid QDate, which checks such as s.end.isValid() treat as no day.
    return v.isNull() ? QDate() : QDate::fromString(v.toString(), QStringLiteral("yyyy-MM-dd"));
}

// Base code of a day on the check list: the grid's, and 6 on the last day of
// a stretch that did not end by discharge.
int checkListBaseCode(const TStretchDays &s, const QDate &d)
{
    const int code = StretchDayBaseCode(s, d);
    // Only a day the grid leaves at dcNone is replaced, and only on the stretch's own end day when
    // TAIKBN is neither 0 nor 1.
    if (code == dcNone && s.TAIKBN != 0 && s.TAIKBN != 1 && s.end.isValid() && d == s.end)
        return ccTransferOutDay;
    return code;
}

}  // namespace

QVector<TMonthRow> ComputeMonthRows(db::Connection &conn, const TMonthScope &scope)
{
    const QDate F = MonthFirst(scope.month);
    const QDate L = MonthLast(scope.month);
    db::Query q(conn);
    // ADAY is the start of the admission row that NNTKNO points to (NYUKBN 1), and ZDAY is the
    // chain's discharge found by the lateral join below.
    q.add(QStringLiteral("SELECT D.\"NTKNO\", D.\"NNTKNO\", D.\"TAIKBN\""));
    q.add(QStringLiteral(", TO_CHAR(D.\"NYUDTM\", 'YYYY-MM-DD') AS \"SDAY\""));
    q.add(QStringLiteral(", TO_CHAR(D.\"TAIDTM\", 'YYYY-MM-DD') AS \"EDAY\""));
    q.add(QStringLiteral(", TO_CHAR(N.\"NYUDTM\", 'YYYY-MM-DD') AS \"ADAY\""));
    q.add(QStringLiteral(", TO_CHAR(T.\"TAIDTM\", 'YYYY-MM-DD') AS \"ZDAY\""));
    q.add(QStringLiteral(", I.\"EVALS\""));
    q.add(QStringLiteral(" FROM \"RIV2\".\"D_NTDATA\" D"));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"D_NTDATA\" N ON N.\"NTKNO\" = D.\"NNTKNO\" AND N.\"NKBN\" = 1"
                         " AND N.\"NYUKBN\" = 1"));
    // The chain's discharge; a broken chain with two keeps the later one.
    q.add(QStringLiteral(" LEFT JOIN LATERAL (SELECT X.\"TAIDTM\" FROM \"RIV2\".\"D_NTDATA\" X"
                         " WHERE X.\"NNTKNO\" = D.\"NNTKNO\" AND X.\"NKBN\" = 1 AND X.\"TAIKBN\" = 1"
                         " ORDER BY X.\"TAIDTM\" DESC NULLS LAST LIMIT 1) T ON TRUE"));
    // The stretch's evaluations of the month as one array of rows
    // {day of month, ACTKBN, GAI, EFKFLG}, by number: one result row a stretch.
    q.add(QStringLiteral(" LEFT JOIN LATERAL (SELECT ARRAY_AGG(ARRAY[CAST(TO_CHAR(E.\"NDTM\", 'DD') AS integer),"
                         " COALESCE(E.\"ACTKBN\", 0), COALESCE(E.\"GAI\", 0), COALESCE(E.\"EFKFLG\", 0)]"
                         " ORDER BY E.\"INPKNO\") AS \"EVALS\" FROM \"RIV2\".\"D_INPDT\" E"
                         " WHERE E.\"NTKNO\" = D.\"NTKNO\" AND E.\"NKBN\" = 1 AND E.\"INPKNO\" > 0"
                         " AND E.\"NDTM\" BETWEEN TO_TIMESTAMP(:FDTM, 'YYYY-MM-DD HH24:MI:SS')"
                         " AND TO_TIMESTAMP(:LDTM, 'YYYY-MM-DD HH24:MI:SS')) I ON TRUE"));
    q.add(QStringLiteral(" WHERE D.\"NKBN\" = 1"));
    // The range lets the index on the start find the candidates; the day
    // texts decide.
    q.add(QStringLiteral("   AND D.\"NYUDTM\" < CAST(:LDAY AS date) + 1"
                         " AND (D.\"TAIDTM\" IS NULL OR D.\"TAIDTM\" >= CAST(:FDAY AS date))"));
    // These text tests decide which stretches count. The end is compared with its time included,
    // so an end on the first day, 'F hh:mm:ss', still sorts after the bare 'F'.
    q.add(QStringLiteral("   AND TO_CHAR(D.\"NYUDTM\", 'YYYY-MM-DD') <= :LDAY"));
    q.add(QStringLiteral("   AND COALESCE(TO_CHAR(D.\"TAIDTM\", 'YYYY-MM-DD HH24:MI:SS'), '9999-12-31 23:59:59') >= :FDAY"));
    if (scope.hideExcluded)
        q.add(QStringLiteral("   AND COALESCE(D.\"JOGAI\", 0) <> 1"));
    if (scope.hideLongTerm)
        q.add(QStringLiteral("   AND D.\"BKSYU\" < 5"));
    AddStayPicks(q, scope.KACD, scope.BYOCD, 0);
    // The kinds travel as one integer array literal, and an empty list leaves every kind in.
    if (!scope.kinds.isEmpty())
        q.add(QStringLiteral("   AND D.\"BKSYU\" = ANY (CAST(:KINDS AS integer[]))"));
    // Rows of one NTKNO come together, and the loop below relies on this to merge them into one
    // TMonthRow.
    q.add(QStringLiteral(" ORDER BY D.\"NTKNO\", D.\"NYUDTM\""));
    // FDTM and LDTM span whole days from the first to the last of the month, for the range of the
    // evaluations.
    q.setStr(QStringLiteral("FDTM"), F.toString(QStringLiteral("yyyy-MM-dd 00:00:00")), 19);
    q.setStr(QStringLiteral("LDTM"), L.toString(QStringLiteral("yyyy-MM-dd 23:59:59")), 19);
    q.setStr(QStringLiteral("FDAY"), F.toString(QStringLiteral("yyyy-MM-dd")), 10);
    q.setStr(QStringLiteral("LDAY"), L.toString(QStringLiteral("yyyy-MM-dd")), 10);
    if (!scope.kinds.isEmpty())
        q.setStr(QStringLiteral("KINDS"), db::arrayLiteral(scope.kinds));
    db::Dataset &d = q.open();

    const int iNTKNO = d.fieldIndex(QStringLiteral("NTKNO"));
    const int iNNTKNO = d.fieldIndex(QStringLiteral("NNTKNO"));
    const int iTAIKBN = d.fieldIndex(QStringLiteral("TAIKBN"));
    const int iSDAY = d.fieldIndex(QStringLiteral("SDAY"));
    const int iEDAY = d.fieldIndex(QStringLiteral("EDAY"));
    const int iADAY = d.fieldIndex(QStringLiteral("ADAY"));
    const int iZDAY = d.fieldIndex(QStringLiteral("ZDAY"));
    const int iEVALS = d.fieldIndex(QStringLiteral("EVALS"));
    // n is the month's length, and only D[0..n-1] are set here.
    const int n = L.day();

    QVector<TMonthRow> out;
    out.reserve(d.rows.size());
    // There is one bucket per day of the month, shared by all stretches. finish empties every
    // bucket it used, so the next stretch starts with empty buckets.
    std::array<QVector<TDayEval>, 31> evals;
    // A day with evaluations replaces its base code with DayCodeFromRows, while a day without any
    // keeps the base code. On the check list, dcValidEF becomes ccValidEF.
    auto finish = [&](TMonthRow &row) {
        for (int i = 0; i < n; ++i) {
            if (evals[i].isEmpty())
                continue;
            int code = DayCodeFromRows(evals[i]);
            if (scope.checkList && code == dcValidEF)
                code = ccValidEF;
            row.D[i] = code;
            evals[i].clear();
        }
    };
    for (int r = 0; r < d.rows.size(); ++r) {
        const QVector<QVariant> &v = d.rows[r];
        const int NTKNO = v[iNTKNO].toInt();
        // A new NTKNO closes the previous row and sets the base codes of the new one before this
        // row's evaluations are added.
        if (out.isEmpty() || out.last().NTKNO != NTKNO) {
            if (!out.isEmpty())
                finish(out.last());
            TMonthRow row;
            row.NTKNO = NTKNO;
            row.NNTKNO = v[iNNTKNO].toInt();
            TStretchDays s;
            s.admission = dayOf(v[iADAY]);
            s.discharge = dayOf(v[iZDAY]);
            s.start = dayOf(v[iSDAY]);
            s.end = dayOf(v[iEDAY]);
            s.TAIKBN = v[iTAIKBN].toInt();
            for (int i = 0; i < n; ++i) {
                const QDate day = F.addDays(i);
                row.D[i] = scope.checkList ? checkListBaseCode(s, day) : StretchDayBaseCode(s, day);
            }
            out.push_back(row);
        }
        // EVALS is a flat list in groups of four {day, ACTKBN, GAI, EFKFLG}: {3,1,0,0, 3,0,1,0}
        // puts two entries into evals[2]. A trailing incomplete group and any day outside 1..n are
        // skipped.
        const QVector<int> e = db::intArrayValues(v[iEVALS].toString());
        for (int k = 0; k + 3 < e.size(); k += 4) {
            const int day = e[k];
            if (day >= 1 && day <= n)
                evals[day - 1].push_back({e[k + 1], e[k + 2], e[k + 3]});
        }
    }
    // The loop finishes a row only when the next NTKNO appears, so the last row is finished here.
    if (!out.isEmpty())
        finish(out.last());
    return out;
}

bool HasUnenteredDay(const TMonthRow &row)
{
    // A day marked △ or 未, or a check-list EF, makes the row count as unentered.
    for (int c : row.D)
        if (c == dcOtherOnly || c == dcNone || c == ccValidEF)
            return true;
    return false;
}

// ------------------------------------------------------------------ tables

QString MonthTableName(TMonthTable t)
{
    // Any value other than Grid picks the check-list table.
    return t == TMonthTable::Grid ? QStringLiteral("T_HYOUKA") : QStringLiteral("T_HYOCHK");
}

void CreateMonthTable(db::Connection &conn, TMonthTable t)
{
    const QString name = MonthTableName(t);
    QStringList cols;
    // D1..D31 are always created, so the same table holds months of any length.
    cols << QStringLiteral("\"NTKNO\" integer NOT NULL") << QStringLiteral("\"NNTKNO\" integer");
    for (int i = 1; i <= 31; ++i)
        cols << QStringLiteral("\"D%1\" integer").arg(i);
    cols << QStringLiteral("CONSTRAINT \"%1_pkey\" PRIMARY KEY (\"NTKNO\")").arg(name);
    db::Query q(conn);
    // Only this connection's own temporary table can be in the way.
    q.add(QStringLiteral("SELECT COUNT(*) AS \"N\" FROM pg_class"
                         " WHERE relname = :NAME AND relnamespace = pg_my_temp_schema()"));
    q.setStr(QStringLiteral("NAME"), name);
    if (q.open().asInt(QStringLiteral("N")) > 0)
        DropMonthTable(conn, t);
    q.clear();
    q.add(QStringLiteral("CREATE LOCAL TEMPORARY TABLE \"%1\" (").arg(name));
    q.add(cols.join(QStringLiteral(", ")));
    q.add(QStringLiteral(") WITH (OIDS=FALSE)"));
    q.execSql();
}

void DropMonthTable(db::Connection &conn, TMonthTable t) noexcept
{
    // Errors are swallowed so that the drop can run in cleanup paths; pg_temp limits it to the
    // session's own table.
    try {
        db::Query q(conn);
        q.add(QStringLiteral("DROP TABLE pg_temp.\"%1\"").arg(MonthTableName(t)));
        q.execSql();
    } catch (...) {
    }
}

bool WriteMonthRows(db::Connection &conn, TMonthTable t, const QVector<TMonthRow> &rows, int from, int count)
{
    // The caller must keep from + count within rows.
    if (count <= 0)
        return true;
    // One statement for the whole batch: each column travels as one integer
    // array and UNNEST turns them back into rows.
    std::array<QStringList, 33> cols;
    // cols[0] holds NTKNO, cols[1] holds NNTKNO and cols[2 + i] holds D(i+1), which is why DAYi
    // below reads cols[1 + i].
    for (int r = from; r < from + count; ++r) {
        const TMonthRow &row = rows[r];
        cols[0] << QString::number(row.NTKNO);
        cols[1] << QString::number(row.NNTKNO);
        for (int i = 0; i < 31; ++i)
            cols[2 + i] << QString::number(row.D[i]);
    }
    try {
        db::Query q(conn);
        QStringList names, params;
        names << QStringLiteral("\"NTKNO\"") << QStringLiteral("\"NNTKNO\"");
        params << QStringLiteral("CAST(:NTKNO AS integer[])") << QStringLiteral("CAST(:NNTKNO AS integer[])");
        for (int i = 1; i <= 31; ++i) {
            names << QStringLiteral("\"D%1\"").arg(i);
            params << QStringLiteral("CAST(:DAY%1 AS integer[])").arg(i);
        }
        q.add(QStringLiteral("INSERT INTO \"%1\" (%2)").arg(MonthTableName(t), names.join(QStringLiteral(", "))));
        // UNNEST over several arrays joins their elements by position, so each row's values stay
        // together: two rows send :NTKNO as '{101,102}'.
        q.add(QStringLiteral(" SELECT * FROM UNNEST(%1)").arg(params.join(QStringLiteral(", "))));
        auto arr = [](const QStringList &l) { return QLatin1Char('{') + l.join(QLatin1Char(',')) + QLatin1Char('}'); };
        q.setStr(QStringLiteral("NTKNO"), arr(cols[0]));
        q.setStr(QStringLiteral("NNTKNO"), arr(cols[1]));
        for (int i = 1; i <= 31; ++i)
            q.setStr(QStringLiteral("DAY%1").arg(i), arr(cols[1 + i]));
        q.execSql();
        return true;
    } catch (const db::DbError &) {
        return false;
    }
}

TFillResult FillMonthTable(db::Connection &conn, TMonthTable t, const TMonthScope &scope, int *written)
{
    // The rows are computed before the transaction starts, so the table is untouched until they
    // are ready.
    QVector<TMonthRow> rows = ComputeMonthRows(conn, scope);
    if (scope.onlyUnentered) {
        QVector<TMonthRow> kept;
        for (const TMonthRow &r : rows)
            if (HasUnenteredDay(r))
                kept.push_back(r);
        rows.swap(kept);
    }
    // The DELETE and all batches run under one guard, so readers see the new rows only after
    // commit.
    db::TransactionGuard guard(conn);
    db::Query q(conn);
    q.add(QStringLiteral("DELETE FROM \"%1\"").arg(MonthTableName(t)));
    q.execSql();
    constexpr int kBatch = 1000;
    int done = 0;
    // With 2500 rows the batches start at 0, 1000 and 2000, the last one holding 500 rows.
    for (int from = 0; from < rows.size(); from += kBatch) {
        const int count = std::min<int>(kBatch, rows.size() - from);
        // A failure of the batch at 2000 gives WriteFailedLast with written 2000, and a failure at
        // 1000 gives WriteFailed with written 1000.
        if (!WriteMonthRows(conn, t, rows, from, count)) {
            if (written)
                *written = done;
            // guard rolls back a transaction of its own
            return from + count >= rows.size() ? TFillResult::WriteFailedLast : TFillResult::WriteFailed;
        }
        done += count;
    }
    guard.commit();
    if (written)
        *written = done;
    return TFillResult::Done;
}

// ---------------------------------------------------------------- the grid

db::Dataset &OpenMonthGrid(db::Query &q)
{
    // Only T_HYOUKA is read, and the LEFT JOINs keep a row whose stretch has gone, with empty
    // names.
    q.clear();
    q.add(QStringLiteral("SELECT H.\"NTKNO\", D.\"BYOCD\", B.\"BYONM\", D.\"ROOMNO\", R.\"ROOMNM\""));
    q.add(QStringLiteral(", D.\"KACD\", K.\"KARNM\", D.\"ID\", Z.\"NAME\", Z.\"KANA\", D.\"BKSYU\""));
    q.add(QStringLiteral(", CAST(CASE D.\"BKSYU\" WHEN 0 THEN '一般' WHEN 1 THEN 'HCU' WHEN 2 THEN 'ICU'"
                         " WHEN 3 THEN 'ケア' WHEN 4 THEN '回復' WHEN 5 THEN '療養' WHEN 6 THEN '療届'"
                         " ELSE '' END AS varchar(3)) AS \"BKNM\""));
    for (int i = 1; i <= 31; ++i)
        q.add(QStringLiteral(", H.\"D%1\"").arg(i));
    // Each day also gets a text column D%1N; codes 0 and 5, and any unlisted code, show a
    // full-width blank.
    for (int i = 1; i <= 31; ++i)
        q.add(QStringLiteral(", CAST(CASE H.\"D%1\" WHEN 0 THEN '　' WHEN 1 THEN '○' WHEN 2 THEN '△'"
                             " WHEN 3 THEN '未' WHEN 4 THEN '外泊' WHEN 5 THEN '　' WHEN 6 THEN 'EF'"
                             " ELSE '　' END AS varchar(2)) AS \"D%1N\"")
                  .arg(i));
    q.add(QStringLiteral(", H.\"NNTKNO\""));
    q.add(QStringLiteral(" FROM \"T_HYOUKA\" H"));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"D_NTDATA\" D ON D.\"NTKNO\" = H.\"NTKNO\" AND D.\"NKBN\" = 1"));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_BYOTO\" B ON B.\"BYOCD\" = D.\"BYOCD\""));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_ROOM\" R ON R.\"BYOCD\" = D.\"BYOCD\" AND R.\"ROOMNO\" = D.\"ROOMNO\""));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KA\" K ON K.\"KACD\" = D.\"KACD\""));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KANJA\" Z ON Z.\"ID\" = D.\"ID\" AND Z.\"ACTKBN\" = 1 AND Z.\"DELKBN\" = 0"));
    // Rows are sorted by patient kana and then by stretch start.
    q.add(QStringLiteral(" ORDER BY Z.\"KANA\", D.\"NYUDTM\""));
    return q.open();
}

QVector<int> StretchesCoveringDay(db::Connection &conn, int ID, const QDate &day)
{
    db::Query q(conn);
    q.add(QStringLiteral("SELECT \"NTKNO\" FROM \"RIV2\".\"D_NTDATA\""));
    q.add(QStringLiteral(" WHERE \"ID\" = :ID AND \"NKBN\" = 1"));
    // The day is compared as text, both ends included, and a stretch without an end is still open;
    // the newest start comes first, and no match gives an empty vector.
    q.add(QStringLiteral("   AND :NYUDTM BETWEEN TO_CHAR(\"NYUDTM\", 'YYYY-MM-DD')"
                         " AND COALESCE(TO_CHAR(\"TAIDTM\", 'YYYY-MM-DD'), '9999-12-31')"));
    q.add(QStringLiteral(" ORDER BY \"NYUDTM\" DESC"));
    q.setInt(QStringLiteral("ID"), ID);
    q.setStr(QStringLiteral("NYUDTM"), day.toString(QStringLiteral("yyyy-MM-dd")), 10);
    QVector<int> out;
    for (db::Dataset &d = q.open(); !d.eof(); d.next())
        out << d.asInt(QStringLiteral("NTKNO"));
    return out;
}

db::Dataset FilterMonthRows(const db::Dataset &all, const TMonthListFilter &f)
{
    db::Dataset out;
    // The field names are copied, so the result keeps the column layout of `all`.
    out.fieldNames = all.fieldNames;
    const int iID = all.fieldIndex(QStringLiteral("ID"));
    const int iKA = all.fieldIndex(QStringLiteral("KACD"));
    const int iBYO = all.fieldIndex(QStringLiteral("BYOCD"));
    // A 0 filter matches any row, while a NULL field never matches a non-zero filter.
    auto matches = [](const QVariant &v, int want) { return want == 0 || (!v.isNull() && v.toInt() == want); };
    for (const QVector<QVariant> &r : all.rows)
        if (matches(r[iID], f.ID) && matches(r[iKA], f.KACD) && matches(r[iBYO], f.BYOCD))
            out.rows.push_back(r);
    // The copy is positioned on its first row before it is returned.
    out.first();
    return out;
}

QString MonthCellText(int code)
{
    switch (code) {
    case dcValid:
        return QStringLiteral("○");
    case dcOtherOnly:
        return QStringLiteral("△");
    case dcNone:
        return QStringLiteral("未");
    case dcOuting:
        return QStringLiteral("外泊");
    case dcValidEF:
        return QStringLiteral("EF");
    default:
        // Any other code, the check-list codes among them, shows a full-width blank.
        return QStringLiteral("　");
    }
}

QColor MonthCellColour(int code)
{
    // A code not listed here gets a white cell.
    switch (code) {
    case dcOutsideStay:
        return QColor(128, 128, 128);  // clGray
    case dcValid:
        return QColor(191, 223, 255);
    case dcOtherOnly:
    case dcValidEF:
        return QColor(255, 255, 179);
    case dcOuting:
    case dcOtherStretch:
        return QColor(192, 192, 192);  // clSilver
    default:
        return QColor(Qt::white);
    }
}

// ------------------------------------------------------------- settings

namespace {
const QString kSection2 = QStringLiteral("MAINSELECT2");
}

TMainSelect2Settings ReadMainSelect2Settings()
{
    TMainSelect2Settings s;
    int v = 0;
    // Each key is read on its own: a missing KA or BYO gives 0 with its found flag false.
    s.KAfound = ReadIniInt(kSection2, QStringLiteral("KA"), v);
    s.KA = s.KAfound ? v : 0;
    v = 0;
    s.BYOfound = ReadIniInt(kSection2, QStringLiteral("BYO"), v);
    s.BYO = s.BYOfound ? v : 0;
    v = 0;
    // JOGAI is true only when the key is present and equals 1.
    s.jogai = ReadIniInt(kSection2, QStringLiteral("JOGAI"), v) && v == 1;
    v = 0;
    if (!ReadIniInt(kSection2, QStringLiteral("RYO"), v))
        v = 0;
    // A missing RYO counts as 0 and therefore gives ryo true.
    s.ryo = v == 0;  // stored inverted
    v = 0;
    // A missing MOJI gives normal-size text.
    s.largeFont = ReadIniInt(kSection2, QStringLiteral("MOJI"), v) && v != 0;
    return s;
}

void WriteMainSelect2Settings(const TMainSelect2Settings &s)
{
    // Only KA, BYO, JOGAI, RYO and MOJI belong to this section; SUMI and TEN are not kept here.
    WriteIniInt(kSection2, QStringLiteral("KA"), s.KA);
    WriteIniInt(kSection2, QStringLiteral("BYO"), s.BYO);
    WriteIniInt(kSection2, QStringLiteral("JOGAI"), s.jogai ? 1 : 0);
    WriteIniInt(kSection2, QStringLiteral("RYO"), s.ryo ? 0 : 1);
    WriteIniInt(kSection2, QStringLiteral("MOJI"), s.largeFont ? 1 : 0);
}
