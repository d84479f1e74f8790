#pragma once
// Versioned people masters (M_KANJA, M_SHOKU) are written as "retire the
// current version, insert highest RNO + 1". Two writers of one number at
// once (a master screen and an import) could both find the same current
// version and leave two current ones, so every writer takes this lock
// before it reads the current version.

#include "db/Db.h"

#include <QString>

// Holds the lock of `number` in the master `table` ("M_KANJA", "M_SHOKU")
// until the caller's transaction ends; waits while another holds it.
void LockMasterNumber(db::Query &q, const QString &table, int number);
// Same lock without waiting, for screens: false when another holds it.
bool TryLockMasterNumber(db::Query &q, const QString &table, int number);
