/*
 * Serialises "highest + 1" numbering of D_INPDT evaluations with a PostgreSQL transaction-level
 * advisory lock and builds the SQL that computes the next number across D_INPDT and B_INPDT. It
 * also inserts overnight-leave placeholders numbered that way. The lock lasts only until the
 * current transaction ends, so the caller's transaction must cover both the lock and the insert.
 */
#include "NumberingU.h"

#include "CommonU.h"

namespace {

// Key of the advisory lock that guards "highest + 1" of D_INPDT.INPKNO.
constexpr qint64 kEvaluationNumberingLock = 0x5249563244494E50LL;  // "RIV2DINP"

}  // namespace

void LockEvaluationNumbering(db::Query &q)
{
    q.clear();
    // pg_advisory_xact_lock waits until no other session holds the key and keeps it until commit
    // or rollback. There is no explicit unlock.
    q.add(QStringLiteral("SELECT pg_advisory_xact_lock(CAST(:LOCKKEY AS bigint))"));
    q.setStr(QStringLiteral("LOCKKEY"), QString::number(kEvaluationNumberingLock));
    q.open();
    q.close();
}

QString NextEvaluationNumberExpr()
{
    // Example: a highest of 41 in D_INPDT and 57 in B_INPDT gives 58. The outer parentheses let
    // the expression stand as one value in a SELECT list.
    return QStringLiteral("(GREATEST((SELECT COALESCE(MAX(\"INPKNO\"), 0) FROM \"RIV2\".\"D_INPDT\"),"
                          " (SELECT COALESCE(MAX(\"INPKNO\"), 0) FROM \"RIV2\".\"B_INPDT\")) + 1)");
}

void InsertPlaceholderEvaluation(db::Query &q, int NTKNO, int BKSYU, int ACTKBN, const QString &NDTM,
                                 bool stampUpdate)
{
    LockEvaluationNumbering(q);
    q.clear();
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDT\" (\"INPKNO\", \"RNO\", \"NTKNO\", \"NKBN\", \"BKSYU\", \"ACTKBN\","));
    q.add(QStringLiteral("  \"NDTM\", \"SHOCD\", \"GAI\","));
    q.add(QStringLiteral("  \"A01\",\"A02\",\"A03\",\"A04\",\"A05\",\"A06\",\"A07\",\"A08\",\"A09\",\"A10\",\"A11\",\"A12\",\"A13\",\"A14\",\"A15\","));
    q.add(QStringLiteral("  \"B01\",\"B02\",\"B03\",\"B04\",\"B05\",\"B06\",\"B07\",\"B08\",\"B09\",\"B10\",\"B11\",\"B12\",\"B13\","));
    q.add(QStringLiteral("  \"C01\",\"C02\",\"C03\",\"C04\",\"C05\",\"C06\",\"C07\",\"C08\",\"C09\","));
    q.add(QStringLiteral("  \"INSDTM\", \"INSUSERID\", \"UPDDTM\", \"UPDUSERID\")"));
    // INSERT ... SELECT computes the number in the same statement that writes it, after the lock
    // is already held.
    q.add(QStringLiteral("SELECT ") + NextEvaluationNumberExpr()
          + QStringLiteral(", 1, CAST(:NTKNO AS integer), 1, CAST(:BKSYU AS integer),"));
    q.add(QStringLiteral("  CAST(:ACTKBN AS integer), TO_TIMESTAMP(:NDTM,'YYYY-MM-DD HH24:MI:SS'), NULL, 1,"));
    q.add(QStringLiteral("  0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,"));
    // Without stampUpdate, UPDUSERID does not appear in the text, which is why its binding below
    // is conditional.
    q.add(stampUpdate ? QStringLiteral("  NOW(), CAST(:INSUSERID AS varchar), NOW(), CAST(:UPDUSERID AS varchar)")
                      : QStringLiteral("  NOW(), CAST(:INSUSERID AS varchar), NULL, NULL"));
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    q.setInt(QStringLiteral("BKSYU"), BKSYU);
    q.setInt(QStringLiteral("ACTKBN"), ACTKBN);
    q.setStr(QStringLiteral("NDTM"), NDTM, 19);
    q.setStr(QStringLiteral("INSUSERID"), gstrUserID, 24);
    if (stampUpdate)
        q.setStr(QStringLiteral("UPDUSERID"), gstrUserID, 24);
    q.execSql();
}
