#pragma once
// Patient-days of one kind over a period, each with its valid evaluation or
// none, as the score distribution and the score-range details count them:
// the stretches of the kind (the ward summary's patient-days), a day with a
// valid evaluation of the kind is evaluated, a day whose overnight-leave
// placeholder takes it off is neither, any other day is not evaluated.
// Scores come from SQL expressions read with the evaluations.

#include "DayKanStore.h"

struct TScoreDayCond {
    QDate from, to;
    int BKSYU = 0;
    int BYOCD = 0;        // 0: every ward
    int KACD = 0;         // 0: every department
    bool jogai = false;   // cbJogai: excluded stays count too
    bool tai = false;     // cbTai: every leaving day counts
    bool ntai = true;     // cbNTai: a discharge on the admission day counts
};

struct TScoreDay {
    int stretch = 0;      // index into TScoreDays::stretches
    int eval = -1;        // index into its evals; -1: not evaluated
    QString DTE;          // 'yyyy-MM-dd'
};

struct TScoreDays {
    QList<TDayStretchEvals> stretches;
    QList<TScoreDay> days;  // stretch by stretch, day by day
    const TDayStretch &stretch(const TScoreDay &d) const { return stretches[d.stretch].s; }
    const TDayEvaluation *evaluation(const TScoreDay &d) const
    {
        return d.eval < 0 ? nullptr : &stretches[d.stretch].evals[d.eval];
    }
};

// Score expressions (revision index R of the period's first day):
// the A sum, from R 6 for kinds 0 and 3 with the A06 sub-item point when
// `bonus` (it reads the sub-item row U); the B score, state × assistance
// from R 4 except for kind 4; the C sum.
QString AScoreSql(int R, int BKSYU, bool bonus);
QString BScoreSql(int R, int BKSYU);
QString CScoreSql();
// True when the A expression of R and kind reads the sub-item row.
inline bool AScoreHasBonus(int R, int BKSYU) { return R >= 6 && (BKSYU == 0 || BKSYU == 3); }

// Two queries (stretches, evaluations). Raises db::DbError.
void LoadScoreDays(db::Query &q, const TScoreDayCond &c, const TScoreSql &scores, bool withSubItems,
                   TScoreDays &out);

// Highest A and B scores of a kind in the item version starting on YDTESTR:
// per item the highest points among its shown options.
struct TMaxScores {
    int maxA = 0;
    int maxB = 0;
};
TMaxScores LoadMaxScores(db::Query &q, int BKSYU, const QDate &YDTESTR);
