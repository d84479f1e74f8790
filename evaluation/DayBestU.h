#pragma once
// Choice of the day's valid evaluation (ACTKBN 1) among the current,
// non-placeholder evaluations of one stretch, kind and day. Runs inside the
// transaction of a save or delete, after that road's row locks are taken.

#include "EvalRulesU.h"
#include "db/Db.h"

#include <QDate>

// True when the candidate displaces the best so far.
bool OutranksBest(const TJudgeResult &Cand, const TJudgeResult &Best);

// The best evaluation of a day: INPKNO 0 when the day has no candidate.
struct TDayBest {
    int INPKNO = 0;
    int RNO = 0;
    TJudgeResult Judge;
};

// What the choice works on: the stretch, kind and day, with the revision
// index and thresholds of that day.
struct TDayChoice {
    int NTKNO = 0;
    int BKSYU = 0;
    QDate Day;
    int Kptn = 0;
    TKijun Kijun;
};

// Walks the day's candidates in evaluation time, then number order.
// Criterion 1 ends the walk; so does Meets, except for kinds 0 and 4 from
// revision index 6.
TDayBest FindDayBestEvaluation(db::Query &q, const TDayChoice &c);

// Choice at a save, before the saved row is inserted: resets the day's
// candidates and marks the best unless the saved evaluation outranks it.
// Returns the ACTKBN the saved row gets (1 when it wins).
int ChooseDayValidAtSave(db::Query &q, const TDayChoice &c, const TJudgeResult &Saved);

// Choice at a delete, after the deleted version is marked: the best of what
// is left becomes valid.
void ChooseDayValidAtDelete(db::Query &q, const TDayChoice &c);
