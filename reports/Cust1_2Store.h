#pragma once
// Score-range detail list without widgets: the evaluated patient-days of one
// kind whose A, B or C score lies in a range, and with a zero range the
// patient-days without a valid evaluation too; its CSV lines and pages.

#include "ScoreDaysStore.h"

class TplPrev;

struct TScoreDetailCond {
    TScoreDayCond days;
    int sel = 3;        // rgSel: 0 A, 1 B, 2 C, 3 A and B
    int A = 0, AT = 0;  // A range
    int B = 0, BT = 0;  // B range
    int C = 0;          // the C score wanted
    bool mihyo = false; // cbMihyo: not-evaluated patient-days not listed
    QDate FdtmYSTR;     // start of the item period holding the report period
    QString wardText = QStringLiteral("全て");
    QString deptText = QStringLiteral("全て");
    // The zero-score listing: not-evaluated days counted and every value 0.
    bool zeroListing() const { return !mihyo && A == 0 && AT == 0 && B == 0 && BT == 0 && C == 0; }
};

struct TScoreDetailRow {
    TDayStretch s;  // ward, room, department, patient, exclusion
    QDateTime NDTM; // the evaluation's time; the day itself when not evaluated
    int TAI = 0;
    int INPKBN = 9; // 0 evaluated, 9 not evaluated
    std::array<int, 15> A{};
    std::array<int, 13> B{};
    std::array<int, 9> C{};
    int Asum = 0, Bsum = 0, Csum = 0;
    int KIJO = 0;
    QString BIKO;
};

struct TScoreDetailResult {
    int R = 0;
    TKijun kijun;
    rpt::TABfld ab;
    QList<TScoreDetailRow> rows;  // ward, room, time, reading
};

// Two queries (stretches, evaluations) besides the thresholds and counts.
// Raises db::DbError.
void LoadScoreDetails(db::Query &q, const TScoreDetailCond &c, TScoreDetailResult &out);
QStringList ScoreDetailCsvLines(const TScoreDetailResult &r, const TScoreDetailCond &c);
// The pages between BeginDoc and EndDoc.
void DrawScoreDetails(TplPrev &prev, const TScoreDetailResult &r, const TScoreDetailCond &c,
                      const QString &printTime);
