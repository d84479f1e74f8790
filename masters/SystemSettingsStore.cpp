/*
 * SQL behind the system settings, run through one db::Query that reset() empties between
 * statements. LockAndReadR6Start locks M_HKIJUN and reads the stored 2024 start, and RedateRange
 * turns the old and new day into the affected days. CountCurrentHcuIcu and DeleteHcuIcuEvaluations
 * work on those days, and MoveRevisionBoundaries shifts the masters' boundaries. StoreSystemRow
 * and UpdateSystemNum1 write M_SYSTEM rows.
 */
#include "SystemSettingsStore.h"

#include <QStringList>

namespace syssettings {

namespace {
// Uses the same text form as TO_CHAR(...,'YYYY-MM-DD'), so days compared as text sort in the same
// order as dates.
QString day(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// Closes the result and drops the SQL and the bound values, so a statement never inherits
// parameters from the one before.
void reset(db::Query &q)
{
    q.close();
    q.clear();
    q.clearParams();
}
}  // namespace

std::optional<QDate> ReadRevisionStart(db::Query &q, const QDate &from, const QDate &to)
{
    reset(q);
    q.add(QStringLiteral("SELECT TO_CHAR(\"STRDTM\",'YYYY-MM-DD') AS \"STRDTE\" FROM \"RIV2\".\"M_HKIJUN\""));
    // Matches any row whose start day falls in the window, both ends included; when several match,
    // LIMIT 1 without ORDER BY returns one of them.
    q.add(QStringLiteral(" WHERE TO_CHAR(\"STRDTM\",'YYYY-MM-DD') BETWEEN :STRDTE AND :ENDDTE LIMIT 1"));
    q.setStr(QStringLiteral("STRDTE"), day(from), 10);
    q.setStr(QStringLiteral("ENDDTE"), day(to), 10);
    q.open();
    std::optional<QDate> r;
    if (!q.isEmpty())
        r = QDate::fromString(q.asStr(QStringLiteral("STRDTE")), QStringLiteral("yyyy-MM-dd"));
    q.close();
    return r;
}

QDate LockAndReadR6Start(db::Query &q)
{
    reset(q);
    // Two saves that move the date one after the other: the second waits
    // here and then sees the first one's date.
    q.add(QStringLiteral("LOCK TABLE \"RIV2\".\"M_HKIJUN\" IN SHARE ROW EXCLUSIVE MODE"));
    q.execSql();
    return ReadRevisionStart(q, QDate(2024, 6, 1), QDate(2024, 10, 1)).value_or(QDate(2024, 10, 1));
}

TRedateRange RedateRange(const QDate &oldDay, const QDate &newDay)
{
    // Example: old 2024-10-01 and new 2024-06-01 give 2024-06-01 to 2024-09-30, and the reverse
    // move gives the same range. Equal days give a last day before the first, which BETWEEN never
    // matches.
    return TRedateRange{qMin(oldDay, newDay), qMax(oldDay, newDay).addDays(-1)};
}

int CountCurrentHcuIcu(db::Query &q, const TRedateRange &r)
{
    reset(q);
    q.add(QStringLiteral("SELECT COUNT(*) AS \"CNT\" FROM \"RIV2\".\"D_INPDT\""));
    q.add(QStringLiteral(" WHERE \"NKBN\" = 1 AND \"BKSYU\" IN (1, 2)"));
    q.add(QStringLiteral("   AND \"NDTM\" BETWEEN TO_TIMESTAMP(:STRDTM,'YYYY-MM-DD HH24:MI:SS')"));
    q.add(QStringLiteral("                    AND TO_TIMESTAMP(:ENDDTM,'YYYY-MM-DD HH24:MI:SS')"));
    // Covers whole days, from 00:00:00 on the first day to 23:59:59 on the last. Only NKBN 1 rows
    // are counted, while the delete takes every version.
    q.setStr(QStringLiteral("STRDTM"), day(r.first) + QStringLiteral(" 00:00:00"), 19);
    q.setStr(QStringLiteral("ENDDTM"), day(r.last) + QStringLiteral(" 23:59:59"), 19);
    q.open();
    const int n = q.asInt(QStringLiteral("CNT"));
    q.close();
    return n;
}

void DeleteHcuIcuEvaluations(db::Query &q, const TRedateRange &r)
{
    // Builds 14-character stamps for the 'YYYYMMDDHH24MISS' pattern: 2024-06-01 gives
    // 20240601000000 and 2024-09-30 gives 20240930235959.
    const QString from = r.first.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000000");
    const QString to = r.last.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("235959");
    // Child rows are found through their owner's INPKNO and RNO, so each evaluation version takes
    // exactly its own rows. Only owners with GAI 0 qualify, so rows with another GAI keep their
    // children.
    const QString owners = QStringLiteral(
        " WHERE (\"INPKNO\", \"RNO\") IN (SELECT \"INPKNO\", \"RNO\" FROM \"RIV2\".\"D_INPDT\""
        " WHERE \"NDTM\" BETWEEN TO_TIMESTAMP(:STRDTM,'YYYYMMDDHH24MISS') AND TO_TIMESTAMP(:ENDDTM,'YYYYMMDDHH24MISS')"
        " AND \"GAI\" = 0 AND \"BKSYU\" IN (1, 2))");
    // D_INPDTK and D_INPDTU go first because the sub-select reads D_INPDT; deleting the owners
    // first would leave their rows unmatched and behind.
    for (const char *table : {"D_INPDTK", "D_INPDTU"}) {
        reset(q);
        q.add(QStringLiteral("DELETE FROM \"RIV2\".\"%1\"").arg(QLatin1String(table)));
        q.add(owners);
        q.setStr(QStringLiteral("STRDTM"), from, 14);
        q.setStr(QStringLiteral("ENDDTM"), to, 14);
        q.execSql();
    }
    reset(q);
    q.add(QStringLiteral("DELETE FROM \"RIV2\".\"D_INPDT\""));
    q.add(QStringLiteral(" WHERE \"NDTM\" BETWEEN TO_TIMESTAMP(:STRDTM,'YYYYMMDDHH24MISS') AND TO_TIMESTAMP(:ENDDTM,'YYYYMMDDHH24MISS')"));
    q.add(QStringLiteral("   AND \"GAI\" = 0 AND \"BKSYU\" IN (1, 2)"));
    q.setStr(QStringLiteral("STRDTM"), from, 14);
    q.setStr(QStringLiteral("ENDDTM"), to, 14);
    q.execSql();
}

void MoveRevisionBoundaries(db::Query &q, const QDate &oldDay, const QDate &newDay)
{
    struct Master {
        const char *table;
        const char *endColumn;
        const char *startColumn;
    };
    static const Master masters[] = {
        {"M_HKIJUN", "ENDDTM", "STRDTM"},     {"M_HYOFLD", "YDTEEND", "YDTESTR"},  {"M_HYOKON", "YDTEEND", "YDTESTR"},
        {"M_HYONM", "YDTEEND", "YDTESTR"},    {"M_EFCONV", "YDTEEND", "YDTESTR"},  {"M_UCHIFLD", "YDTEEND", "YDTESTR"},
        {"M_JOGAIDRUG", "YDTEEND", "YDTESTR"},
    };
    // Example: moving 2024-10-01 to 2024-06-01 sets ends on 2024-09-30 to 2024-05-31 and starts on
    // 2024-10-01 to 2024-06-01. Rows are matched by day text, so any time part is ignored, and the
    // new value is that day at 00:00.
    for (const Master &m : masters) {
        const QString t = QLatin1String(m.table);
        const QString e = QLatin1String(m.endColumn);
        const QString s = QLatin1String(m.startColumn);
        reset(q);
        q.add(QStringLiteral("UPDATE \"RIV2\".\"%1\" SET \"%2\" = TO_TIMESTAMP(:NEWDTE,'YYYY-MM-DD')").arg(t, e));
        q.add(QStringLiteral(" WHERE TO_CHAR(\"%1\",'YYYY-MM-DD') = :OLDDTE").arg(e));
        q.setStr(QStringLiteral("NEWDTE"), day(newDay.addDays(-1)), 10);
        q.setStr(QStringLiteral("OLDDTE"), day(oldDay.addDays(-1)), 10);
        q.execSql();
        reset(q);
        q.add(QStringLiteral("UPDATE \"RIV2\".\"%1\" SET \"%2\" = TO_TIMESTAMP(:NEWDTE,'YYYY-MM-DD')").arg(t, s));
        q.add(QStringLiteral(" WHERE TO_CHAR(\"%1\",'YYYY-MM-DD') = :OLDDTE").arg(s));
        q.setStr(QStringLiteral("NEWDTE"), day(newDay), 10);
        q.setStr(QStringLiteral("OLDDTE"), day(oldDay), 10);
        q.execSql();
    }
}

QString SystemRowLabel(int code)
{
    // Codes not listed get an empty label.
    switch (code) {
    case 20: return QStringLiteral("評価基準時間");
    case 30: return QStringLiteral("小児科初期自動セット");
    case 40: return QStringLiteral("ログインＩＤ初期表示");
    case 310: return QStringLiteral("重症度、医療・看護必要度");
    case 320: return QStringLiteral("地域包括ケアB項目表示制御");
    default: return QString();
    }
}

void StoreSystemRow(db::Query &q, int code, std::optional<int> num1, std::optional<int> num2, std::optional<QString> dtm1)
{
    reset(q);
    // Only the given columns go into SET, so an absent one keeps its stored value.
    QStringList sets;
    if (num1)
        sets << QStringLiteral("\"NUM1\" = :NUM1");
    if (num2)
        sets << QStringLiteral("\"NUM2\" = :NUM2");
    if (dtm1)
        sets << QStringLiteral("\"DTM1\" = TO_TIMESTAMP(:DTM1,'YYYY-MM-DD HH24:MI:SS')");
    q.add(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET ") + sets.join(QStringLiteral(", ")));
    q.add(QStringLiteral(" WHERE \"CODE\" = :CODE"));
    // Binding sits in a lambda because reset() drops the values and the insert must bind them
    // again.
    auto bind = [&] {
        q.setInt(QStringLiteral("CODE"), code);
        q.setInt(QStringLiteral("NUM1"), num1.value_or(0));
        q.setInt(QStringLiteral("NUM2"), num2.value_or(0));
        if (dtm1)
            q.setStr(QStringLiteral("DTM1"), *dtm1, 19);
    };
    bind();
    // A positive result ends here; otherwise the row is inserted.
    if (q.execSql() > 0)
        return;
    // A row the installer ships but the database lacks: store it, or the
    // setting would be lost while the screen reports success.
    reset(q);
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_SYSTEM\""));
    q.add(QStringLiteral(" (\"CODE\", \"NUM1\", \"NUM2\", \"DBL1\", \"DBL2\", \"STR1\", \"STR2\", \"DTM1\", \"DTM2\")"));
    // An absent number goes in as 0 through value_or and an absent DTM1 as NULL; DBL1 and DBL2 get
    // 0, STR2 and DTM2 NULL.
    q.add(QStringLiteral(" VALUES (:CODE, :NUM1, :NUM2, 0, 0, :STR1, NULL,"));
    q.add(dtm1 ? QStringLiteral(" TO_TIMESTAMP(:DTM1,'YYYY-MM-DD HH24:MI:SS'),") : QStringLiteral(" NULL,"));
    q.add(QStringLiteral(" NULL)"));
    bind();
    q.setStr(QStringLiteral("STR1"), SystemRowLabel(code), 255);
    q.execSql();
}

void UpdateSystemNum1(db::Query &q, int code, int num1)
{
    reset(q);
    // There is no insert fallback, so for a code without a row nothing is written.
    q.add(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"NUM1\" = :NUM1 WHERE \"CODE\" = :CODE"));
    q.setInt(QStringLiteral("NUM1"), num1);
    q.setInt(QStringLiteral("CODE"), code);
    q.execSql();
}

}  // namespace syssettings
