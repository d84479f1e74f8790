/*
 * Picks the one evaluation that is the day's valid one (ACTKBN 1) for a stretch, kind and day. The
 * anonymous helpers build a single candidate filter: current (NKBN 1), not a placeholder (GAI 0),
 * with NDTM inside the whole day. FindDayBestEvaluation reads each candidate, judges it with
 * JudgeCriteria and keeps the best using OutranksBest. The two Choose routines then set ACTKBN to
 * 0 on every candidate before setting it to 1 on the winner; a winning saved row instead gets 1
 * through the returned value.
 */
#include "DayBestU.h"

#include "ReassignU.h"

#include "CommonU.h"

#include <array>

namespace {

QString col(QChar group, int n)
{
    // Zero-pads to two digits, so col('A', 3) gives "A03", matching the column names.
    return QStringLiteral("%1%2").arg(group).arg(n, 2, 10, QLatin1Char('0'));
}

void bindCandidates(db::Query &q, const TDayChoice &c)
{
    // The two bounds cover the whole day, from its first second to its last.
    const QString day = c.Day.toString(QStringLiteral("yyyy-MM-dd"));
    q.setInt(QStringLiteral("NTKNO"), c.NTKNO);
    q.setInt(QStringLiteral("BKSYU"), c.BKSYU);
    q.setStr(QStringLiteral("FRDTM"), day + QStringLiteral(" 00:00:00"), 19);
    q.setStr(QStringLiteral("TODTM"), day + QStringLiteral(" 23:59:59"), 19);
}

// Conditions of the day's candidates on D_INPDT (alias prefix `p`).
void addCandidateWhere(db::Query &q, const QString &p)
{
    q.add(QStringLiteral(" WHERE %1\"NTKNO\" = :NTKNO AND %1\"BKSYU\" = :BKSYU").arg(p));
    q.add(QStringLiteral("   AND %1\"NKBN\" = 1 AND %1\"GAI\" = 0").arg(p));
    // NDTM is compared as text; the fixed, zero-padded format makes text order match time order.
    q.add(QStringLiteral("   AND TO_CHAR(%1\"NDTM\",'YYYY-MM-DD HH24:MI:SS') BETWEEN :FRDTM AND :TODTM").arg(p));
}

void setValid(db::Query &q, int INPKNO, int RNO)
{
    q.clear();
    // Only the one version named by INPKNO and RNO is marked, with the session user recorded.
    q.add(QStringLiteral("UPDATE \"RIV2\".\"D_INPDT\" SET \"ACTKBN\" = 1, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
    q.add(QStringLiteral(" WHERE \"INPKNO\" = :INPKNO AND \"RNO\" = :RNO"));
    q.setStr(QStringLiteral("UPDUSERID"), gstrUserID, 24);
    q.setInt(QStringLiteral("INPKNO"), INPKNO);
    q.setInt(QStringLiteral("RNO"), RNO);
    q.execSql();
}

void resetDay(db::Query &q, const TDayChoice &c)
{
    q.clear();
    // Uses the same filter as the search, so rows that are not current, or are placeholders, keep
    // their ACTKBN; UPDDTM is left unchanged.
    q.add(QStringLiteral("UPDATE \"RIV2\".\"D_INPDT\" SET \"ACTKBN\" = 0"));
    addCandidateWhere(q, QString());
    bindCandidates(q, c);
    q.execSql();
}

}  // namespace

bool OutranksBest(const TJudgeResult &Cand, const TJudgeResult &Best)
{
    // Uses >=, so a tie outranks the best. During the walk a later equal candidate therefore
    // replaces an earlier one.
    if (Cand.A >= Best.A && Cand.B >= Best.B && Cand.C >= Best.C)
        return true;
    if (!Best.Meets && Cand.Meets)
        return true;
    if (!Best.Meets && !Best.Crit2 && Cand.Crit2)
        return true;
    // Among rows that both meet, having Crit2 as well displaces one without it.
    if (Best.Meets && !Best.Crit2 && Cand.Meets && Cand.Crit2)
        return true;
    return false;
}

TDayBest FindDayBestEvaluation(db::Query &q, const TDayChoice &c)
{
    q.clear();
    QString cols = QStringLiteral("SELECT D.\"INPKNO\", D.\"RNO\"");
    for (int i = 1; i <= 15; ++i)
        cols += QStringLiteral(", D.\"%1\"").arg(col(QLatin1Char('A'), i));
    for (int i = 1; i <= 13; ++i)
        cols += QStringLiteral(", D.\"%1\"").arg(col(QLatin1Char('B'), i));
    for (int i = 1; i <= 9; ++i)
        cols += QStringLiteral(", D.\"%1\"").arg(col(QLatin1Char('C'), i));
    for (int i = 1; i <= 13; ++i)
        cols += QStringLiteral(", U.\"%1\"").arg(col(QLatin1Char('U'), i));
    q.add(cols);
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_INPDT\" D"));
    q.SQL << CurrentA06SubItemJoin(QStringLiteral("D"), QStringLiteral("U"));
    addCandidateWhere(q, QStringLiteral("D."));
    // Time, then number: among equals the result must not depend on the
    // physical order of the rows.
    q.add(QStringLiteral(" ORDER BY D.\"NDTM\", D.\"INPKNO\""));
    bindCandidates(q, c);
    db::Dataset &d = q.open();

    TDayBest best;
    for (d.first(); !d.eof(); d.next()) {
        std::array<int, 15> A{};
        std::array<int, 13> B{};
        std::array<int, 9> C{};
        std::array<int, 13> U{};
        for (int i = 0; i < 15; ++i)
            A[i] = d.asInt(col(QLatin1Char('A'), i + 1));
        for (int i = 0; i < 13; ++i)
            B[i] = d.asInt(col(QLatin1Char('B'), i + 1));
        for (int i = 0; i < 9; ++i)
            C[i] = d.asInt(col(QLatin1Char('C'), i + 1));
        for (int i = 0; i < 13; ++i)
            U[i] = d.asInt(col(QLatin1Char('U'), i + 1));
        TJudgeResult r;
        JudgeCriteria(c.Kptn, c.BKSYU, A, B, C, U, c.Kijun, r);

        const int inpkno = d.asInt(QStringLiteral("INPKNO"));
        const int rno = d.asInt(QStringLiteral("RNO"));
        auto take = [&] {
            best.INPKNO = inpkno;
            best.RNO = rno;
            best.Judge = r;
        };
        // Crit1 ends the walk on the first such row in time order, so no later row can displace
        // it.
        if (r.Crit1) {
            take();
            break;
        }
        // From Kptn 6, Meets ends the walk only for BKSYU 1 to 3; for other kinds the walk goes on
        // comparing rows.
        if (c.Kptn >= 6) {
            if (c.BKSYU >= 1 && c.BKSYU <= 3 && r.Meets) {
                take();
                break;
            }
        } else if (r.Meets) {
            take();
            break;
        }
        if (OutranksBest(r, best.Judge))
            take();
        // Guarantees that the first row is taken, so INPKNO is nonzero whenever the day has any
        // candidate.
        if (best.INPKNO == 0)
            take();
    }
    q.close();
    return best;
}

int ChooseDayValidAtSave(db::Query &q, const TDayChoice &c, const TJudgeResult &Saved)
{
    const TDayBest best = FindDayBestEvaluation(q, c);
    // The saved evaluation wins when the day has no candidate, or when it ties or beats the best,
    // because OutranksBest is true on ties.
    const bool wins = best.INPKNO == 0 || OutranksBest(Saved, best.Judge);
    if (best.INPKNO != 0) {
        // When the saved row wins, every existing candidate is left at 0 and the caller gives the
        // saved row ACTKBN 1.
        resetDay(q, c);
        if (!wins)
            setValid(q, best.INPKNO, best.RNO);
    }
    return wins ? 1 : 0;
}

void ChooseDayValidAtDelete(db::Query &q, const TDayChoice &c)
{
    const TDayBest best = FindDayBestEvaluation(q, c);
    // With no candidate left, there is nothing to mark.
    if (best.INPKNO == 0)
        return;
    resetDay(q, c);
    setValid(q, best.INPKNO, best.RNO);
}
