#pragma once
// Overnight leave (外泊): placeholder evaluations from the second day of a
// leave on. The caller asks ConfirmForcedOuting first and, when it answers
// true, calls SetForcedOuting or CancelOuting.

#include <QDateTime>

// Cancel 1: the leave is being removed (asks nothing); 0: being set. Asks the
// user about the admission day, the discharge day, existing evaluations and
// unit inputs; false when a question is answered No or the stretch is gone.
// Writes nothing; a database error raises db::DbError.
bool ConfirmForcedOuting(int Cancel, int NTKNO, const QDateTime &Day);

// Deletes the stay's evaluations and unit inputs of the day and inserts a
// placeholder for each stretch that starts or ends on the day (else for the
// given stretch), numbered under the numbering lock of NumberingU.h. Begins
// its own transaction only when none is open and then commits it; inside a
// caller's transaction it neither commits nor rolls back.
// On failure shows "登録に失敗しました。処理を終了します。" and answers false.
bool SetForcedOuting(int NTKNO, const QDateTime &Day);

// Deletes the stay's placeholders of the day; transaction as SetForcedOuting.
bool CancelOuting(int NTKNO, const QDateTime &Day);
