#pragma once
// The customised reports without widgets: the customised daily list (its own
// criterion judgement, movement notes and day totals) and the customised
// per-ward summary (stays of one kind judged by evaluations of another,
// keeping a stay's best evaluation of the day).

#include "ByoSyukeiStore.h"
#include "DayKanStore.h"

class TplPrev;

// Criterion of the customised reports: the thresholds, and from revision
// index 2 the revision's extra ways (no sub-item rule, no criteria 1 and 2).
bool CustMeets(int Kptn, int BKSYU, const TKijun &k, int A, int B, int C, int B67);

// One evaluation's sums (B by the revision's rule) and the criterion.
struct TCustScore {
    int A = 0, B = 0, C = 0;
    bool meets = false;
};
TCustScore CustScore(int Kptn, int BKSYU, const TKijun &k, std::span<const int> A, std::span<const int> B,
                     std::span<const int> C);

// ------------------------------------------------ customised daily list

struct TCustDayResult {
    int Kptn = 0;
    TKijun kijun;
    rpt::TABfld ab;
    int FNOBE = 0, FKIJO = 0, FGAI = 0;
    QList<TDayKanLine> lines;  // KIJUN, Asum/Bsum/Csum by CustMeets; BIKO set
};
// Lines of the day, then CountDayTotals. Raises db::DbError.
void LoadCustDayList(db::Query &q, const TDayKanCond &c, TCustDayResult &out);
// FNOBE, FKIJO, FGAI of the day in one query, independent of the lines:
// excluded stays never count, only stays of the kind.
void CountDayTotals(db::Query &q, const TDayKanCond &c, TCustDayResult &out);
// Movement note of a stretch on a day: 入院 / 転入 on its first day, 退院 /
// 転出 on its leaving day (the leaving note wins).
QString MovementNote(const TDayStretch &s, const QString &day);
QStringList CustDayListCsvLines(const TCustDayResult &r, const TDayKanCond &c);
void DrawCustDayList(TplPrev &prev, const TCustDayResult &r, const TDayKanCond &c, const QString &printTime);

// ------------------------------------------- customised per-ward summary

// c.BKSYU is the kind of the stays counted (入院評価種別); `actualKind` the
// kind of the evaluations judged (実評価種別). c.taiin is not used.
bool LoadCustWardSummary(db::Query &q, const TByoSyukeiCond &c, int actualKind, TByoSyukeiResult &out);
QStringList CustWardSummaryCsvLines(const TByoSyukeiResult &r, const TByoSyukeiCond &c, int actualKind);
// After AppendWardTotals.
void DrawCustWardSummary(TplPrev &prev, const TByoSyukeiResult &r, const TByoSyukeiCond &c, int actualKind,
                         const QString &printTime, bool sumOnly);
