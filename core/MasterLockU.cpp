#include "MasterLockU.h"

void LockMasterNumber(db::Query &q, const QString &table, int number)
{
    q.clear();
    // The key the staff master's save has always used: hashtext of
    // 'RIV2.<table>' and the number.
    q.add(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(CAST(:KEY AS text)), :NO) AS \"L\""));
    q.setStr(QStringLiteral("KEY"), QStringLiteral("RIV2.") + table, 32);
    q.setInt(QStringLiteral("NO"), number);
    q.open();
    q.close();
}
