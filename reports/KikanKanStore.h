#pragma once
// Patient evaluation list without widgets: for every day of a period, every
// stay present with its evaluations of one kind (or a "未評価" line), judged
// by the thresholds, revision and item counts of the period's first day.

#include "DayKanStore.h"

struct TKikanKanCond {
    QDate from, to;
    int BKSYU = 0;
    int BYOCD = 0;
    int KACD = 0;
    bool yuko = false;   // cbYuko: only stays of the kind
    bool jogai = false;  // cbJogai: leave excluded stays out
    int FCKBDSP = 0;
    QString wardText = QStringLiteral("全て");
    QString deptText = QStringLiteral("全て");
};

struct TKikanKanLine {
    QDate HDTE;
    TDayKanLine l;  // the stay, the evaluation and its judgement
};

struct TKikanKanResult {
    int Kptn = 0;
    TKijun kijun;
    rpt::TABfld ab;
    QList<TKikanKanLine> lines;  // day, stay, evaluation time
};

// Two queries over the whole period (stays, evaluations). Raises db::DbError.
void LoadPeriodEvaluations(db::Query &q, const TKikanKanCond &c, TKikanKanResult &out);
QStringList PeriodListCsvLines(const TKikanKanResult &r, const TKikanKanCond &c);
