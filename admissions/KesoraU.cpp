/*
 * Repairs admission chains in four steps. Each finding step lists its targets with gadoqCust1,
 * then each target is repaired in its own transaction through inOwnTransaction, which commits only
 * when the unit returns true. Steps 1 and 2 share the chain list and the rebuild, step 3 handles
 * discharge flags and duplicates, and step 4 handles inverted stretches. Each unit re-reads its
 * rows under FOR UPDATE NOWAIT before writing. A unit that marks rows deleted then passes their
 * numbers, comma-joined, to ResyncChainEvaluations.
 */
#include "KesoraU.h"

#include "ChainResyncU.h"
#include "CommonU.h"
#include "FrmMainSelectU.h"

#include <QCoreApplication>
#include <functional>

namespace {

db::Connection &conn() { return dmMAIN->ADOCPOST; }

// True only when all four shared queries exist, because SetStayEnd and DeleteStayRow use
// gadoqCust3 and gadoqCust4 without checking them again.
bool queriesReady()
{
    return gadoqCust1 && gadoqCust2 && gadoqCust3 && gadoqCust4;
}

// Runs one repair unit in a transaction of its own: commits when `body`
// returns true, rolls back when it returns false or raises (a refused lock
// among them). Never runs inside someone else's transaction.
void inOwnTransaction(const std::function<bool()> &body)
{
    // Returning here leaves the unit undone, and the caller's transaction is neither joined,
    // committed nor rolled back.
    if (conn().inTransaction())
        return;
    try {
        conn().beginTrans();
        if (body())
            conn().commitTrans();
        else
            conn().rollbackQuietly();
    } catch (const std::exception &) {
        // A failure raised inside body rolls the whole unit back, so a chain is not left half
        // rebuilt.
        conn().rollbackQuietly();
    }
    gadoqCust1->close();
    gadoqCust2->close();
}

// Chain numbers that `sql` selects (a column NNTKNO) into the chain list.
void selectChains(const QStringList &sql)
{
    // The previous selection is dropped first, so the list holds only the last finding step's
    // chains.
    QVector<int> &list = KesoraChainList();
    list.clear();
    db::Query &q = *gadoqCust1;
    q.clear();
    q.SQL << sql;
    for (db::Dataset &d = q.open(); !d.eof(); d.next())
        list << d.asInt(QStringLiteral("NNTKNO"));
    q.close();
}

QString joined(const QList<int> &numbers)
{
    QStringList l;
    for (int n : numbers)
        l << QString::number(n);
    return l.join(QLatin1Char(','));
}

// Rebuilds one chain inside the open transaction; false ends it as failed.
bool rebuildChain(int NNTKNO)
{
    db::Query &q = *gadoqCust1;
    q.clear();
    q.add(QStringLiteral("SELECT \"NTKNO\", \"NYUDTM\", \"TAIDTM\" FROM \"RIV2\".\"D_NTDATA\""));
    q.add(QStringLiteral(" WHERE \"NNTKNO\" = :NNTKNO AND \"NKBN\" = 1"));
    // Of two rows with one start the lower number is met first and stays.
    q.add(QStringLiteral(" ORDER BY \"NYUDTM\" DESC, \"NTKNO\""));
    q.add(QStringLiteral(" FOR UPDATE NOWAIT"));
    q.setInt(QStringLiteral("NNTKNO"), NNTKNO);
    // A copy of the rows is taken before q is closed, and the loop reads only that copy.
    const db::Dataset rows = q.open();
    q.close();
    QList<int> removed;
    QDateTime S;
    // Rows are walked from the newest start back. The newest keeps its end (TAIKBN 1 with an end,
    // else 0 and NULL), a row with the same start as the one before it is marked deleted, and
    // every other row ends one second before the next start, with TAIKBN 2. Example: row 5 at
    // 10:00, row 3 at 08:00 and row 7 at 08:00 come as 5, 3, 7; row 3 ends 09:59:59 and row 7 is
    // deleted.
    for (int i = 0; i < rows.recordCount(); ++i) {
        const int NTKNO = rows.value(i, QStringLiteral("NTKNO")).toInt();
        const QDateTime start = rows.value(i, QStringLiteral("NYUDTM")).toDateTime();
        bool ok;
        if (i == 0) {
            const QVariant end = rows.value(i, QStringLiteral("TAIDTM"));
            ok = end.isNull() ? SetStayEnd(NTKNO, 0, QDateTime()) : SetStayEnd(NTKNO, 1, end.toDateTime());
            S = start;
        } else if (start == S) {
            ok = DeleteStayRow(NTKNO);
            removed << NTKNO;
        } else {
            ok = SetStayEnd(NTKNO, 2, S.addSecs(-1));
            S = start;
        }
        // One failed statement returns false at once, so the unit rolls back every change already
        // made to this chain.
        if (!ok)
            return false;
    }
    // Evaluations are re-attached only after every end is set; the joined text is empty when no
    // row was removed.
    return ResyncChainEvaluations(NNTKNO, joined(removed));
}

// Discharge flag without a time on one row: the flag goes.
bool clearDischargeFlag(int NTKNO)
{
    db::Query &q = *gadoqCust1;
    q.clear();
    q.add(QStringLiteral("SELECT \"NTKNO\" FROM \"RIV2\".\"D_NTDATA\""));
    q.add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1 AND \"TAIKBN\" = 1 AND \"TAIDTM\" IS NULL"));
    q.add(QStringLiteral(" FOR UPDATE NOWAIT"));
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    if (q.open().isEmpty())
        return false;  // changed meanwhile: nothing to do
    q.clear();
    q.add(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"TAIKBN\" = 0 WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    q.execSql();
    return true;
}

// One group of identical rows: the row with a current evaluation (else the
// lowest number) stays, the others are marked deleted.
bool mergeGroup(const TrecDT &g)
{
    db::Query &q = *gadoqCust1;
    q.clear();
    q.add(QStringLiteral("SELECT D.\"NTKNO\", CASE WHEN EXISTS (SELECT 1 FROM \"RIV2\".\"D_INPDT\" I"));
    q.add(QStringLiteral("   WHERE I.\"NTKNO\" = D.\"NTKNO\" AND I.\"NKBN\" = 1) THEN 1 ELSE 0 END AS \"INPKBN\""));
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_NTDATA\" D"));
    q.add(QStringLiteral(" WHERE D.\"NKBN\" = 1 AND D.\"NNTKNO\" = :NNTKNO"));
    // IS NOT DISTINCT FROM lets NULL match NULL, as GROUP BY did when the group was found; a plain
    // = would never match a NULL column.
    q.add(QStringLiteral("   AND D.\"ID\" IS NOT DISTINCT FROM :ID"));
    q.add(QStringLiteral("   AND D.\"KACD\" IS NOT DISTINCT FROM :KACD"));
    q.add(QStringLiteral("   AND D.\"ROOMNO\" IS NOT DISTINCT FROM :ROOMNO"));
    q.add(QStringLiteral("   AND D.\"NYUDTM\" = CAST(:NYUDTM AS timestamp with time zone)"));
    q.add(QStringLiteral("   AND D.\"TAIDTM\" IS NOT DISTINCT FROM CAST(:TAIDTM AS timestamp with time zone)"));
    q.add(QStringLiteral(" ORDER BY D.\"NTKNO\""));
    q.add(QStringLiteral(" FOR UPDATE OF D NOWAIT"));
    q.setInt(QStringLiteral("NNTKNO"), g.NNTKNO);
    q.setInt(QStringLiteral("ID"), g.ID);
    q.setInt(QStringLiteral("KACD"), g.KACD);
    q.setInt(QStringLiteral("ROOMNO"), g.ROOMNO);
    q.setDateTime(QStringLiteral("NYUDTM"), g.NYUDTM);
    q.setDateTime(QStringLiteral("TAIDTM"), g.TAIDTM);
    QVector<TrecNTDT> rows;
    for (db::Dataset &d = q.open(); !d.eof(); d.next())
        rows.append({d.asInt(QStringLiteral("NTKNO")), d.asInt(QStringLiteral("INPKBN"))});
    q.close();
    if (rows.size() < 2)
        return true;  // no longer a duplicate
    // The keeper is the first row, in NTKNO order, with a current D_INPDT evaluation. Example: of
    // rows 4, 6 and 9, only 9 is evaluated, so 9 stays and 4 and 6 are marked deleted.
    int keeper = rows.first().NTKNO;
    for (const TrecNTDT &r : rows)
        if (r.INPKBN == 1) {
            keeper = r.NTKNO;
            break;
        }
    QList<int> marked;
    for (const TrecNTDT &r : rows)
        if (r.NTKNO != keeper) {
            if (!DeleteStayRow(r.NTKNO))
                return false;
            marked << r.NTKNO;
        }
    return ResyncChainEvaluations(g.NNTKNO, joined(marked));
}

// Marks the chain's inverted rows deleted and re-attaches its evaluations.
bool dropInvertedRows(int NNTKNO)
{
    db::Query &q = *gadoqCust1;
    q.clear();
    // A NULL TAIDTM makes the comparison unknown, so an open stretch counts as not inverted.
    q.add(QStringLiteral("SELECT \"NTKNO\", CASE WHEN \"NYUDTM\" > \"TAIDTM\" THEN 1 ELSE 0 END AS \"INV\""));
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_NTDATA\""));
    q.add(QStringLiteral(" WHERE \"NNTKNO\" = :NNTKNO AND \"NKBN\" = 1"));
    q.add(QStringLiteral(" ORDER BY \"NTKNO\""));
    // Every row of the chain is locked, not only the inverted ones, so no other session can change
    // the chain during the unit.
    q.add(QStringLiteral(" FOR UPDATE NOWAIT"));
    q.setInt(QStringLiteral("NNTKNO"), NNTKNO);
    QList<int> inverted;
    for (db::Dataset &d = q.open(); !d.eof(); d.next())
        if (d.asInt(QStringLiteral("INV")) == 1)
            inverted << d.asInt(QStringLiteral("NTKNO"));
    q.close();
    if (inverted.isEmpty())
        return true;
    for (int n : inverted)
        if (!DeleteStayRow(n))
            return false;
    // With no stretch left the chain's evaluations are all marked deleted.
    return ResyncChainEvaluations(NNTKNO, joined(inverted));
}

// Stays true for the whole run of RepairAdmissionChains; a call made meanwhile returns at once.
bool g_running = false;

}  // namespace

QVector<int> &KesoraChainList()
{
    static QVector<int> list;
    return list;
}

void FindChainsWithOpenConflicts()
{
    // A chain qualifies when it has no discharge row and more than one row without an end, or when
    // it has a discharge row beside a non-discharge row without an end. Rows with a NULL TAIKBN
    // are counted by neither TAIKBN filter.
    selectChains({QStringLiteral("SELECT \"NNTKNO\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NKBN\" = 1"),
                  QStringLiteral(" GROUP BY \"NNTKNO\""),
                  QStringLiteral("HAVING (COUNT(*) FILTER (WHERE \"TAIKBN\" = 1) = 0"
                                 " AND COUNT(*) FILTER (WHERE \"TAIDTM\" IS NULL) > 1)"),
                  QStringLiteral("    OR (COUNT(*) FILTER (WHERE \"TAIKBN\" = 1) > 0"
                                 " AND COUNT(*) FILTER (WHERE \"TAIKBN\" <> 1 AND \"TAIDTM\" IS NULL) > 0)"),
                  QStringLiteral(" ORDER BY \"NNTKNO\"")});
}

void FindOpenRowsWithEndTime()
{
    // COALESCE treats a NULL TAIKBN as open, so such a row that carries an end is selected too.
    selectChains({QStringLiteral("SELECT DISTINCT \"NNTKNO\" FROM \"RIV2\".\"D_NTDATA\""),
                  QStringLiteral(" WHERE \"NKBN\" = 1 AND COALESCE(\"TAIKBN\", 0) = 0 AND \"TAIDTM\" IS NOT NULL"),
                  QStringLiteral(" ORDER BY \"NNTKNO\"")});
}

void RebuildChainTimes()
{
    // A copy of the list is iterated, so refilling the shared list cannot change this loop.
    const QVector<int> chains = KesoraChainList();
    for (int NNTKNO : chains)
        inOwnTransaction([NNTKNO] { return rebuildChain(NNTKNO); });
}

bool SetStayEnd(int NTKNO, int TAIKBN, const QDateTime &end)
{
    db::Query &q = *gadoqCust3;
    // The end is bound as 19 characters of local time, with the milliseconds dropped; an invalid
    // end binds NULL.
    q.setParam(QStringLiteral("TAIDTM"), db::ParamType::Text,
               end.isValid() ? QVariant(end.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : QVariant(),
               19);
    q.setInt(QStringLiteral("TAIKBN"), TAIKBN);
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    try {
        // Any DbError becomes false, so the caller's unit rolls back instead of raising.
        q.execSql();
    } catch (const db::DbError &) {
        return false;
    }
    return true;
}

bool DeleteStayRow(int NTKNO)
{
    db::Query &q = *gadoqCust4;
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    try {
        q.execSql();
    } catch (const db::DbError &) {
        return false;
    }
    return true;
}

void FixDischargeFlagsAndDuplicates()
{
    QCoreApplication::processEvents();
    QList<int> flags;
    {
        db::Query &q = *gadoqCust1;
        q.clear();
        q.add(QStringLiteral("SELECT \"NTKNO\" FROM \"RIV2\".\"D_NTDATA\""));
        q.add(QStringLiteral(" WHERE \"NKBN\" = 1 AND \"TAIKBN\" = 1 AND \"TAIDTM\" IS NULL ORDER BY \"NTKNO\""));
        // All numbers are collected before any repair starts, because clearDischargeFlag reuses
        // gadoqCust1 and would clear this cursor.
        for (db::Dataset &d = q.open(); !d.eof(); d.next())
            flags << d.asInt(QStringLiteral("NTKNO"));
        q.close();
    }
    for (int NTKNO : flags)
        inOwnTransaction([NTKNO] { return clearDischargeFlag(NTKNO); });

    QCoreApplication::processEvents();
    QVector<TrecDT> groups;
    {
        db::Query &q = *gadoqCust1;
        q.clear();
        q.add(QStringLiteral("SELECT \"NNTKNO\", \"ID\", \"NYUDTM\", \"TAIDTM\", \"KACD\", \"ROOMNO\" FROM \"RIV2\".\"D_NTDATA\""));
        q.add(QStringLiteral(" WHERE \"NKBN\" = 1"));
        // GROUP BY puts NULLs together, so rows that agree, with NULLs in the same columns, form
        // one group.
        q.add(QStringLiteral(" GROUP BY \"NNTKNO\", \"ID\", \"NYUDTM\", \"TAIDTM\", \"KACD\", \"ROOMNO\""));
        q.add(QStringLiteral("HAVING COUNT(*) > 1"));
        q.add(QStringLiteral(" ORDER BY \"NNTKNO\", \"NYUDTM\""));
        for (db::Dataset &d = q.open(); !d.eof(); d.next()) {
            TrecDT g;
            g.NNTKNO = d.asInt(QStringLiteral("NNTKNO"));
            g.ID = d.asInt(QStringLiteral("ID"));
            g.NYUDTM = d.asDateTime(QStringLiteral("NYUDTM"));
            // A NULL end is kept as an invalid QDateTime, which is the form TrecDT uses for NULL.
            g.TAIDTM = d.isNull(QStringLiteral("TAIDTM")) ? QDateTime() : d.asDateTime(QStringLiteral("TAIDTM"));
            g.KACD = d.asInt(QStringLiteral("KACD"));
            g.ROOMNO = d.asInt(QStringLiteral("ROOMNO"));
            groups << g;
        }
        q.close();
    }
    // Each group gets its own unit, so a locked group is skipped without undoing merges already
    // committed.
    for (const TrecDT &g : groups)
        inOwnTransaction([&g] { return mergeGroup(g); });
}

void DeleteInvertedStays()
{
    QList<int> chains;
    db::Query &q = *gadoqCust1;
    q.clear();
    q.add(QStringLiteral("SELECT DISTINCT \"NNTKNO\" FROM \"RIV2\".\"D_NTDATA\""));
    q.add(QStringLiteral(" WHERE \"NKBN\" = 1 AND \"NYUDTM\" > \"TAIDTM\" ORDER BY \"NNTKNO\""));
    for (db::Dataset &d = q.open(); !d.eof(); d.next())
        chains << d.asInt(QStringLiteral("NNTKNO"));
    q.close();
    for (int NNTKNO : chains)
        inOwnTransaction([NNTKNO] { return dropInvertedRows(NNTKNO); });
}

void RepairAdmissionChains()
{
    // Only with the repair's queries, never inside another screen's
    // transaction, and never twice at once (the steps let events through).
    if (!queriesReady() || conn().inTransaction() || g_running)
        return;
    g_running = true;
    try {
        // Each finding step refills the list, so a chain from step 1 comes up again in step 2 only
        // if it still has an open stretch that carries an end.
        FindChainsWithOpenConflicts();
        if (!KesoraChainList().isEmpty())
            RebuildChainTimes();
        FindOpenRowsWithEndTime();
        if (!KesoraChainList().isEmpty())
            RebuildChainTimes();
        FixDischargeFlagsAndDuplicates();
        DeleteInvertedStays();
    } catch (const std::exception &) {
        // Any failure ends the run without raising, and g_running is reset below in either case.
        conn().rollbackQuietly();
    }
    g_running = false;
}

namespace {
// The daily screen and the monthly grid run it before their lists.
const bool kRepairLinked = [] {
    // The bool exists only so that this assignment runs once, when this file's statics are
    // initialised.
    MainSelectLinks().RepairAdmissionChains = RepairAdmissionChains;
    return true;
}();
}  // namespace
