#pragma once
// The EF import of a generated hospital-month, timed end to end (kept apart
// from the input form's headers, whose types share names with the import's).

#include "BenchTable.h"
#include "db/Db.h"

namespace bench {

// Generates the month's stays, evaluations and E/F files for `beds` beds,
// then runs the import once.
TTimedPath TimeEfImport(db::Connection &conn, int beds);

}  // namespace bench
