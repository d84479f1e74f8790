#pragma once
// Exclusion of a stay from the ward figures: the patient's admissions and
// the JOGAI/JRIYU flag on every current row of a stay's chain.

#include "db/Db.h"

#include <QDateTime>
#include <QString>

// The patient's current admission rows (NYUKBN 1), newest first, with the
// list's columns NYUIN, BYONM, ROOMNM, KARNM, HYOMK, JOMK, RIYU, NNTKNO.
db::Dataset &OpenAdmissions(db::Query &q, int ID);

// Sets JOGAI to `flag` and JRIYU to `reason` (0 when the flag is 0) on every
// current row of the chain NNTKNO in one statement; versions and stamps stay
// as they are. Runs in its own transaction unless one is open, which it joins
// and leaves to its owner. Raises DbError.
void SetExclusion(db::Connection &c, int flag, int NNTKNO, int reason);

// The header of a patient: found false when there is no current row.
struct TJogaiPatient {
    bool found = false;
    QString KANA, NAME;
    QDateTime BIRTH;  // invalid when empty
    int SEX = 0;
};
TJogaiPatient LoadJogaiPatient(db::Query &q, int ID);
