#pragma once
// The one writer of stay stretch rows (D_NTDATA): the records the stay
// dialogs hold, stretch and version numbers, the version, delete and lock
// statements, and the lock-and-compare step every stay change runs. Every
// routine runs inside the caller's transaction and raises db::DbError.
// Used by the admission, transfer and discharge dialogs, the cancellations
// and the admission-event import.

#include "db/Db.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

// One stretch row as a dialog loaded it (21 columns); also what is written.
// An empty TAIDTM is held as an invalid QDateTime.
struct TrecNTDATA {
    int NTKNO = 0;
    int RNO = 0;
    int ID = 0;
    QDateTime NYUDTM;
    QDateTime TAIDTM;
    int KACD = 0;
    int JOGAI = 0;
    QString BIKO;
    int NYUKBN = 0;
    int TAIKBN = 0;
    int DKBN = 0;
    int BYOCD = 0;
    int ROOMNO = 0;
    int BKSYU = 0;
    int NNTKNO = 0;
    int ZAIKBN = 0;
    int KAIKBN = 0;
    int NKKBN = 0;
    int TKKBN = 0;
    int KHKBN = 0;
    int JRIYU = 0;
};

// A row read under its lock before a cancellation writes its next version.
struct TMNTDATA {
    int NTKNO = 0;
    int RNO = 0;
    int NKBN = 0;
    int ID = 0;
    QDateTime NYUDTM;
    QDateTime TAIDTM;
    int KACD = 0;
    int JOGAI = 0;
    QString BIKO;
    int NYUKBN = 0;
    int TAIKBN = 0;
    int DKBN = 0;
    int BYOCD = 0;
    int ROOMNO = 0;
    int BKSYU = 0;
    int NNTKNO = 0;
    QDateTime INSDTM;
    QString INSUSERID;
    int KAIKBN = 0;
    int NKKBN = 0;
    int JRIYU = 0;
    int KHKBN = 0;
};

// The visible rooms of one ward, parallel lists in ROOMNO order.
struct TRoom {
    QVector<int> ROOMNO;
    QStringList ROOMNM;
    QVector<int> BKSYU;
};

namespace stay {

// Messages of the editing protocol.
extern const QString kMsgDeleted;      // この情報は他で削除されました。更新できません。
extern const QString kMsgChanged;      // この情報は他で更新されました。…
extern const QString kMsgEvalLocked;   // この入院情報又は必要度評価を他で使用中…
extern const QString kMsgFixedDate;    // 確定日以前の情報は更新できません。

// "yyyy-MM-dd HH:mm:ss", the form every time travels in.
QString dbTime(const QDateTime &t);
// The time cut to the minute.
QDateTime toMinute(const QDateTime &t);
// Trailing characters below U+0021 cut.
QString trimRight(const QString &s);

// Current row of the dataset as a record (BIKO cut to 100 characters).
TrecNTDATA readRecord(const db::Dataset &d);
TMNTDATA readLockedRow(const db::Dataset &d);
// Field-by-field comparison; the remarks after trimming both sides.
bool sameRecord(const TrecNTDATA &a, const TrecNTDATA &b);

}  // namespace stay

// Serialises the numbering of new stretches between workstations until the
// transaction ends; every writer of new NTKNO takes it first.
void LockStayNumbering(db::Query &q);
// Highest NTKNO of every row, any state, + 1 (1 when empty); takes the
// numbering lock first.
int NextStayNumber(db::Query &q);
// Highest RNO of the stretch, any state, + 1 (1 for a new number).
int NextStayVersion(db::Query &q, int NTKNO);

// The current row of the stretch, FOR UPDATE NOWAIT; empty when none.
db::Dataset &LockCurrentStretch(db::Query &q, int NTKNO);
// One version of the stretch, current only, FOR UPDATE NOWAIT.
db::Dataset &LockStretchVersion(db::Query &q, int NTKNO, int RNO);
// Every current row of the stay, FOR UPDATE NOWAIT.
db::Dataset &LockStayRows(db::Query &q, int NNTKNO);
// Every current row of the patient's stays, FOR UPDATE NOWAIT.
db::Dataset &LockPatientStretches(db::Query &q, int ID);
// The patient's current master row, FOR UPDATE NOWAIT, held until the
// transaction ends: whoever opens a stay of the patient takes it first, so
// two workstations cannot both find the patient without an open stay and
// both open one. False when there is no such row.
bool LockPatientRow(db::Query &q, int ID);
// Every current evaluation of the stay's current rows, FOR UPDATE NOWAIT.
void LockStayEvaluationRows(db::Query &q, int NNTKNO);
// What ReassignStay decides on: every current row of the stay and their
// evaluations, FOR UPDATE NOWAIT. A stay change takes it with its own locks:
// the valid marks of every stretch are chosen again, so no evaluation of
// any of them may be saved or deleted meanwhile.
void LockStayForReassign(db::Query &q, int NNTKNO);

// Version RNO of the stretch becomes NKBN (2 superseded), stamped.
int MarkStayVersion(db::Query &q, int NTKNO, int RNO, int NKBN);
// The current version of the stretch becomes NKBN (2 or 3), stamped.
int MarkCurrentStretch(int NKBN, db::Query &q, int NTKNO);
// Cancellation: the current version becomes NKBN 3.
inline int DeleteStretch(db::Query &q, int NTKNO) { return MarkCurrentStretch(3, q, NTKNO); }
// Inserts r as the current version (NKBN 1), INSDTM now and INSUSERID the
// user; an invalid TAIDTM and an empty BIKO are written as NULL.
void InsertStayRow(db::Query &q, const TrecNTDATA &r);

// Result of the lock-and-compare step of a row being corrected.
enum class TCompare { Same, Deleted, Changed };
// Locks the current row of NTKNO (RNO too when rno > 0) and compares it with
// the loaded copy. Lock refusals raise db::DbError.
TCompare LockAndCompare(db::Query &q, int NTKNO, int rno, const TrecNTDATA &loaded);

// Re-fits the stay's evaluations; "ERROR" raises db::DbError so that the
// caller's whole change rolls back.
void ReassignStay(int NNTKNO);

// Exit mark of a row left for a stretch of kind `next`.
int ExitMark(int fromKind, int nextKind);

// Every current row of the stay gets the patient number ID, stamped, in
// place (the superseded versions keep the old number).
int MoveStayToPatient(db::Query &q, int NNTKNO, int ID);
// Sets TKKBN of the current version of NTKNO in place, stamped.
int SetExitMark(db::Query &q, int NTKNO, int TKKBN);
// Closes the current version of NTKNO in place for a transfer: TAIDTM,
// TAIKBN 2 and the exit mark, stamped.
int CloseStretchForTransfer(db::Query &q, int NTKNO, const QDateTime &TAIDTM, int TKKBN);
// Closes the current version of NTKNO in place as a discharge (TAIKBN 1).
struct TDischarge {
    QDateTime TAIDTM;
    QString BIKO;  // empty: NULL
    int DKBN = 0;
    int ZAIKBN = 0;
    int TKKBN = 0;
    int JOGAI = 0;
    int JRIYU = 0;
};
int CloseStretchAsDischarge(db::Query &q, int NTKNO, const TDischarge &d);
