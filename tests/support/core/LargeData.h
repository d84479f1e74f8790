#pragma once
// Large data sets written server-side in a few statements: the tests that
// check how many statements a list takes over them, and the timing table
// (bench/), read the same rows.

#include "db/Db.h"

namespace testsupport {

// `stays` admissions (NTKNO 1..stays) of stays * 3 / 10 patients, one every
// two hours from 2000-01-01 09:00 in wards 1 and 2: every second one
// discharged twelve days later, every tenth moved three days after its
// admission (the moved stretch NTKNO stays + its number), two of three with
// a summary by one of 50 staff; vacuumed and analysed, as the rows of a
// database in use long are. Replaces the patients already there.
void InsertSummaryYears(db::Connection &c, int stays);

}  // namespace testsupport
