#pragma once
// Per-ward evaluation summary without widgets: the patient-days of every ward
// and day of a period, the criterion counts and the item sums, its CSV lines
// and its printed pages.

#include "EvalRulesU.h"
#include "ReportKitU.h"

#include <QDate>
#include <QList>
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
// Draws the pages (after AppendWardTotals) between BeginDoc and EndDoc.
void DrawWardSummary(TplPrev &prev, const TByoSyukeiResult &r, const TByoSyukeiCond &c, const QString &printTime,
                     bool sumOnly);
