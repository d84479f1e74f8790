#pragma once
// Data side of the patient master (M_KANJA): save and delete of versions
// under a row lock of the current version, the delete check and the patient
// list's CSV lines. Widget-free; raises db::DbError.

#include "PeopleStore.h"
#include "db/Db.h"

#include <QStringList>

namespace kanja {

// Outcome of a save or delete that did not raise.
enum class TWrite {
    Done,
    Busy,    // the connection was already inside a transaction: nothing written
    Locked,  // another session holds the current version: nothing written
};

// Writes the next version of in.code in a transaction of its own: the
// current version is selected FOR UPDATE NOWAIT and retired, the new one
// inserted (highest RNO + 1). Two first registrations of one number meet on
// the key: the later raises. Any error rolls back and raises.
TWrite SavePatient(db::Connection &c, const people::TPersonInput &in, const QString &byUser);

enum class TPatientDelete { Allowed, NotFound, HasStays };
// The number must have a current version and no current stay row (open or
// discharged).
TPatientDelete CheckPatientDelete(db::Connection &c, int id);
// Marks the current version deleted (DELKBN 1, ACTKBN 0) under the same
// row lock, in a transaction of its own.
TWrite DeletePatient(db::Connection &c, int id, const QString &byUser);

// CR LF becomes one blank, each double quote is doubled.
QString EscapeCsvText(const QString &s);
// Header and one line per patient: numbers, the birth date (1899/12/30 when
// there is none) and the sex code unquoted, every text quoted and escaped.
QStringList PatientCsvLines(const QList<people::TPeopleOutRow> &rows);

}  // namespace kanja
