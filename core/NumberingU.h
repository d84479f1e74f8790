#pragma once
// Numbering of new D_INPDT evaluations as highest INPKNO + 1. Every writer
// that numbers this way (input form, overnight leave, re-fitting of a stay)
// takes the same lock first, so two workstations never get the same number.
// The highest counts the moved-out B_INPDT too: a number given again would
// make moving those evaluations back (or the next move out) fail on the key.

#include "db/Db.h"

#include <QString>

// Serialises the numbering of new evaluations between workstations until the
// transaction ends. Every writer that numbers D_INPDT rows as highest + 1
// should take it first.
void LockEvaluationNumbering(db::Query &q);

// SQL expression of the next evaluation number: the highest INPKNO of
// D_INPDT and B_INPDT, any version or state, + 1 (1 when both are empty).
// Use it only after LockEvaluationNumbering.
QString NextEvaluationNumberExpr();

// Inserts an empty overnight-leave placeholder (GAI 1, no evaluator, every
// item 0, RNO 1) numbered by NextEvaluationNumberExpr(), after taking the
// numbering lock. NDTM as "yyyy-MM-dd hh:mm:ss". `stampUpdate` also stamps
// UPDDTM/UPDUSERID with now and gstrUserID (INSUSERID is gstrUserID always).
void InsertPlaceholderEvaluation(db::Query &q, int NTKNO, int BKSYU, int ACTKBN, const QString &NDTM,
                                 bool stampUpdate);
