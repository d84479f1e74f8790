#pragma once
// One patient's evaluation history without widgets: every day of the
// patient's stretches within a period with every evaluation of that day, in
// one list per evaluation kind, "未評価" rows for days without one; its CSV
// lines and printed pages.

#include "EvalRulesU.h"
#include "ReportKitU.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <functional>

class TplPrev;

struct TKnjCond {
    int ID = 0;
    QDate from, to;
    bool yuko = false;   // cbYuko: only each day's valid evaluations
    bool jogai = false;  // cbJogai: excluded stretches left out
    int FCKBDSP = 0;
};

// The patient's labels as the screen shows them.
struct TKnjPatient {
    QString NAME, KANA, SEX, BIRTH, AGE;  // BIRTH in the era form
    QDate birthDate;                      // null when there is no master row
};

struct TKnjRow {
    int BYOCD = 0;
    QString BYONM;
    int ROOMNO = 0;
    QString ROOMNM;
    int KACD = 0;
    QString KANM;
    QDateTime NDTM;   // the evaluation's time; the day at 0:00 for "未評価"
    QDate day;
    int BKSYU = 0;    // the stretch's kind
    int INP = 9;      // 1 valid, 2 overnight leave, 9 not evaluated, 0 other
    int KIJUN = 0, KIJO1 = 0, KIJO2 = 0;
    int NTKBN = 0;    // 0 in hospital, 1 admission, 2 transfer in, 9 discharge, 8 transfer out
    int Aten = 0, Bten = 0, Cten = 0;
    std::array<int, 15> A{};
    std::array<int, 13> B{};
    std::array<int, 9> C{};
    std::array<int, 13> U{};
    std::array<QString, 13> K;  // basis texts of the B items
    int JOGAI = 0;
    int KPTN = -1;
};

struct TKnjResult {
    std::array<QList<TKnjRow>, 5> lists;  // by evaluation kind 0..4
    // Item counts by kind and day ('yyyy-MM-dd'), read once for the period.
    std::array<QHash<QString, rpt::TABfld>, 5> counts;
    int KptnStart = 0;  // revision index of the period's start
    rpt::TABfld countsOf(int kind, const QDate &day) const;
};

// The admission rows of the patient, newest first: NTKNO, NYUDTE, TAIDTE,
// NDTE ('YYYY/MM/DD'), TDTE ('YYYY/MM/DD' or "入院中"). `more` may add
// columns after these and joins after the discharge row T (N the stay).
db::Dataset &OpenPatientAdmissions(db::Query &q, int ID,
                                   const std::function<void(db::Query &, bool joins)> &more = {});
// The labels of the patient's current master row; all empty without one.
TKnjPatient LoadKnjPatient(db::Query &q, int ID, const QDateTime &now);

// Three queries over the period (stretches, evaluations, item counts per
// kind) besides thresholds and revision dates. False when no stretch of the
// patient touches the period. Raises db::DbError.
bool LoadPatientEvaluations(db::Query &q, const TKnjCond &c, TKnjResult &out);

QStringList PatientHistoryCsvLines(const TKnjResult &r, const TKnjCond &c, const TKnjPatient &p);
void DrawPatientHistory(TplPrev &prev, const TKnjResult &r, const TKnjCond &c, const TKnjPatient &p,
                        const QString &printTime);
// A basis text cut from its end into pieces no wider than `width` at the
// current font, at most `pieces` of them; a surrogate pair stays whole.
QStringList SplitToWidth(TplPrev &prev, const QString &text, int width, int pieces);
