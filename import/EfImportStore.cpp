/*
 * Sets up and runs the data side of an EF import against the RIV2 tables, and derives C-item
 * records and emergency-admission flags from the staged data. LoadEFSettings and
 * DetermineEFMasterVersion fill a TEfState first; its conversion version FYDTESTR and method flag
 * FHY2 then decide which codes the staging keeps. LoadEFFiles empties D_EFDTE and D_EFDATA and
 * bulk-sends the file rows into temporary tables that drop at commit. It then copies the kept acts
 * across, so the whole load has to run before any commit. RebuildOperationRecords reads the staged
 * period back into STRDTE/ENDDTE, so it and RefreshEmergencyAdmissionFlags have to follow
 * LoadEFFiles.
 */
#include "EfImportStore.h"

#include "CItemStore.h"
#include "CommonU.h"
#include "ErrorTextU.h"
#include "db/DbArray.h"
#include "EvalRulesU.h"

#include <QHash>

// The message is kept twice: converted to a std::string for what(), and as the QString that
// EfFailureText and the caller show without converting back.
EEfRefusal::EEfRefusal(const QString &t, const QString &c) : std::runtime_error(t.toStdString()), text(t), caption(c) {}

QString EfFailureText(const std::exception &e)
{
    QString text;
    // The three known exception kinds are tried in this order for their own text. Any other
    // exception falls back to what(), read as UTF-8.
    if (auto *d = dynamic_cast<const db::DbError *>(&e))
        text = d->text();
    else if (auto *l = dynamic_cast<const EEfLineError *>(&e))
        text = l->text;
    else if (auto *r = dynamic_cast<const EEfRefusal *>(&e))
        text = r->text;
    else
        text = QString::fromUtf8(e.what());
    return ExceptionClassName(e) + QStringLiteral("\r\n") + text;
}

namespace {

// Gives the yyyyMMdd text that the SQL below either parses with TO_TIMESTAMP(...,'YYYYMMDD') or
// compares as fixed-width text, where it sorts like a date.
QString ymd(const QDate &d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

QDate dayOf(const QVariant &v)
{
    // A NULL column, such as MIN or MAX over an empty table, becomes an invalid QDate, which
    // callers test with isValid(). Otherwise the time of day is dropped.
    return v.isNull() ? QDate() : v.toDateTime().date();
}

// Overnight-leave receipt codes, as SQL.
const QString kLeaveCodes = QStringLiteral("(190107290, 190107390, 190107490, 190107590)");

// A drug code (first of nine digits 6) outside the categories that may hold
// one; `t` is the alias of a table with "RDCD" and "DTKBN".
QString blockedDrug(const QString &t)
{
    // LPAD makes a code stored with fewer than nine digits compare as a nine-digit code. For
    // example 612345678 matches under DTKBN 40, but not under DTKBN 33 or 54.
    return QStringLiteral("(LPAD(CAST(%1.\"RDCD\" AS text), 9, '0') LIKE '6%' AND %1.\"DTKBN\" NOT BETWEEN 20 AND 39"
                          " AND %1.\"DTKBN\" NOT IN (50, 54))")
        .arg(t);
}

// Rows sent per statement by the staging inserts.
constexpr int kBatch = 20000;

}  // namespace

// ------------------------------------------------------------ settings

void LoadEFSettings(db::Connection &c, TEfState &st)
{
    // One query reads all three M_SYSTEM rows and the loop dispatches on CODE. The four fields are
    // reset first, so a missing row leaves its default rather than a value from an earlier call.
    db::Query q(c);
    q.add(QStringLiteral("SELECT \"CODE\", \"NUM1\", \"STR2\" FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" IN (1, 310, 5000)"));
    q.open();
    st.hasMethodRow = false;
    st.FHY2 = 0;
    st.intCust = 0;
    st.addValue = 0;
    for (; !q.eof(); q.next()) {
        switch (q.asInt(QStringLiteral("CODE"))) {
        case 310:
            st.hasMethodRow = true;
            // Any NUM1 other than 1, NULL included, gives FHY2 0.
            st.FHY2 = q.asInt(QStringLiteral("NUM1")) == 1 ? 1 : 0;
            break;
        case 1: {
            bool ok = false;
            // STR2 is text: anything that does not parse as a 64-bit integer after trimming gives
            // 0. SaveAddValue writes it back in the same decimal form.
            const qint64 v = q.asStr(QStringLiteral("STR2")).trimmed().toLongLong(&ok);
            st.addValue = ok ? v : 0;
            break;
        }
        case 5000:
            st.intCust = q.asInt(QStringLiteral("NUM1"));
            break;
        }
    }
    // The lowest code of a dental department: its stays stay out of the sweep.
    q.clear();
    q.add(QStringLiteral("SELECT \"KACD\" FROM \"RIV2\".\"M_KA\" WHERE \"KANM\" LIKE '%歯%' ORDER BY \"KACD\" LIMIT 1"));
    q.open();
    // When no department name matches, FSKACD is 0; when several match, ORDER BY with LIMIT 1
    // gives the lowest code.
    st.FSKACD = q.isEmpty() ? 0 : q.asInt(QStringLiteral("KACD"));
}

bool IsAdmissionLinkRunning(db::Connection &c)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT \"NUM2\" FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 330"));
    q.open();
    // A missing row 330 counts as not running. NUM2 is read here, while SetEFRunningFlag writes
    // NUM1 of the same row.
    return !q.isEmpty() && q.asInt(QStringLiteral("NUM2")) == 1;
}

void SaveAddValue(db::Connection &c, qint64 value)
{
    db::TransactionGuard tx(c);
    db::Query q(c);
    q.add(QStringLiteral("SELECT \"CODE\" FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 1"));
    // Check-then-write: the row is updated when present, otherwise created with zeros and NULL in
    // its other columns.
    const bool exists = !q.open().isEmpty();
    q.clear();
    if (exists)
        q.add(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"STR2\" = :STR2 WHERE \"CODE\" = 1"));
    else
        q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_SYSTEM\" (\"CODE\",\"NUM1\",\"NUM2\",\"STR1\",\"STR2\") VALUES (1, 0, 0, NULL, :STR2 )"));
    q.setStr(QStringLiteral("STR2"), QString::number(value), 255);
    q.execSql();
    tx.commit();
}

void SetEFRunningFlag(db::Connection &c, int value)
{
    db::TransactionGuard tx(c);
    db::Query q(c);
    // Only an UPDATE, so when row 330 is absent no row is touched and none is created.
    q.add(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"NUM1\" = :NUM1 WHERE \"CODE\" = 330"));
    q.setInt(QStringLiteral("NUM1"), value);
    q.execSql();
    tx.commit();
}

// ------------------------------------------------------------ version

bool GetItemSetValidity(db::Connection &c, const QDate &day, TrecYDTE &out)
{
    // Reset first, so on false both dates are invalid, as callers expect.
    out = TrecYDTE();
    db::Query q(c);
    q.add(QStringLiteral("SELECT \"YDTESTR\", \"YDTEEND\" FROM \"RIV2\".\"M_HYONM\""));
    q.add(QStringLiteral(" WHERE TO_TIMESTAMP(:DTE,'YYYYMMDD') BETWEEN \"YDTESTR\" AND \"YDTEEND\" AND \"BKSYU\" = 0"));
    // When several kind-0 periods hold the day, the one that starts latest wins.
    q.add(QStringLiteral(" ORDER BY \"YDTESTR\" DESC LIMIT 1"));
    q.setStr(QStringLiteral("DTE"), ymd(day));
    q.open();
    if (q.isEmpty())
        return false;
    out.YDTESTR = dayOf(q.value(QStringLiteral("YDTESTR")));
    out.YDTEEND = dayOf(q.value(QStringLiteral("YDTEEND")));
    return true;
}

QDate FindEFConvVersion(db::Connection &c, const QDate &day)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT MAX(\"YDTESTR\") AS \"V\" FROM \"RIV2\".\"M_EFCONV\""));
    // The period bounds are turned into yyyyMMdd text for the BETWEEN. MAX over no matching row
    // yields NULL, which dayOf turns into an invalid date.
    q.add(QStringLiteral(" WHERE :DTE BETWEEN TO_CHAR(\"YDTESTR\",'YYYYMMDD') AND TO_CHAR(\"YDTEEND\",'YYYYMMDD')"));
    q.setStr(QStringLiteral("DTE"), ymd(day));
    q.open();
    return dayOf(q.value(QStringLiteral("V")));
}

bool DetermineEFMasterVersion(db::Connection &c, TEfState &st, const TEfFirstLine &first, const QDate &today)
{
    // The version day comes from the first E line when it has a valid date, otherwise from the
    // caller's today.
    st.versionDay = first.day.isValid() ? first.day : today;
    st.FYDTESTR = FindEFConvVersion(c, st.versionDay);
    st.FKptn = GetRevisionIndex(QDateTime(st.versionDay, QTime(0, 0)));
    // Revision index 0 to 3 gives 0, 4 and 5 give 1, anything higher gives 2. This is the same
    // mapping as ef::EfMaxIdx.
    st.MaxIdx = st.FKptn < 4 ? 0 : st.FKptn < 6 ? 1 : 2;
    // All the other fields are already set when this returns false.
    return GetItemSetValidity(c, st.versionDay, st.FrecYDTE);
}

// ------------------------------------------------------------ staging

void ClearUsedDrugMonths(db::Connection &c, const QDate &first, const QDate &last)
{
    db::Query q(c);
    q.add(QStringLiteral("DELETE FROM \"RIV2\".\"D_USEDRUG\" WHERE \"DTE\" BETWEEN :DTEF AND :DTET"));
    // Both ends widen to whole months. The 15th of one month and the 3rd of the next clear from
    // the 1st of the first month to the last day of the second.
    q.setStr(QStringLiteral("DTEF"), ymd(QDate(first.year(), first.month(), 1)), 8);
    q.setStr(QStringLiteral("DTET"), ymd(QDate(last.year(), last.month(), last.daysInMonth())), 8);
    q.execSql();
}

namespace {

// The kept E lines and the F lines as temporary tables of this transaction.
void createWorkTables(db::Connection &c)
{
    // IF NOT EXISTS plus the two DELETEs let a second call in the same transaction reuse the
    // tables empty. Column order must match the unnest order in sendRows, because the INSERT there
    // uses SELECT * by position.
    c.execBatch(QStringLiteral(
        "CREATE TEMPORARY TABLE IF NOT EXISTS \"T_EFE\" (\"LNO\" integer, \"ID\" integer, \"TAIDTE\" varchar(8),"
        " \"NYUDTE\" varchar(8), \"DTKBN\" integer, \"SEQNO\" integer, \"RDCD\" integer, \"JDTE\" varchar(8)) ON COMMIT DROP;"
        "CREATE TEMPORARY TABLE IF NOT EXISTS \"T_EFF\" (\"LNO\" integer, \"ID\" integer, \"TAIDTE\" varchar(8),"
        " \"NYUDTE\" varchar(8), \"DTKBN\" integer, \"SEQNO\" integer, \"RDCD\" integer) ON COMMIT DROP;"
        "DELETE FROM pg_temp.\"T_EFE\"; DELETE FROM pg_temp.\"T_EFF\";"));
}

// Sends the rows in chunks of kBatch, each as one INSERT whose column arrays unnest side by side
// into rows. 45,000 rows take three statements: 20,000, 20,000 and 5,000. ANALYZE afterwards gives
// the planner row counts for the joins that follow.
template <typename Row>
void sendRows(db::Connection &c, const QString &table, const QVector<Row> &rows, bool withDate, TEfProgress &p)
{
    db::Query q(c);
    for (qsizetype from = 0; from < rows.size(); from += kBatch) {
        const qsizetype to = qMin(rows.size(), from + kBatch);
        QVector<int> lno, id, dtkbn, seqno, rdcd;
        QStringList tai, nyu, jdte;
        for (qsizetype i = from; i < to; ++i) {
            const Row &r = rows[i];
            lno << r.line;
            id << r.ID;
            tai << r.TAIDTE;
            nyu << r.NYUDTE;
            dtkbn << r.DTKBN;
            seqno << r.SEQNO;
            rdcd << r.RDCD;
            // A compile-time check: only a row type with a JDTE member fills the date array.
            // withDate separately decides the SQL and the bind, so the caller passes true for the
            // E rows.
            if constexpr (requires { r.JDTE; })
                jdte << r.JDTE;
        }
        q.clear();
        q.add(QStringLiteral("INSERT INTO pg_temp.\"%1\" SELECT * FROM unnest(CAST(:LNO AS integer[]), CAST(:ID AS integer[]),"
                             " CAST(:TAI AS text[]), CAST(:NYU AS text[]), CAST(:DTKBN AS integer[]), CAST(:SEQNO AS integer[]),"
                             " CAST(:RDCD AS integer[])%2)")
                  .arg(table, withDate ? QStringLiteral(", CAST(:JDTE AS text[])") : QString()));
        q.setStr(QStringLiteral("LNO"), db::arrayLiteral(lno));
        q.setStr(QStringLiteral("ID"), db::arrayLiteral(id));
        q.setStr(QStringLiteral("TAI"), db::arrayLiteral(tai));
        q.setStr(QStringLiteral("NYU"), db::arrayLiteral(nyu));
        q.setStr(QStringLiteral("DTKBN"), db::arrayLiteral(dtkbn));
        q.setStr(QStringLiteral("SEQNO"), db::arrayLiteral(seqno));
        q.setStr(QStringLiteral("RDCD"), db::arrayLiteral(rdcd));
        if (withDate)
            q.setStr(QStringLiteral("JDTE"), db::arrayLiteral(jdte));
        q.execSql();
        // Progress moves by the size of each chunk, matching the progressStart count of the file's
        // rows.
        p.progressStep(int(to - from));
    }
    c.execBatch(QStringLiteral("ANALYZE pg_temp.\"%1\"").arg(table));
}

// Receipt codes of the run's version the staging keeps (method II: not
// those only method I uses), as an SQL condition on `col`.
QString inCodeList(const TEfState &st, const QString &col)
{
    // The caller must bind :DTE to the version start. Under method II (FHY2 1), codes marked
    // H1ONLY are left out.
    return QStringLiteral("%1 IN (SELECT \"RDCD\" FROM \"RIV2\".\"M_EFCONV\" WHERE \"YDTESTR\" = TO_TIMESTAMP(:DTE,'YYYYMMDD')%2)")
        .arg(col, st.FHY2 == 1 ? QStringLiteral(" AND \"H1ONLY\" = 0") : QString());
}

const QString kInsertEfdata = QStringLiteral(
    "INSERT INTO \"RIV2\".\"D_EFDATA\" (\"ID\",\"TAIDTE\",\"NYUDTE\",\"DTKBN\",\"SEQNO\",\"RDCD\",\"JDTE\",\"GAI\")");

// GAI of an act line `t`: 1 for a leave code.
QString leaveFlag(const QString &t)
{
    return QStringLiteral(" CASE WHEN %1.\"RDCD\" IN %2 THEN 1 ELSE 0 END").arg(t, kLeaveCodes);
}

// An act line `t` the staging keeps: a leave code or a code of the list,
// and no drug in a category that may not hold one.
QString stagedAct(const TEfState &st, const QString &t)
{
    // Leave codes pass even when the version's list lacks them, but the blocked-drug test applies
    // to every line.
    return QStringLiteral("(%1.\"RDCD\" IN %2 OR %3) AND NOT %4")
        .arg(t, kLeaveCodes, inCodeList(st, t + QStringLiteral(".\"RDCD\"")), blockedDrug(t));
}

// F lines joined to their E line: the execution date of an act detail.
const QString kFJoinE = QStringLiteral(
    "  FROM pg_temp.\"T_EFF\" F"
    "  LEFT JOIN pg_temp.\"T_EFE\" E ON E.\"ID\" = F.\"ID\" AND E.\"TAIDTE\" = F.\"TAIDTE\" AND E.\"NYUDTE\" = F.\"NYUDTE\""
    "   AND E.\"DTKBN\" = F.\"DTKBN\" AND E.\"SEQNO\" = F.\"SEQNO\"");

// Execution dates of F lines, an orphan one dated 1899-12-30.
void LookupExecutionDate(db::Connection &c, const TEfState &st)
{
    // E lines first (with their own dates), then each new act of the F file
    // once, at its E line's date.
    db::Query q(c);
    // Every E line goes into D_EFDTE unfiltered, so the period that RebuildOperationRecords takes
    // from it covers all E dates, not only the staged acts.
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_EFDTE\" (\"ID\",\"TAIDTE\",\"NYUDTE\",\"DTKBN\",\"SEQNO\",\"JDTE\")"));
    q.add(QStringLiteral("SELECT \"ID\",\"TAIDTE\",\"NYUDTE\",\"DTKBN\",\"SEQNO\",TO_TIMESTAMP(\"JDTE\",'YYYYMMDD') FROM pg_temp.\"T_EFE\""));
    q.execSql();

    q.clear();
    // Only the E acts that pass stagedAct reach D_EFDATA, with their own execution date and leave
    // flag.
    q.add(kInsertEfdata);
    q.add(QStringLiteral("SELECT E.\"ID\",E.\"TAIDTE\",E.\"NYUDTE\",E.\"DTKBN\",E.\"SEQNO\",E.\"RDCD\",TO_TIMESTAMP(E.\"JDTE\",'YYYYMMDD'),")
          + leaveFlag(QStringLiteral("E")));
    q.add(QStringLiteral("  FROM pg_temp.\"T_EFE\" E"));
    q.add(QStringLiteral(" WHERE ") + stagedAct(st, QStringLiteral("E")));
    q.setStr(QStringLiteral("DTE"), ymd(st.FYDTESTR));
    q.execSql();
}

// Act details of the F file not yet staged (IsNewEFDataRow as a join): the
// first line of each key in file order.
void IsNewEFDataRow(db::Connection &c, const TEfState &st)
{
    db::Query q(c);
    q.add(kInsertEfdata);
    // DISTINCT ON, with an ORDER BY ending in LNO, keeps the earliest file line of each six-column
    // key. NOT EXISTS skips keys the E insert already wrote, so this must run after
    // LookupExecutionDate; an act found in both files stays once, as its E row.
    q.add(QStringLiteral("SELECT DISTINCT ON (F.\"ID\",F.\"TAIDTE\",F.\"NYUDTE\",F.\"DTKBN\",F.\"SEQNO\",F.\"RDCD\")"));
    q.add(QStringLiteral("       F.\"ID\",F.\"TAIDTE\",F.\"NYUDTE\",F.\"DTKBN\",F.\"SEQNO\",F.\"RDCD\","));
    // An F line with no E line gets 1899-12-30 as its date.
    q.add(QStringLiteral("       TO_TIMESTAMP(COALESCE(E.\"JDTE\",'18991230'),'YYYYMMDD'),") + leaveFlag(QStringLiteral("F")));
    q.add(kFJoinE);
    q.add(QStringLiteral(" WHERE ") + stagedAct(st, QStringLiteral("F")));
    q.add(QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM \"RIV2\".\"D_EFDATA\" X WHERE X.\"ID\" = F.\"ID\" AND X.\"TAIDTE\" = F.\"TAIDTE\""));
    q.add(QStringLiteral("        AND X.\"NYUDTE\" = F.\"NYUDTE\" AND X.\"DTKBN\" = F.\"DTKBN\" AND X.\"SEQNO\" = F.\"SEQNO\" AND X.\"RDCD\" = F.\"RDCD\")"));
    q.add(QStringLiteral(" ORDER BY F.\"ID\",F.\"TAIDTE\",F.\"NYUDTE\",F.\"DTKBN\",F.\"SEQNO\",F.\"RDCD\",F.\"LNO\""));
    q.setStr(QStringLiteral("DTE"), ymd(st.FYDTESTR));
    q.execSql();
}

// Injection drugs of the F file (categories 30 to 39) per patient and day:
// a drug of the drug-code map (its lowest YJS code gives the ingredient)
// unless the excluded-drug list marks it for both ward kinds; each patient-day
// takes each ingredient once (a drug without ingredient name once per code),
// the first met in file order, and never again what is already registered.
void RegisterUsedDrug(db::Connection &c, const TEfState &st)
{
    db::Query q(c);
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_USEDRUG\" (\"ID\",\"DTE\",\"RDCD\",\"SBNM\",\"FLG0\",\"FLG1\")"));
    q.add(QStringLiteral("SELECT \"ID\",\"DTE\",\"RDCD\",\"SBNM\",\"FLG0\",\"FLG1\" FROM ("));
    // Ingredient names get an 'S' prefix and codes an 'R' prefix, so a name can never equal a
    // code. Two codes sharing an ingredient name collapse to the one on the earliest line.
    q.add(QStringLiteral("  SELECT DISTINCT ON (U.\"ID\", U.\"DTE\", CASE WHEN U.\"SBNM\" <> '' THEN 'S' || U.\"SBNM\" ELSE 'R' || U.\"RDCD\" END) U.*"));
    q.add(QStringLiteral("    FROM (SELECT F.\"LNO\", F.\"ID\", COALESCE(E.\"JDTE\",'18991230') AS \"DTE\", F.\"RDCD\","));
    q.add(QStringLiteral("                 COALESCE(Y.\"SBNM\",'') AS \"SBNM\", COALESCE(J.\"FLG0\",0) AS \"FLG0\", COALESCE(J.\"FLG1\",0) AS \"FLG1\""));
    q.add(kFJoinE);
    // An inner lateral join, so an F line whose code has no M_RDYJS_C row is dropped. The other
    // two joins are LEFT, so a missing name or exclusion row gives '' or flags 0.
    q.add(QStringLiteral("            JOIN LATERAL (SELECT M.\"YJSCD\" FROM \"RIV2\".\"M_RDYJS_C\" M WHERE M.\"RDCD\" = F.\"RDCD\""));
    q.add(QStringLiteral("                           ORDER BY M.\"YJSCD\" LIMIT 1) M ON TRUE"));
    q.add(QStringLiteral("            LEFT JOIN \"RIV2\".\"M_YJSH\" Y ON Y.\"YJSCD\" = M.\"YJSCD\""));
    q.add(QStringLiteral("            LEFT JOIN \"RIV2\".\"M_JOGAIDRUG\" J ON J.\"RDCD\" = F.\"RDCD\" AND J.\"YDTESTR\" = TO_TIMESTAMP(:DTE,'YYYYMMDD')"));
    q.add(QStringLiteral("           WHERE F.\"DTKBN\" BETWEEN 30 AND 39"));
    q.add(QStringLiteral("             AND NOT (COALESCE(J.\"FLG0\",0) = 1 AND COALESCE(J.\"FLG1\",0) = 1)) U"));
    // This WHERE filters the candidates before DISTINCT ON picks one per key. It tests only rows
    // that were in D_USEDRUG before this statement; duplicates within the statement are removed by
    // DISTINCT ON.
    q.add(QStringLiteral("   WHERE NOT EXISTS (SELECT 1 FROM \"RIV2\".\"D_USEDRUG\" X WHERE X.\"ID\" = U.\"ID\" AND X.\"DTE\" = U.\"DTE\""));
    q.add(QStringLiteral("                       AND (X.\"RDCD\" = U.\"RDCD\" OR (U.\"SBNM\" <> '' AND X.\"SBNM\" = U.\"SBNM\")))"));
    q.add(QStringLiteral("   ORDER BY U.\"ID\", U.\"DTE\", CASE WHEN U.\"SBNM\" <> '' THEN 'S' || U.\"SBNM\" ELSE 'R' || U.\"RDCD\" END, U.\"LNO\") R"));
    q.setStr(QStringLiteral("DTE"), ymd(st.FYDTESTR));
    q.execSql();
}

}  // namespace

// Both staging tables are emptied whole, not only for the period, before the work tables are
// filled.
void LoadEFFiles(db::Connection &c, const TEfState &st, const TEfFiles &files, TEfProgress &p)
{
    db::Query q(c);
    q.add(QStringLiteral("DELETE FROM \"RIV2\".\"D_EFDTE\""));
    q.execSql();
    q.clear();
    q.add(QStringLiteral("DELETE FROM \"RIV2\".\"D_EFDATA\""));
    q.execSql();

    createWorkTables(c);
    p.status(QStringLiteral("Ｅファイル読込中"));
    p.progressStart(int(files.E.size()));
    sendRows(c, QStringLiteral("T_EFE"), files.E, true, p);
    p.status(QStringLiteral("Ｆファイル読込中"));
    p.progressStart(int(files.F.size()));
    sendRows(c, QStringLiteral("T_EFF"), files.F, false, p);

    // These two must run in this order: IsNewEFDataRow skips the keys that the E insert has
    // already written.
    LookupExecutionDate(c, st);
    IsNewEFDataRow(c, st);
    // Drugs are registered only from revision index 5 on.
    if (st.FKptn >= 5)
        RegisterUsedDrug(c, st);
    p.progressHide();
}

// ------------------------------------------------------------ C records

void LoadBreakdownFields(db::Connection &c, TEfState &st, bool cOnly, const QDate &day)
{
    // Cleared first, so an invalid day leaves an empty list instead of the previous one.
    st.FaryUFld.clear();
    if (!day.isValid())
        return;
    db::Query q(c);
    st.FaryUFld = ef::LoadBreakdownFields(q, cOnly, day);
}

void InsertOperationRecord(db::Connection &c, QVector<TCItemEvent> &records, const QString &user)
{
    db::Query q(c);
    InsertNewCItemEvents(q, records, user);
}

namespace {

// Sets flag UNO (1..13) of the C group (HYNO, POS) when the list has it.
void setSubItem(QVector<TEfUFld> &list, int HYNO, int POS, int UNO)
{
    // Only kind-2 groups are searched. An absent group, or a UNO outside 1 to 13, is ignored
    // without error.
    const int i = ef::FindBreakdownIndex(list, 2, HYNO, POS);
    if (i >= 0 && UNO >= 1 && UNO <= 13)
        list[i].USTS[UNO - 1] = 1;
}

TCItemEvent makeRecord(int ID, const QDate &day, int HYNO, const QVector<TEfUFld> &list)
{
    TCItemEvent ev;
    ev.ID = ID;
    ev.DTE = day;
    // The item number is HYNO / 10: HYNO 30 sets C[2], and HYNO outside 10 to 99 sets no flag.
    const int n = HYNO / 10;
    if (n >= 1 && n <= 9)
        ev.C[n - 1] = 1;
    // Every group of the list is copied, all-zero ones included, so the record carries one
    // sub-entry per C group of its day.
    for (const TEfUFld &f : list) {
        TCItemEvent::TSub s;
        s.HYNO = f.HYNO;
        s.POS = f.POS;
        s.U = f.USTS;
        ev.subs << s;
    }
    return ev;
}

}  // namespace

void RebuildOperationRecords(db::Connection &c, TEfState &st, TEfProgress &p)
{
    const QString caption = QStringLiteral("EFファイル取込");
    p.status(QStringLiteral("手術情報構成中"));
    db::Query q(c);
    // The period comes from D_EFDTE, which holds every E line's date, not only staged acts.
    q.add(QStringLiteral("SELECT MIN(\"JDTE\") AS \"S\", MAX(\"JDTE\") AS \"E\" FROM \"RIV2\".\"D_EFDTE\""));
    q.open();
    st.STRDTE = dayOf(q.value(QStringLiteral("S")));
    st.ENDDTE = dayOf(q.value(QStringLiteral("E")));
    // An empty D_EFDTE gives a NULL MIN and so an invalid start, which ends the run.
    if (!st.STRDTE.isValid())
        throw EEfRefusal(QStringLiteral("EFファイルから有効なデータが一件も取り込まれなかったため処理を終了します。"), caption);
    // First loads the groups of the item set holding the version day; the loop below reloads them
    // for days past that set.
    LoadBreakdownFields(c, st, true, st.FrecYDTE.YDTESTR);
    // Both ends of the period must fall under one revision index, because one FKptn judges every
    // day.
    if (GetRevisionIndex(QDateTime(st.STRDTE, QTime(0, 0))) != GetRevisionIndex(QDateTime(st.ENDDTE, QTime(0, 0))))
        throw EEfRefusal(QStringLiteral("読み込んだEFファイル内の実施日の範囲が改定をまたいでいるため実行できません。"), caption);

    // Every record of the period goes, from an earlier import or typed in.
    for (const char *table : {"D_OPEDTU", "D_OPEDT"}) {
        q.clear();
        // D_OPEDTU goes first because its delete finds OCKNO through the D_OPEDT rows that the
        // second pass removes. The other order would leave sub-rows behind.
        if (QLatin1String(table) == QLatin1String("D_OPEDTU"))
            q.add(QStringLiteral("DELETE FROM \"RIV2\".\"D_OPEDTU\" WHERE \"OCKNO\" IN (SELECT \"OCKNO\" FROM \"RIV2\".\"D_OPEDT\""
                                 " WHERE \"DTE\" BETWEEN TO_TIMESTAMP(:STRDTE,'YYYYMMDD') AND TO_TIMESTAMP(:ENDDTE,'YYYYMMDD'))"));
        else
            q.add(QStringLiteral("DELETE FROM \"RIV2\".\"D_OPEDT\" WHERE \"DTE\" BETWEEN TO_TIMESTAMP(:STRDTE,'YYYYMMDD') AND TO_TIMESTAMP(:ENDDTE,'YYYYMMDD')"));
        q.setStr(QStringLiteral("STRDTE"), ymd(st.STRDTE));
        q.setStr(QStringLiteral("ENDDTE"), ymd(st.ENDDTE));
        q.execSql();
    }

    // The C acts of each patient-day of the period (details without an act
    // line, dated 1899-12-30, would make a record outside what was cleared
    // at every run), items in a fixed order so that a tie keeps the lower
    // item.
    q.clear();
    // DISTINCT with ORDER BY JDTE, ID keeps each patient-day's rows together, which the loop's
    // group detection relies on. Only kind-0 C codes (AB 2) of the run's version are read.
    q.add(QStringLiteral("SELECT DISTINCT EF.\"ID\", EF.\"JDTE\", CV.\"HYNO\", CV.\"POS\", CV.\"UNO\" FROM \"RIV2\".\"D_EFDATA\" EF"));
    q.add(QStringLiteral(" INNER JOIN \"RIV2\".\"M_EFCONV\" CV ON EF.\"RDCD\" = CV.\"RDCD\" AND CV.\"AB\" = 2 AND CV.\"BKSYU\" = 0"));
    q.add(QStringLiteral("   AND CV.\"YDTESTR\" = TO_TIMESTAMP(:DTE,'YYYYMMDD')"));
    q.add(QStringLiteral(" WHERE EF.\"JDTE\" BETWEEN TO_TIMESTAMP(:STRDTE,'YYYYMMDD') AND TO_TIMESTAMP(:ENDDTE,'YYYYMMDD')"));
    q.add(QStringLiteral(" ORDER BY EF.\"JDTE\", EF.\"ID\", CV.\"HYNO\", CV.\"POS\", CV.\"UNO\""));
    q.setStr(QStringLiteral("DTE"), ymd(st.FYDTESTR));
    q.setStr(QStringLiteral("STRDTE"), ymd(st.STRDTE));
    q.setStr(QStringLiteral("ENDDTE"), ymd(st.ENDDTE));
    db::Dataset &acts = q.open();

    QVector<TCItemEvent> records;
    // listDay records which day FaryUFld was last loaded for, so each later day is loaded at most
    // once.
    QDate listDay = st.FrecYDTE.YDTESTR;
    int gID = 0;
    QDate gDay;
    int gHYNO = 0, gPOS = 0;
    bool open = false;
    auto closeGroup = [&] {
        // A group of patient 0 is dropped rather than recorded.
        if (open && gID != 0)
            records << makeRecord(gID, gDay, gHYNO, st.FaryUFld);
        open = false;
    };
    for (acts.first(); !acts.eof(); acts.next()) {
        const int ID = acts.asInt(QStringLiteral("ID"));
        const QDate day = dayOf(acts.value(QStringLiteral("JDTE")));
        const int HYNO = acts.asInt(QStringLiteral("HYNO"));
        const int POS = acts.asInt(QStringLiteral("POS"));
        const int UNO = acts.asInt(QStringLiteral("UNO"));
        // A change of patient or day closes the group being built and opens a new one.
        if (!open || ID != gID || day != gDay) {
            closeGroup();
            // Days past the item set of the version day take their own groups.
            if ((!st.FrecYDTE.YDTEEND.isValid() || day > st.FrecYDTE.YDTEEND) && day != listDay) {
                LoadBreakdownFields(c, st, true, day);
                listDay = day;
            }
            // FaryUFld is reused for every group, so its flags are zeroed at each new patient-day.
            for (TEfUFld &f : st.FaryUFld)
                f.USTS.fill(0);
            open = true;
            gID = ID;
            gDay = day;
            gHYNO = HYNO;
            gPOS = POS;
            setSubItem(st.FaryUFld, HYNO, POS, UNO);
            continue;
        }
        // A patient-day keeps one C item: the one with the larger CItemDayCount. If the kept item
        // counts 5 days and a new one 7, the kept group's flags are zeroed and the new item takes
        // over. On a tie the earlier, lower HYNO stays.
        if (CItemDayCount(st.FKptn, HYNO / 10) > CItemDayCount(st.FKptn, gHYNO / 10)) {
            const int i = ef::FindBreakdownIndex(st.FaryUFld, 2, gHYNO, gPOS);
            if (i >= 0)
                st.FaryUFld[i].USTS.fill(0);
            gHYNO = HYNO;
            gPOS = POS;
            setSubItem(st.FaryUFld, HYNO, POS, UNO);
        } else if (HYNO == gHYNO) {
            // Later rows of the kept item set their flag on the group first chosen (gPOS),
            // whatever their own POS.
            setSubItem(st.FaryUFld, gHYNO, gPOS, UNO);
        }
    }
    // The last group has no following row to close it.
    closeGroup();
    InsertOperationRecord(c, records, st.user);
}

// ------------------------------------------------------------ emergency

int EmergencyItemNo(int kptn)
{
    // Revision index below 5 gives item 80, otherwise 70. It is used as HYNO in the M_EFCONV
    // lookup.
    return kptn < 5 ? 80 : 70;
}

namespace {

// A staged act of patient `id` on the day of `admission` whose code the run's
// version maps to the emergency-admission item.
QString emergencyActExists(const QString &id, const QString &admission)
{
    // Both sides are compared as YYYY-MM-DD text, so the time of admission has no effect. The
    // caller must bind :YDTESTR and :HYNO.
    return QStringLiteral(
               "EXISTS (SELECT 1 FROM \"RIV2\".\"D_EFDATA\" EF WHERE EF.\"ID\" = %1"
               " AND TO_CHAR(EF.\"JDTE\",'YYYY-MM-DD') = TO_CHAR(%2,'YYYY-MM-DD')"
               " AND EF.\"RDCD\" IN (SELECT \"RDCD\" FROM \"RIV2\".\"M_EFCONV\" WHERE \"YDTESTR\" = TO_TIMESTAMP(:YDTESTR,'YYYYMMDD')"
               " AND \"AB\" = 0 AND \"HYNO\" = :HYNO AND \"BKSYU\" = 0))")
        .arg(id, admission);
}

}  // namespace

bool IsEmergencyAdmissionInEF(db::Connection &c, const TEfState &st, const QDateTime &admission, int ID)
{
    db::Query q(c);
    // The bound values are cast in SQL, and the EXISTS comes back as one boolean column.
    q.add(QStringLiteral("SELECT ") + emergencyActExists(QStringLiteral("CAST(:ID AS integer)"), QStringLiteral("CAST(:NYUDTM AS timestamp)"))
          + QStringLiteral(" AS \"HIT\""));
    q.setInt(QStringLiteral("ID"), ID);
    q.setStr(QStringLiteral("NYUDTM"), admission.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    q.setStr(QStringLiteral("YDTESTR"), ymd(st.FYDTESTR));
    q.setInt(QStringLiteral("HYNO"), EmergencyItemNo(st.FKptn));
    return q.open().value(QStringLiteral("HIT")).toBool();
}

int RefreshEmergencyAdmissionFlags(db::Connection &c, const TEfState &st, TEfProgress &p)
{
    p.status(QStringLiteral("救急搬送情報更新中"));
    // Admissions whose admission day lies in the period: earlier ones have no
    // admission-day acts in these files and keep their flag.
    db::Query q(c);
    // The subquery works out the new flag for each admission row (NTKNO, RNO). The outer WHERE
    // writes only where it differs, with NULL counting as 0, so the count returned is rows
    // actually changed.
    q.add(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" D SET \"KHKBN\" = X.\"NEWKHKBN\""));
    q.add(QStringLiteral("  FROM (SELECT N.\"NTKNO\", N.\"RNO\", CASE WHEN ")
          + emergencyActExists(QStringLiteral("N.\"ID\""), QStringLiteral("N.\"NYUDTM\""))
          + QStringLiteral(" THEN 1 ELSE 0 END AS \"NEWKHKBN\""));
    q.add(QStringLiteral("          FROM \"RIV2\".\"D_NTDATA\" N"));
    q.add(QStringLiteral("         WHERE N.\"NKBN\" = 1 AND N.\"BKSYU\" = 0 AND N.\"NYUKBN\" = 1"));
    // The admission day is compared as yyyyMMdd text with STRDTE and ENDDTE, so
    // RebuildOperationRecords must have set them.
    q.add(QStringLiteral("           AND TO_CHAR(N.\"NYUDTM\",'YYYYMMDD') BETWEEN :STRDTE AND :ENDDTE) X"));
    q.add(QStringLiteral(" WHERE D.\"NTKNO\" = X.\"NTKNO\" AND D.\"RNO\" = X.\"RNO\" AND D.\"NKBN\" = 1"));
    q.add(QStringLiteral("   AND COALESCE(D.\"KHKBN\", 0) <> X.\"NEWKHKBN\""));
    q.setStr(QStringLiteral("STRDTE"), ymd(st.STRDTE));
    q.setStr(QStringLiteral("ENDDTE"), ymd(st.ENDDTE));
    q.setStr(QStringLiteral("YDTESTR"), ymd(st.FYDTESTR));
    q.setInt(QStringLiteral("HYNO"), EmergencyItemNo(st.FKptn));
    return q.execSql();
}
