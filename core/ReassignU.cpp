/*
 * Re-fits a stay chain's evaluations to its current stretches through a Reassigner whose run calls
 * its steps in a fixed order and answers "ERROR" at the first step that fails. It marks unit
 * inputs that fit no stretch, loads the stretches into nt and the evaluations into inp, and gives
 * each evaluation a stretch index. It then picks one valid evaluation per stretch, kind and day,
 * writes new versions, closes the old ones and moves their basis texts and sub-item rows along.
 * The in-memory NKBN of each row carries the decision from step to step. Last, it adds
 * placeholders missing on days where stretches meet. Every step shares the query gadoqCommon and
 * clears it before building SQL.
 */
#include "ReassignU.h"

#include "CommonU.h"
#include "EvalRulesU.h"
#include "NumberingU.h"
#include "ui/Ui.h"

#include <QHash>
#include <functional>
#include <vector>

namespace {

// Returned by run at the first failed step; ReassignEvaluations passes it on unchanged, so callers
// compare against this text.
const QString kError = QStringLiteral("ERROR");
// Text form of NDTM parameters, matching the 'YYYY-MM-DD HH24:MI:SS' mask of TO_TIMESTAMP in
// insertNewVersions and the time passed to InsertPlaceholderEvaluation.
const QString kDtmFmt = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Column name from group letter and number, zero-padded to two digits: col('B', 7) gives B07 and
// col('A', 15) gives A15.
QString col(QChar group, int n)
{
    return QStringLiteral("%1%2").arg(group).arg(n, 2, 10, QLatin1Char('0'));
}

// "A01","A02",... quoted, with an optional table alias.
QString quotedCols(QChar group, int count, const QString &alias = QString())
{
    // Example: quotedCols('U', 2, "U") gives U."U01",U."U02"; the double quotes keep the
    // upper-case names exactly as written.
    QStringList l;
    const QString pre = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    for (int i = 1; i <= count; ++i)
        l << pre + QLatin1Char('"') + col(group, i) + QLatin1Char('"');
    return l.join(QLatin1Char(','));
}

// Named parameters in the same order as quotedCols: paramCols('C', 3) gives :C01,:C02,:C03, the
// names each bind call then builds with col().
QString paramCols(QChar group, int count)
{
    QStringList l;
    for (int i = 1; i <= count; ++i)
        l << QLatin1Char(':') + col(group, i);
    return l.join(QLatin1Char(','));
}

// Closes the query on scope exit, so a read that raises db::DbError in the middle of a loop still
// leaves gadoqCommon closed.
struct QueryCloser {
    db::Query *q;
    ~QueryCloser() { q->close(); }
};

// N is better than the best M so far (equal scores: the later row wins).
bool isBetter(const TJudgeResult &N, const TJudgeResult &M)
{
    // First test: N replaces M when N is at least M in each of A, B and C, whatever Meets and
    // Crit2 say.
    if (N.A >= M.A && N.B >= M.B && N.C >= M.C)
        return true;
    // Otherwise a result with Meets beats a best without it.
    if (!M.Meets && N.Meets)
        return true;
    // Last test: Crit2 wins only when M lacks it and N does not lose Meets; e.g. N with Meets
    // false and Crit2 true stays behind M with Meets true and Crit2 false.
    return !M.Crit2 && N.Crit2 && (N.Meets || !M.Meets);
}

// Runs JudgeCriteria for one row under revision index Kptn and rule set k; choose calls it only
// for rows whose BKSYU equals their stretch's kind.
TJudgeResult judge(const TINPDT &r, int Kptn, const TKijun &k)
{
    // Copies: the stored item values must not change.
    int A[15], B[13], C[9], U[13];
    std::copy(std::begin(r.A), std::end(r.A), A);
    std::copy(std::begin(r.B), std::end(r.B), B);
    std::copy(std::begin(r.C), std::end(r.C), C);
    std::copy(std::begin(r.U), std::end(r.U), U);
    TJudgeResult res;
    JudgeCriteria(Kptn, r.BKSYU, A, B, C, U, k, res);
    return res;
}

// Holds the chain's stretches and evaluations between steps; ReassignEvaluations builds a fresh
// instance for each call, so nt, inp and m_rules start empty.
class Reassigner {
public:
    explicit Reassigner(int NNTKNO) : m_nntkno(NNTKNO), q(gadoqCommon) {}
    QString run();

private:
    // Runs the writes of a step; a failed write ends the step with false (the
    // caller rolls back).
    bool writes(const std::function<void()> &body);
    bool closeUnfitUnits();
    void loadStretches();
    void loadEvaluations();
    bool choose();
    void mark();
    bool closeOldVersions(QString &list);
    bool insertNewVersions();
    bool moveCompanionRows();
    bool completePlaceholders();

    // Chain number bound in every chain-wide query.
    int m_nntkno;
    db::Query *q;
    // Stretches in NYUDTM then NTKNO order; TINPDT::NTIDX is an index into this vector.
    std::vector<TNTDATA> nt;
    // Evaluations in NDTM then INPKNO order; choose relies on this order to compare a row with its
    // predecessor and to meet the rows of one stretch and day together.
    std::vector<TINPDT> inp;
    // Key: the day in ISO form, a slash and the kind; value: the revision index and rule set read
    // once for that key.
    QHash<QString, QPair<int, TKijun>> m_rules;
};

// Only db::DbError is caught; any other exception passes out of run to its caller.
bool Reassigner::writes(const std::function<void()> &body)
{
    try {
        body();
    } catch (const db::DbError &) {
        // Leaves gadoqCommon closed after a failed write, as QueryCloser does after a read.
        q->close();
        return false;
    }
    return true;
}

// Step 1: unit inputs that no longer fit their own current stretch.
bool Reassigner::closeUnfitUnits()
{
    // Marks as deleted (3) each current unit input of the chain whose day, compared as YYYYMMDD
    // text, lies in no current stretch with the same NTKNO and BKSYU; an open end (TAIDTM null)
    // compares as 99991231.
    return writes([&] {
        q->clear();
        q->add(QStringLiteral("UPDATE \"RIV2\".\"D_INPTANI\" T SET \"NKBN\" = 3"));
        q->add(QStringLiteral(" WHERE T.\"NKBN\" = 1"));
        q->add(QStringLiteral("   AND T.\"NTKNO\" IN (SELECT \"NTKNO\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NNTKNO\" = :NNTKNO1)"));
        q->add(QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM \"RIV2\".\"D_NTDATA\" N"));
        q->add(QStringLiteral("                    WHERE N.\"NTKNO\" = T.\"NTKNO\" AND N.\"NKBN\" = 1 AND N.\"NNTKNO\" = :NNTKNO2"));
        q->add(QStringLiteral("                      AND TO_CHAR(T.\"NDTM\",'YYYYMMDD') BETWEEN TO_CHAR(N.\"NYUDTM\",'YYYYMMDD')"));
        q->add(QStringLiteral("                          AND COALESCE(TO_CHAR(N.\"TAIDTM\",'YYYYMMDD'),'99991231')"));
        q->add(QStringLiteral("                      AND T.\"BKSYU\" = N.\"BKSYU\")"));
        // The chain number is bound once for each of the two places it appears in the statement.
        q->setInt(QStringLiteral("NNTKNO1"), m_nntkno);
        q->setInt(QStringLiteral("NNTKNO2"), m_nntkno);
        q->execSql();
    });
}

// Step 2: the chain's current stretches in start order.
void Reassigner::loadStretches()
{
    QueryCloser closer{q};
    q->clear();
    q->add(QStringLiteral("SELECT \"NTKNO\", \"NYUDTM\", \"TAIDTM\", \"TAIKBN\", \"JOGAI\", \"BKSYU\""));
    q->add(QStringLiteral("  FROM \"RIV2\".\"D_NTDATA\""));
    q->add(QStringLiteral(" WHERE \"NNTKNO\" = :NNTKNO AND \"NKBN\" = 1"));
    // NTKNO as second key gives stretches with the same start a fixed order, which the first-match
    // search in choose depends on.
    q->add(QStringLiteral(" ORDER BY \"NYUDTM\", \"NTKNO\""));
    q->setInt(QStringLiteral("NNTKNO"), m_nntkno);
    q->open();
    // A stretch whose TAIKBN is 0 gets this end, so the range tests in loadEvaluations and choose
    // accept every later time for it.
    const QDateTime open(QDate(2999, 12, 31), QTime(23, 59, 59));
    for (; !q->eof(); q->next()) {
        TNTDATA s;
        s.NTKNO = q->asInt(QStringLiteral("NTKNO"));
        s.NYUDTM = q->asDateTime(QStringLiteral("NYUDTM"));
        s.TAIDTM = q->asInt(QStringLiteral("TAIKBN")) != 0 ? q->asDateTime(QStringLiteral("TAIDTM")) : open;
        s.JOGAI = q->asInt(QStringLiteral("JOGAI"));
        s.BKSYU = q->asInt(QStringLiteral("BKSYU"));
        nt.push_back(s);
    }
}

// Step 3: the chain's current evaluations with the A06 sub-items.
void Reassigner::loadEvaluations()
{
    QueryCloser closer{q};
    q->clear();
    // All evaluation columns plus U01 to U13 under alias U, so EvaluationRowOf finds U01 and fills
    // the U array.
    q->add(QStringLiteral("SELECT I.*, ") + quotedCols(QLatin1Char('U'), 13, QStringLiteral("U")));
    q->add(QStringLiteral("  FROM \"RIV2\".\"D_INPDT\" I"));
    // One sub-item row per evaluation, or it would be two entries of the re-fit.
    q->SQL << CurrentA06SubItemJoin(QStringLiteral("I"), QStringLiteral("U"));
    q->add(QStringLiteral(" WHERE I.\"NKBN\" = 1"));
    q->add(QStringLiteral("   AND I.\"NTKNO\" IN (SELECT \"NTKNO\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NNTKNO\" = :NNTKNO AND \"NKBN\" = 1)"));
    q->add(QStringLiteral(" ORDER BY I.\"NDTM\", I.\"INPKNO\""));
    q->setInt(QStringLiteral("NNTKNO"), m_nntkno);
    q->open();
    // Rows are read by index from the dataset rather than with eof/next; QueryCloser still closes
    // the query after the loop.
    const db::Dataset &d = q->data();
    for (int row = 0; row < d.recordCount(); ++row) {
        TINPDT r = EvaluationRowOf(d, row);

        if (r.GAI == 1) {
            // A placeholder on a transfer-in day belongs to the incoming stretch.
            for (const TNTDATA &s : nt)
                if (s.NTKNO == r.NTKNO) {
                    // Matched by date only: a placeholder at 00:00 on the day its stretch s begins
                    // later that day takes s's start time, so the range test in choose finds it
                    // inside s instead of before it.
                    if (r.NDTM.date() == s.NYUDTM.date())
                        r.NDTM = s.NYUDTM;
                    break;
                }
        }
        // Rows before the first stretch's start or after the last one's end are marked for
        // deletion; with no stretches nothing is marked here and choose then reports the first
        // row.
        if (!nt.empty() && (r.NDTM < nt.front().NYUDTM || r.NDTM > nt.back().TAIDTM))
            r.NKBN = 3;
        // NTIDX and UACTKBN are set afresh by choose; ACTKBN keeps the stored valid mark so mark
        // can compare the two.
        r.NTIDX = -1;
        r.UACTKBN = 0;
        inp.push_back(r);
    }
}

// Step 4: stretch of each evaluation and the valid one of each stretch and day.
bool Reassigner::choose()
{
    // Group state: the stretch index, kind and day of the current group, with best the inp index
    // of the row marked valid so far (-1: none yet).
    int grpIdx = -1;
    int grpKind = -1;
    QDate grpDay;
    int best = -1;
    TJudgeResult bestRes;
    TKijun kijun;
    int Kptn = 0;

    for (int i = 0; i < int(inp.size()); ++i) {
        TINPDT &r = inp[i];
        if (r.NKBN == 3)
            continue;
        // The first stretch whose closed range holds NDTM wins, so a time equal to one stretch's
        // end and the next one's start goes to the earlier stretch.
        for (int j = 0; j < int(nt.size()); ++j)
            if (nt[j].NYUDTM <= r.NDTM && r.NDTM <= nt[j].TAIDTM) {
                r.NTIDX = j;
                break;
            }
        // From here a placeholder is compared by day: the start time given in loadEvaluations
        // served only to pick the stretch and goes back to 00:00.
        if (r.GAI == 1)
            r.NDTM = QDateTime(r.NDTM.date(), QTime(0, 0));
        // Reached by a row in a gap between stretches, inside the chain's overall span; the whole
        // run then answers "ERROR".
        if (r.NTIDX < 0) {
            Ui::warn(QStringLiteral("評価入力再設定処理でデータ矛盾が発生しました。[") + QStringLiteral("NKBN:")
                     + QString::number(r.NKBN) + QStringLiteral(" INPKNO:") + QString::number(r.INPKNO)
                     + QStringLiteral("]"));
            return false;
        }
        // Two placeholders in a row for the same stretch and day: the later one is deleted, so
        // only the direct predecessor in inp is compared.
        if (r.GAI == 1 && i > 0) {
            const TINPDT &p = inp[i - 1];
            if (p.GAI == 1 && p.NTIDX == r.NTIDX && p.NDTM == r.NDTM) {
                r.NKBN = 3;
                continue;
            }
        }

        const TNTDATA &s = nt[r.NTIDX];
        const QDate day = r.NDTM.date();
        // A new group starts when stretch, kind or day changes. If its first row is of another
        // kind, best stays -1 and the next row of the stretch's kind is compared with a default
        // TJudgeResult.
        if (grpIdx != r.NTIDX || grpKind != s.BKSYU || grpDay != day) {
            grpIdx = r.NTIDX;
            grpKind = s.BKSYU;
            best = -1;
            bestRes = TJudgeResult();
            // Read once per day and kind within one call.
            const QString key = day.toString(Qt::ISODate) + QLatin1Char('/') + QString::number(grpKind);
            auto it = m_rules.find(key);
            if (it == m_rules.end()) {
                const QDateTime d(day, QTime(0, 0));
                // Revision index and rule set are both taken at 00:00 of the day, so every row of
                // one day is judged under the same rules.
                const int k = GetRevisionIndex(d);
                it = m_rules.insert(key, qMakePair(k, GetKijun(grpKind, d)));
            }
            Kptn = it->first;
            kijun = it->second;
            grpDay = day;
            if (r.BKSYU == s.BKSYU) {
                best = i;
                r.UACTKBN = 1;
                bestRes = judge(r, Kptn, kijun);
            }
            continue;
        }
        // Rows of another kind than their stretch never become valid; if stored valid, mark gives
        // them a new version with the valid mark cleared.
        if (r.BKSYU != s.BKSYU)
            continue;
        const TJudgeResult res = judge(r, Kptn, kijun);
        // A better row takes the valid mark from the previous best, so each group ends with at
        // most one row whose UACTKBN is 1.
        if (isBetter(res, bestRes)) {
            if (best >= 0)
                inp[best].UACTKBN = 0;
            best = i;
            r.UACTKBN = 1;
            bestRes = res;
        }
    }
    return true;
}

// Step 5: rows whose stretch or valid mark changed get a new version.
void Reassigner::mark()
{
    // A kept row gets a new version when its valid mark changed or its stretch has another NTKNO;
    // e.g. ACTKBN 1 with UACTKBN 0 and the same NTKNO still gives 2. Rows at 3 stay 3, and every
    // row still at 1 has an NTIDX because choose answered true.
    for (TINPDT &r : inp)
        if (r.NKBN == 1 && (r.ACTKBN != r.UACTKBN || r.NTKNO != nt[r.NTIDX].NTKNO))
            r.NKBN = 2;
}

// Step 6.
bool Reassigner::closeOldVersions(QString &list)
{
    // Re-versioned and deleted rows both have their current version closed with the new NKBN and
    // ACTKBN 0; the result line is appended only after its write succeeds, and a failure makes run
    // answer "ERROR" whatever list holds.
    return writes([&] {
        for (const TINPDT &r : inp) {
            if (r.NKBN != 2 && r.NKBN != 3)
                continue;
            q->clear();
            q->add(QStringLiteral("UPDATE \"RIV2\".\"D_INPDT\" SET \"NKBN\" = :NKBN, \"ACTKBN\" = 0,"));
            q->add(QStringLiteral("       \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
            // NKBN = 1 limits the update to the current version of INPKNO; older versions are left
            // as they are.
            q->add(QStringLiteral(" WHERE \"INPKNO\" = :INPKNO AND \"NKBN\" = 1"));
            q->setInt(QStringLiteral("NKBN"), r.NKBN);
            q->setStr(QStringLiteral("UPDUSERID"), gstrUserID, 24);
            q->setInt(QStringLiteral("INPKNO"), r.INPKNO);
            q->execSql();
            list += QStringLiteral("管理番号:") + QString::number(r.INPKNO)
                    + (r.NKBN == 2 ? QStringLiteral("を変更しました。") : QStringLiteral("を削除しました。"))
                    + QStringLiteral("\r\n");
        }
    });
}

// Step 7.
bool Reassigner::insertNewVersions()
{
    // Each row marked 2 gets a new current version under the same INPKNO, with the NTKNO of its
    // stretch in nt and UACTKBN as its valid mark.
    return writes([&] {
        for (const TINPDT &r : inp) {
            if (r.NKBN != 2)
                continue;
            q->clear();
            q->add(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDT\" (\"INPKNO\", \"RNO\", \"NTKNO\", \"NKBN\", \"BKSYU\", \"ACTKBN\","));
            q->add(QStringLiteral("  \"NDTM\", \"SHOCD\", \"GAI\", ") + quotedCols(QLatin1Char('A'), 15) + QStringLiteral(","));
            q->add(QStringLiteral("  ") + quotedCols(QLatin1Char('B'), 13) + QStringLiteral(","));
            q->add(QStringLiteral("  ") + quotedCols(QLatin1Char('C'), 9) + QStringLiteral(","));
            q->add(QStringLiteral("  \"EFKFLG\", \"INSDTM\", \"INSUSERID\", \"UPDDTM\", \"UPDUSERID\")"));
            q->add(QStringLiteral("VALUES (:INPKNO,"));
            // RNO comes from every version of the INPKNO, the one just closed included: a highest
            // RNO of 3 gives 4. Closing before inserting also keeps the NKBN = 1 filter of
            // closeOldVersions off the new row.
            q->add(QStringLiteral("  (SELECT MAX(\"RNO\") + 1 FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = :INPKNO2),"));
            q->add(QStringLiteral("  :NTKNO, 1, :BKSYU, :ACTKBN, TO_TIMESTAMP(:NDTM,'YYYY-MM-DD HH24:MI:SS'), :SHOCD, :GAI,"));
            q->add(QStringLiteral("  ") + paramCols(QLatin1Char('A'), 15) + QStringLiteral(","));
            q->add(QStringLiteral("  ") + paramCols(QLatin1Char('B'), 13) + QStringLiteral(","));
            q->add(QStringLiteral("  ") + paramCols(QLatin1Char('C'), 9) + QStringLiteral(","));
            q->add(QStringLiteral("  :EFKFLG, CAST(:INSDTM AS timestamptz), :INSUSERID, NOW(), :UPDUSERID)"));
            q->setInt(QStringLiteral("INPKNO"), r.INPKNO);
            q->setInt(QStringLiteral("INPKNO2"), r.INPKNO);
            q->setInt(QStringLiteral("NTKNO"), nt[r.NTIDX].NTKNO);
            q->setInt(QStringLiteral("BKSYU"), r.BKSYU);
            q->setInt(QStringLiteral("ACTKBN"), r.UACTKBN);
            // Placeholders are stored at 00:00 of their day whatever time they carried while being
            // fitted.
            const QDateTime ndtm = r.GAI == 1 ? QDateTime(r.NDTM.date(), QTime(0, 0)) : r.NDTM;
            q->setStr(QStringLiteral("NDTM"), ndtm.toString(kDtmFmt), 19);
            // A stored NULL evaluator or EF flag was read as 0 and is written so.
            q->setInt(QStringLiteral("SHOCD"), r.SHOCD);
            q->setInt(QStringLiteral("GAI"), r.GAI);
            for (int i = 0; i < 15; ++i)
                q->setInt(col(QLatin1Char('A'), i + 1), r.A[i]);
            for (int i = 0; i < 13; ++i)
                q->setInt(col(QLatin1Char('B'), i + 1), r.B[i]);
            for (int i = 0; i < 9; ++i)
                q->setInt(col(QLatin1Char('C'), i + 1), r.C[i]);
            q->setInt(QStringLiteral("EFKFLG"), r.EFKFLG);
            // Insert time and user come from the stored row, while UPDDTM and UPDUSERID record
            // this run.
            q->setDateTime(QStringLiteral("INSDTM"), r.INSDTM);
            q->setStr(QStringLiteral("INSUSERID"), r.INSUSERID, 24);
            q->setStr(QStringLiteral("UPDUSERID"), gstrUserID, 24);
            q->execSql();
        }
    });
}

// Step 8: basis texts and sub-item rows follow their evaluation.
bool Reassigner::moveCompanionRows()
{
    // For each re-versioned or deleted row: read its current basis-text row, close it and the
    // current sub-item rows with the row's NKBN, and for a re-versioned row copy both under the
    // new RNO. A row without a current basis-text row is skipped, its sub-item rows included.
    for (const TINPDT &r : inp) {
        if (r.NKBN != 2 && r.NKBN != 3)
            continue;
        q->clear();
        q->add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_INPDTK\" WHERE \"INPKNO\" = :INPKNO AND \"NKBN\" = 1"));
        q->setInt(QStringLiteral("INPKNO"), r.INPKNO);
        q->open();
        if (q->isEmpty()) {
            q->close();
            continue;
        }
        // Kept as QVariant so a NULL text stays NULL in the copy.
        QVariant texts[13];
        for (int i = 0; i < 13; ++i)
            texts[i] = q->value(col(QLatin1Char('B'), i + 1));
        // RNO of the basis-text row, which picks the sub-item rows to copy below.
        const int oldRno = q->asInt(QStringLiteral("RNO"));
        // Closed before the writes, which reuse the same query.
        q->close();

        const bool closed = writes([&] {
            q->clear();
            q->add(QStringLiteral("UPDATE \"RIV2\".\"D_INPDTK\" SET \"NKBN\" = :NKBN, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
            q->add(QStringLiteral(" WHERE \"INPKNO\" = :INPKNO AND \"NKBN\" = 1"));
            q->setInt(QStringLiteral("NKBN"), r.NKBN);
            q->setStr(QStringLiteral("UPDUSERID"), gstrUserID, 24);
            q->setInt(QStringLiteral("INPKNO"), r.INPKNO);
            q->execSql();

            q->clear();
            // Sub-item rows of older versions can still be current: all go.
            q->add(QStringLiteral("UPDATE \"RIV2\".\"D_INPDTU\" SET \"NKBN\" = :NKBN"));
            q->add(QStringLiteral(" WHERE \"INPKNO\" = :INPKNO AND \"NKBN\" = 1"));
            q->setInt(QStringLiteral("NKBN"), r.NKBN);
            q->setInt(QStringLiteral("INPKNO"), r.INPKNO);
            q->execSql();
        });
        if (!closed)
            return false;
        // Deleted rows end here; only re-versioned rows get copies.
        if (r.NKBN != 2)
            continue;

        q->clear();
        // The RNO insertNewVersions just gave the current version; 0 if no current row is found.
        q->add(QStringLiteral("SELECT \"RNO\" FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = :INPKNO AND \"NKBN\" = 1"));
        q->setInt(QStringLiteral("INPKNO"), r.INPKNO);
        q->open();
        const int newRno = q->isEmpty() ? 0 : q->asInt(QStringLiteral("RNO"));
        q->close();

        const bool copied = writes([&] {
            q->clear();
            q->add(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDTK\" (\"INPKNO\", \"RNO\", \"NTKNO\", \"NKBN\","));
            q->add(QStringLiteral("  ") + quotedCols(QLatin1Char('B'), 13) + QStringLiteral(", \"INSDTM\", \"INSUSERID\")"));
            q->add(QStringLiteral("VALUES (:INPKNO, :RNO, :NTKNO, 1, ") + paramCols(QLatin1Char('B'), 13)
                   + QStringLiteral(", NOW(), :INSUSERID)"));
            q->setInt(QStringLiteral("INPKNO"), r.INPKNO);
            q->setInt(QStringLiteral("RNO"), newRno);
            q->setInt(QStringLiteral("NTKNO"), nt[r.NTIDX].NTKNO);
            for (int i = 0; i < 13; ++i)
                q->setParam(col(QLatin1Char('B'), i + 1), db::ParamType::Text,
                            texts[i].isNull() ? QVariant() : QVariant(texts[i].toString().left(48)), 48);
            q->setStr(QStringLiteral("INSUSERID"), r.INSUSERID, 24);
            q->execSql();

            const QString ucols = quotedCols(QLatin1Char('U'), 13);
            q->clear();
            q->add(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDTU\" (\"INPKNO\", \"BKSYU\", \"AB\", \"HYNO\", \"POS\", \"RNO\", \"NKBN\", ") + ucols + QStringLiteral(")"));
            // Copies the sub-item rows of the old RNO, current or not, as current rows under the
            // new RNO.
            q->add(QStringLiteral("SELECT \"INPKNO\", \"BKSYU\", \"AB\", \"HYNO\", \"POS\", CAST(:RNONEW AS integer), 1, ") + ucols);
            q->add(QStringLiteral("  FROM \"RIV2\".\"D_INPDTU\" WHERE \"INPKNO\" = :INPKNO AND \"RNO\" = :RNO"));
            q->setInt(QStringLiteral("RNONEW"), newRno);
            q->setInt(QStringLiteral("INPKNO"), r.INPKNO);
            q->setInt(QStringLiteral("RNO"), oldRno);
            q->execSql();
        });
        if (!copied)
            return false;
    }
    return true;
}

// Steps 9 to 11: a day where one stretch ends and another begins needs a
// placeholder in each when one of them has one.
bool Reassigner::completePlaceholders()
{
    // Times of current placeholders on a start or end day of their current stretch.
    QVector<QDateTime> days;
    {
        QueryCloser closer{q};
        q->clear();
        q->add(QStringLiteral("SELECT I.\"NDTM\" FROM \"RIV2\".\"D_INPDT\" I"));
        q->add(QStringLiteral("  JOIN \"RIV2\".\"D_NTDATA\" N ON N.\"NTKNO\" = I.\"NTKNO\" AND N.\"NKBN\" = 1"));
        q->add(QStringLiteral(" WHERE N.\"NNTKNO\" = :NNTKNO AND I.\"GAI\" = 1 AND I.\"NKBN\" = 1"));
        q->add(QStringLiteral("   AND (TO_CHAR(I.\"NDTM\",'YYYYMMDD') = TO_CHAR(N.\"NYUDTM\",'YYYYMMDD')"));
        q->add(QStringLiteral("        OR TO_CHAR(I.\"NDTM\",'YYYYMMDD') = TO_CHAR(N.\"TAIDTM\",'YYYYMMDD'))"));
        // Groups by the exact NDTM, so a time held by one such placeholder row only is kept: on a
        // day where two stretches meet, one row means the other stretch has none.
        q->add(QStringLiteral(" GROUP BY I.\"NDTM\" HAVING COUNT(*) < 2"));
        q->add(QStringLiteral(" ORDER BY I.\"NDTM\""));
        q->setInt(QStringLiteral("NNTKNO"), m_nntkno);
        q->open();
        for (; !q->eof(); q->next())
            days << q->asDateTime(QStringLiteral("NDTM"));
    }

    struct Missing {
        int NTKNO;
        int BKSYU;
        QDateTime NDTM;
    };
    QVector<Missing> missing;
    // For each kept time, the chain's current stretches starting or ending that day with no
    // current placeholder on it.
    for (const QDateTime &dtm : days) {
        QueryCloser closer{q};
        // Days are compared as YYYY-MM-DD text on both sides of the query.
        const QString dte = dtm.toString(QStringLiteral("yyyy-MM-dd"));
        q->clear();
        q->add(QStringLiteral("SELECT N.\"NTKNO\", N.\"BKSYU\" FROM \"RIV2\".\"D_NTDATA\" N"));
        q->add(QStringLiteral(" WHERE N.\"NNTKNO\" = :NNTKNO AND N.\"NKBN\" = 1"));
        q->add(QStringLiteral("   AND (TO_CHAR(N.\"NYUDTM\",'YYYY-MM-DD') = :DTE1 OR TO_CHAR(N.\"TAIDTM\",'YYYY-MM-DD') = :DTE2)"));
        q->add(QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM \"RIV2\".\"D_INPDT\" I"));
        q->add(QStringLiteral("                    WHERE I.\"NTKNO\" = N.\"NTKNO\" AND I.\"GAI\" = 1 AND I.\"NKBN\" = 1"));
        q->add(QStringLiteral("                      AND TO_CHAR(I.\"NDTM\",'YYYY-MM-DD') = :DTE3)"));
        q->add(QStringLiteral(" ORDER BY N.\"NYUDTM\""));
        q->setInt(QStringLiteral("NNTKNO"), m_nntkno);
        // Bound three times, once for each place the day appears in the statement.
        q->setStr(QStringLiteral("DTE1"), dte, 10);
        q->setStr(QStringLiteral("DTE2"), dte, 10);
        q->setStr(QStringLiteral("DTE3"), dte, 10);
        q->open();
        for (; !q->eof(); q->next())
            missing << Missing{q->asInt(QStringLiteral("NTKNO")), q->asInt(QStringLiteral("BKSYU")), dtm};
    }

    // All inserts follow the reads, so new rows do not change what this step reads; each gets the
    // time found in the day list.
    return writes([&] {
        for (const Missing &m : missing)
            InsertPlaceholderEvaluation(*q, m.NTKNO, m.BKSYU, 1, m.NDTM.toString(kDtmFmt), true);
    });
}

// The order matters: loadEvaluations reads nt, mark follows choose, old versions close before new
// ones go in, and companion rows move once the new RNO exists. Read errors of the load steps raise
// db::DbError out of run.
QString Reassigner::run()
{
    if (!closeUnfitUnits())
        return kError;
    loadStretches();
    loadEvaluations();
    if (!choose())
        return kError;
    mark();
    QString list;
    if (!closeOldVersions(list))
        return kError;
    if (!insertNewVersions())
        return kError;
    if (!moveCompanionRows())
        return kError;
    // The last step works from the database alone, so the vectors are no longer needed.
    nt.clear();
    inp.clear();
    if (!completePlaceholders())
        return kError;
    // One line per version closed in step 6.
    return list;
}

}  // namespace

// NKBN is set to 1 rather than read, as loadEvaluations reads only NKBN = 1 rows; a NULL column
// gives 0 through toInt.
TINPDT EvaluationRowOf(const db::Dataset &d, int row)
{
    auto v = [&](const QString &n) { return d.value(row, n); };
    TINPDT r;
    r.INPKNO = v(QStringLiteral("INPKNO")).toInt();
    r.NTKNO = v(QStringLiteral("NTKNO")).toInt();
    r.NKBN = 1;
    r.BKSYU = v(QStringLiteral("BKSYU")).toInt();
    r.ACTKBN = v(QStringLiteral("ACTKBN")).toInt();
    r.NDTM = v(QStringLiteral("NDTM")).toDateTime();
    r.SHOCD = v(QStringLiteral("SHOCD")).toInt();
    r.GAI = v(QStringLiteral("GAI")).toInt();
    for (int i = 0; i < 15; ++i)
        r.A[i] = v(col(QLatin1Char('A'), i + 1)).toInt();
    for (int i = 0; i < 13; ++i)
        r.B[i] = v(col(QLatin1Char('B'), i + 1)).toInt();
    for (int i = 0; i < 9; ++i)
        r.C[i] = v(col(QLatin1Char('C'), i + 1)).toInt();
    // A read without the U columns or EFKFLG leaves those at their defaults of 0.
    if (d.hasField(QStringLiteral("U01")))
        for (int i = 0; i < 13; ++i)
            r.U[i] = v(col(QLatin1Char('U'), i + 1)).toInt();
    r.INSDTM = v(QStringLiteral("INSDTM")).toDateTime();
    r.INSUSERID = v(QStringLiteral("INSUSERID")).toString();
    if (d.hasField(QStringLiteral("EFKFLG")))
        r.EFKFLG = v(QStringLiteral("EFKFLG")).toInt();
    return r;
}

QStringList CurrentA06SubItemJoin(const QString &evalAlias, const QString &alias)
{
    const QString e = evalAlias;
    // LATERAL with LIMIT 1 yields at most one row per evaluation, and ON TRUE keeps evaluations
    // without one, whose U columns come back NULL.
    return {
        QStringLiteral("  LEFT JOIN LATERAL (SELECT * FROM \"RIV2\".\"D_INPDTU\" X"),
        QStringLiteral("                      WHERE X.\"INPKNO\" = %1.\"INPKNO\" AND X.\"NKBN\" = 1").arg(e),
        QStringLiteral("                        AND X.\"AB\" = 0 AND X.\"HYNO\" = 60 AND X.\"POS\" = 2"),
        QStringLiteral("                      ORDER BY (X.\"RNO\" = %1.\"RNO\") DESC, X.\"RNO\" DESC").arg(e),
        QStringLiteral("                      LIMIT 1) %1 ON TRUE").arg(alias),
    };
}

// A fresh Reassigner for each call, so its vectors and rule cache start empty.
QString ReassignEvaluations(int NNTKNO)
{
    return Reassigner(NNTKNO).run();
}

void ReassignEvaluations(int NNTKNO, QString &Result)
{
    Result = ReassignEvaluations(NNTKNO);
}
