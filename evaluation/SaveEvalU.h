#pragma once
// Writes of evaluations: row locks, the new evaluation number, the rows of
// D_INPDT, D_INPDTK and D_INPDTU, the version marks of a correction and a
// delete, and the emergency-transport version of a stay row. They take plain
// records, never a screen: the input form collects its entry into a
// TEvalRecord. Every routine runs inside the caller's transaction and raises
// DbError.

#include "DayBestU.h"
#include "NumberingU.h"
#include "db/Db.h"

#include <QString>
#include <QVector>
#include <array>

// One evaluation as it is written.
struct TEvalRecord {
    int NTKNO = 0;
    int BKSYU = 0;
    int ACTKBN = 0;
    int SHOCD = 0;
    QString NDTM;  // "yyyy-mm-dd hh:nn:ss"
    std::array<int, 15> A{};
    std::array<int, 13> B{};
    std::array<int, 9> C{};
    std::array<QString, 13> BKON;  // basis texts; empty is stored as NULL
    struct TSub {
        int AB = 0;
        int HYNO = 0;
        int POS = 0;
        std::array<int, 13> U{};
    };
    QVector<TSub> subs;  // one D_INPDTU row each
};

// Locks the stretch's current D_NTDATA row (FOR UPDATE NOWAIT) and returns it
// in q's dataset (empty when the row is gone).
db::Dataset &LockStayStretch(db::Query &q, int NTKNO);
// Locks every current D_INPDT row of the stretch (FOR UPDATE NOWAIT).
void LockStretchEvaluations(db::Query &q, int NTKNO);

// Another current evaluation of the stretch and kind at exactly this time
// ("yyyy-mm-dd hh:nn:ss"); exceptINPKNO 0 for a new evaluation.
bool HasEvaluationAtTime(db::Query &q, int NTKNO, int BKSYU, const QString &NDTM, int exceptINPKNO);

// Highest INPKNO of every row of D_INPDT and B_INPDT, any version or state,
// + 1 (1 when empty); takes the numbering lock first.
int NextEvaluationNumber(db::Query &q);

// D_INPDT row: RNO 1 for a new evaluation, else the next version of INPKNO.
void InsertEvaluationRow(db::Query &q, int INPKNO, bool newVersion, const TEvalRecord &r);
// RNO of the current version of INPKNO; 0 when there is none.
int CurrentEvaluationRno(db::Query &q, int INPKNO);
void InsertBasisRow(db::Query &q, int INPKNO, int RNO, const TEvalRecord &r);
// One D_INPDTU row per sub-item owner. A correction stamps INSDTM/INSUSERID.
void InsertSubItemRows(db::Query &q, int INPKNO, int RNO, const TEvalRecord &r, bool stampInsert);

// Old version of a correction: NKBN 2 in the three tables. False (nothing
// changed) when that version is no longer the current one.
bool MarkEvaluationSuperseded(db::Query &q, int INPKNO, int RNO);
// Deleted version: NKBN 3 in the three tables (D_INPDTU keeps its stamps).
// False (nothing changed) when that version is no longer the current one.
bool MarkEvaluationDeleted(db::Query &q, int INPKNO, int RNO);

// ------------------------------------------------ one evaluation (the input form's save)

// The day's valid-evaluation choice of a save: when `choose`, the day is
// chosen again with the saved entry judged as `judge` and the saved row's
// ACTKBN follows the choice; else the record's ACTKBN is written.
struct TSaveChoice {
    bool choose = false;
    TDayChoice day;
    TJudgeResult judge;
};

// New evaluation: the day's choice, a new number, its D_INPDT row (RNO 1),
// D_INPDTK row and D_INPDTU rows. Returns the number.
int SaveNewEvaluation(db::Query &q, TEvalRecord r, const TSaveChoice &c);
// Correction of version RNO of INPKNO: that version superseded, the day's
// choice, the next version with its D_INPDTK row and its D_INPDTU rows
// (insert stamped). Returns the new RNO; 0 when RNO is no longer the current
// version or the new one is not current (the caller rolls back).
int SaveEvaluationCorrection(db::Query &q, int INPKNO, int RNO, TEvalRecord r, const TSaveChoice &c);

// ------------------------------------------------ batched writes (EF import)

// Items of a current evaluation rewritten in place: the same version, only
// GAI, NDTM (when given), the masked A and C items and UPDDTM change.
struct TEvalItemRewrite {
    int INPKNO = 0;
    int GAI = 0;
    QString NDTM;  // "yyyy-mm-dd hh:nn:ss"; empty keeps the time
    std::array<int, 15> A{};
    std::array<int, 9> C{};
    quint32 AMask = 0;  // bit i: write A(i + 1)
    quint32 CMask = 0;  // bit i: write C(i + 1)
};
void RewriteEvaluationItems(db::Query &q, const QVector<TEvalItemRewrite> &rows);

// Sub-item flags of one option of a current evaluation: its current
// D_INPDTU row takes them; without one a row is inserted with RNO the
// option's highest (any state) + 1. `keepHand`: U05, U10 and U11 stay as
// stored (0 on an inserted row).
struct TSubItemRewrite {
    int INPKNO = 0;
    int BKSYU = 0;
    int AB = 0;
    int HYNO = 0;
    int POS = 0;
    std::array<int, 13> U{};
    bool keepHand = false;
};
void RewriteSubItemRows(db::Query &q, const QVector<TSubItemRewrite> &rows);

// New evaluations (RNO 1) numbered by the caller after the numbering lock:
// the D_INPDT row with its GAI and EFKFLG, the D_INPDTK row when `basis`,
// one D_INPDTU row per entry of r.subs (RNO 1, no insert stamp).
struct TEvalNew {
    int INPKNO = 0;
    TEvalRecord r;
    int GAI = 0;
    int EFKFLG = 0;
    bool basis = false;
};
void InsertNewEvaluations(db::Query &q, const QVector<TEvalNew> &rows);

// New version of the current D_NTDATA row of NTKNO with KHKBN 1, the old one
// NKBN 2, the row locked FOR UPDATE NOWAIT first. False when the stretch has
// no current row.
bool WriteEmergencyAdmissionVersion(db::Query &q, int NTKNO);
