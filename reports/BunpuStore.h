#pragma once
// Score distribution without widgets: the patient-days of one kind over a
// period counted by A and B score (the not-evaluated ones at 0 and 0), the
// layout by kind and revision, the CSV lines and the one printed page.

#include "ScoreDaysStore.h"

#include <QVector>

class TplPrev;

struct TBunpuCond {
    TScoreDayCond days;
    bool mihyo = false;  // cbMihyo: not-evaluated patient-days not counted
    int FCKBDSP = 0;
    QDate FdtmYSTR;      // start of the item period holding the report period
    QString wardText = QStringLiteral("全て");
    QString deptText = QStringLiteral("全て");
};

// Two-dimensional, A scores only (community care without B items), B scores
// only (convalescent wards from 2018).
enum class TBunpuLayout { AB, A, B };
TBunpuLayout BunpuLayoutOf(int BKSYU, int R, int FCKBDSP);

struct TBunpuResult {
    int R = 0;
    TBunpuLayout layout = TBunpuLayout::AB;
    int nA = 1, nB = 1;                // rows (A scores) and columns (B scores)
    QVector<QVector<int>> FaryCnt;     // [A][B]
    qint64 FintSum = 0, FintAsum = 0, FintBsum = 0;
};

// Three queries: maxima, stretches, evaluations. Raises db::DbError.
void LoadDistribution(db::Query &q, const TBunpuCond &c, TBunpuResult &out);

// The CSV of the layout (WriteCsvAB / WriteCsvA / WriteCsvB) and its file label.
QStringList BunpuCsvLines(const TBunpuResult &r, const TBunpuCond &c);
QString BunpuFileLabel(int BKSYU, TBunpuLayout layout);
// The page of the layout (PrintAB / PrintA / PrintB) between BeginDoc and EndDoc.
void DrawBunpu(TplPrev &prev, const TBunpuResult &r, const TBunpuCond &c, const QString &printTime);
