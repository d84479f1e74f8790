#include "MasterLockU.h"

namespace {
// The key the staff master's save has always used: hashtext of
// 'RIV2.<table>' and the number.
bool lockKey(db::Query &q, const char *function, const QString &table, int number)
{
    q.clear();
    q.add(QStringLiteral("SELECT CAST(%1(hashtext(CAST(:KEY AS text)), :NO) AS text) AS \"L\"").arg(QLatin1String(function)));
    q.setStr(QStringLiteral("KEY"), QStringLiteral("RIV2.") + table, 32);
    q.setInt(QStringLiteral("NO"), number);
    const bool got = q.open().asStr(QStringLiteral("L")) != QLatin1String("false");
    q.close();
    return got;
}
}  // namespace

void LockMasterNumber(db::Query &q, const QString &table, int number)
{
    lockKey(q, "pg_advisory_xact_lock", table, number);
}

bool TryLockMasterNumber(db::Query &q, const QString &table, int number)
{
    return lockKey(q, "pg_try_advisory_xact_lock", table, number);
}
