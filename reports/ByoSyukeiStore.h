#pragma once
// Per-ward evaluation summary without widgets: the patient-days of every ward
// and day of a period, the criterion counts and the item sums, its CSV lines
// and its printed pages.

#include "EvalRulesU.h"
#include "ReportKitU.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QVector>
#include <QString>
#include <array>

class TplPrev;

struct TByoSyukeiCond {
    QDate from, to;
    int BKSYU = 0;
    int BYOCD = 0;  // 0: every ward
    int KACD = 0;   // 0: every department
    bool jogai = false;  // cbJogai: excluded stays count too
    bool taiin = false;  // cbTaiin
    bool tai = false;    // cbTai
    bool ntai = true;    // cbNTai
    int FCKBDSP = 0;
    // Condition texts of the CSV and the heading.
    QString wardText = QStringLiteral("全て");
    QString deptText = QStringLiteral("全て");
};

// One ward and day (or a total row: DTE null).
struct TByoSyukeiRow {
    QDate DTE;
    int NOBE = 0;
    int KIJO = 0;
    int KIJO1 = 0;
    int KIJO2 = 0;
    int ASU = 0, BSU = 0, CSU = 0;
    std::array<int, 15> A{};
    std::array<int, 13> B{};
    std::array<int, 9> C{};
    int BSUM = 0;
    bool grandTotal = false;
};

struct TByoSyukeiWard {
    int BYOCD = 0;
    QString BYONM;
    QList<TByoSyukeiRow> rows;
};

struct TByoSyukeiResult {
    int FKptn = 0;
    int maxAcnt = 0, maxBcnt = 0, maxCcnt = 0;
    TKijun kijun;
    QList<TByoSyukeiWard> wards;  // in the order the wards were first met
};

// Fills `out`; false when no ward had a patient-day in the period.
// Three queries over the whole period besides the revision and thresholds.
bool LoadWardSummary(db::Query &q, const TByoSyukeiCond &c, TByoSyukeiResult &out);

// The ward-day rows of a period before any evaluation is read: the
// patient-days of the stretches of `stayKind` under `rule`, with the item
// counts of `itemKind`; wards in first-met order. False when none.
struct TWardDayFrame {
    QHash<int, int> wardIndex;          // ward code -> index in wards
    QVector<QHash<int, int>> rowIndex;  // per ward: day index -> row
    QHash<QString, int> dayIndex;       // 'yyyy-MM-dd' -> day index
    // The row of a ward and day; nullptr when the ward had none that day.
    TByoSyukeiRow *row(TByoSyukeiResult &r, int BYOCD, const QString &day) const;
    // The same by the day's index in the period.
    TByoSyukeiRow *row(TByoSyukeiResult &r, int BYOCD, int day) const;
};

bool LoadWardDays(db::Query &q, const TByoSyukeiCond &c, int stayKind, int itemKind, rpt::TLeaveDayRule rule,
                  TByoSyukeiResult &out, TWardDayFrame &frame);
// SQL condition lines of the stay filters (exclusion, ward, department) on
// the stretch alias, with their parameters set on q.
QString StayFilterSql(const TByoSyukeiCond &c, db::Query &q, const QString &alias);
// Day columns NYUDTE, TAIDTE, STAIKBN, ADMDTE of stretch d with admission row n,
// and the same read back.
QStringList StretchDayColumns(const QString &d, const QString &n);
rpt::TStretchDays StretchDaysOf(const db::Dataset &d);

// Which criterion counts a revision and kind report.
struct TCritColumns {
    bool k1 = false, k2 = false, k = false;
};
TCritColumns CritColumnsOf(int Kptn, int BKSYU);

// The ratio cell of a count: "0" for none, else k / NOBE × 100 by "#.##",
// rounded before revision index 6 and cut from it.
QString CsvRatio(int k, int NOBE, int Kptn);
// The printed ratio "#0.0", rounded before revision index 6 and cut from it.
QString PrintRatio(int k, int NOBE, int Kptn);

QStringList WardSummaryCsvLines(const TByoSyukeiResult &r, const TByoSyukeiCond &c);

// Appends a total row to every ward and the grand total to the last.
void AppendWardTotals(TByoSyukeiResult &r);
// Item columns of the printed summaries over x 700..2860 by the period
// maxima; `itemWidth` gets the width of one item column.
struct TWardItemCol {
    int x1 = 0, x2 = 0;
    int group = 0;  // 0 A, 1 B, 2 C
    int n = 0;      // item number; 0 for the group total
};
QList<TWardItemCol> WardItemColumns(int maxA, int maxB, int maxC, int *itemWidth);
// Draws the pages (after AppendWardTotals) between BeginDoc and EndDoc.
void DrawWardSummary(TplPrev &prev, const TByoSyukeiResult &r, const TByoSyukeiCond &c, const QString &printTime,
                     bool sumOnly);
