#pragma once
// Moving old evaluations out of D_INPDT, D_INPDTU and D_INPDTK into the
// backup tables B_INPDT, B_INPDTU and B_INPDTK, and back. Rows travel
// unchanged, every version and state alike; a sub-item or basis row travels
// with its own evaluation version (INPKNO and RNO), so a later version of the
// same evaluation that stays behind keeps its own rows. Set-based: a handful
// of statements whatever the number of rows. Widget-free; every routine
// raises DbError, the moves run inside the caller's transaction.

#include "db/Db.h"

#include <QDate>
#include <QString>
#include <functional>

namespace pastdata {

// M_SYSTEM code 11: the last move (run day DTM1, cut-off DTM2).
struct TLastMove {
    bool found = false;
    QDate runDay;
    QDate cutOff;
};
TLastMove ReadLastMove(db::Connection &c);

// A current evaluation (NKBN 1) later than the cut-off day at 00:00.
bool HasCurrentEvaluationAfter(db::Connection &c, const QDate &cutOff);

// Shown between the statements of a move ("step 2 of 7" and what it does).
using TStepReport = std::function<void(int step, int steps, const QString &what)>;

// Moves every evaluation version dated on or before `cutOff` with its rows
// to the B_ tables and records the run (code 11: `runDay`, `cutOff`).
// Returns the number of D_INPDT rows moved.
int MoveEvaluationsOut(db::Connection &c, const QDate &cutOff, const QDate &runDay, const TStepReport &report = {});

// First and last day in B_INPDT; `any` false when it is empty.
struct TMovedRange {
    bool any = false;
    QDate first;
    QDate last;
};
TMovedRange ReadMovedRange(db::Connection &c);

// A B_INPDT row dated between the two days, both included.
bool HasMovedEvaluationsBetween(db::Connection &c, const QDate &from, const QDate &to);

// Moves the evaluation versions dated between the two days (both included)
// with their rows back to the working tables. Returns the D_INPDT rows.
int MoveEvaluationsBack(db::Connection &c, const QDate &from, const QDate &to, const TStepReport &report = {});

}  // namespace pastdata
