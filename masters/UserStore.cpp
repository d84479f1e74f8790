/*
 * Data side of the login user master M_USER, kept as versions per USERID. A save retires the
 * current version (ACTKBN 0) and inserts the next RNO, while a delete flags the current version.
 * Both writers first take one advisory lock, then refuse to leave no undeleted administrator (RANK
 * 2). Passwords are written as hashes, and a stored plain value is hashed when a save keeps it.
 */
#include "UserStore.h"

#include "CommonU.h"
#include "FrmDBSettingU.h"
#include "PasswordHash.h"

namespace userstore {

namespace {

// Maps RANK 0, 1 and 2 to short labels; any other value, NULL included, gives empty text.
const QString kRankNm = QStringLiteral(
    "CAST((CASE WHEN U.\"RANK\" = 0 THEN '一般' WHEN U.\"RANK\" = 1 THEN '更新' WHEN U.\"RANK\" = 2 THEN '管理' "
    "ELSE '' END) AS varchar(2)) AS \"RANKNM\"");

// Every column of M_USER but the password.
const QString kUserCols = QStringLiteral(
    "U.\"USERID\", U.\"RNO\", U.\"ACTKBN\", U.\"USERNM\", U.\"USERKANA\", U.\"RANK\", U.\"DELKBN\", U.\"SHOCD\", "
    "U.\"INSDTM\", U.\"INSUSERID\", U.\"UPDDTM\", U.\"UPDUSERID\"");

// Two administrators demoting each other at once would both see the other
// and leave none: every user write waits here for the one before it.
void lockUserWrites(db::Connection &c)
{
    // PostgreSQL holds a transaction-level advisory lock until commit or rollback, so the wait
    // covers the whole write. The key is the hash of one fixed text, shared by every caller.
    db::Query q(c);
    q.add(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('RIV2.M_USER')) AS \"L\""));
    q.open();
}

int rankOf(const db::Dataset &d)
{
    // A NULL RANK counts as 0.
    return d.isNull(QStringLiteral("RANK")) ? 0 : d.asInt(QStringLiteral("RANK"));
}

}  // namespace

QString CutLogin(const QString &s)
{
    // Login ids and passwords go through the same cut, so a lookup and a save of one typed id meet
    // the same key.
    return TrimCtl(s);
}

db::Dataset LoadUserList(db::Connection &c)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT ") + kUserCols + QStringLiteral(","));
    q.add(QStringLiteral("  ") + kRankNm + QStringLiteral(","));
    q.add(QStringLiteral("  COALESCE(S.\"SHONM\", '') AS \"SHONM\""));
    q.add(QStringLiteral("  FROM \"RIV2\".\"M_USER\" U"));
    // The staff conditions sit in the ON clause, not in WHERE, so a user whose staff code is
    // missing or deleted still appears, with an empty SHONM.
    q.add(QStringLiteral("  LEFT JOIN \"RIV2\".\"M_SHOKU\" S ON S.\"SHOCD\" = U.\"SHOCD\""));
    q.add(QStringLiteral("   AND S.\"ACTKBN\" = 1 AND S.\"DELKBN\" = 0"));
    q.add(QStringLiteral(" WHERE U.\"ACTKBN\" = 1 AND U.\"DELKBN\" = 0"));
    return q.open();
}

bool FindCurrentUser(db::Connection &c, const QString &id, db::Dataset *row)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT ") + kUserCols + QStringLiteral(" FROM \"RIV2\".\"M_USER\" U"));
    q.add(QStringLiteral(" WHERE U.\"USERID\" = :USERID AND U.\"ACTKBN\" = 1 AND U.\"DELKBN\" = 0"));
    q.setStr(QStringLiteral("USERID"), id, 24);
    const db::Dataset &d = q.open();
    // The dataset is copied even when empty, so a caller's row never keeps an older result.
    if (row)
        *row = d;
    return !d.isEmpty();
}

bool OtherAdministratorExists(db::Connection &c, const QString &id)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT 1 FROM \"RIV2\".\"M_USER\""));
    // Excludes the given id, so the answer says whether an administrator would remain without this
    // user.
    q.add(QStringLiteral(" WHERE \"RANK\" = 2 AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0 AND \"USERID\" <> :USERID"));
    q.add(QStringLiteral(" LIMIT 1"));
    q.setStr(QStringLiteral("USERID"), id, 24);
    return !q.open().isEmpty();
}

bool StaffExists(db::Connection &c, int code, QString *name)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT \"SHONM\" FROM \"RIV2\".\"M_SHOKU\""));
    q.add(QStringLiteral(" WHERE \"SHOCD\" = :SHOCD AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    q.setInt(QStringLiteral("SHOCD"), code);
    const db::Dataset &d = q.open();
    if (name)
        *name = d.isEmpty() ? QString() : d.asStr(QStringLiteral("SHONM"));
    return !d.isEmpty();
}

bool UserChanged(db::Connection &c, const TUserInput &in)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_USER\""));
    q.add(QStringLiteral(" WHERE \"USERID\" = :USERID AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    q.setStr(QStringLiteral("USERID"), CutLogin(in.USERID), 24);
    const db::Dataset &d = q.open();
    // An id with no current row is a new user and counts as changed.
    if (d.isEmpty())
        return true;
    const QString pass = CutLogin(in.PASSW);
    // An empty typed password means keep the stored one and is not compared, while a typed one
    // that fails verification counts as a change. A stored value that is not a hash is trimmed
    // before the check.
    if (!pass.isEmpty()) {
        const QString stored = d.asStr(QStringLiteral("PASSW"));
        if (!pwhash::verify(pass, pwhash::isHash(stored) ? stored : TrimCtl(stored)))
            return true;
    }
    const int shocd = d.isNull(QStringLiteral("SHOCD")) ? 0 : d.asInt(QStringLiteral("SHOCD"));
    // Kana, name, rank and staff code are compared as entered, without trimming; a NULL SHOCD
    // counts as 0.
    return d.asStr(QStringLiteral("USERKANA")) != in.USERKANA || d.asStr(QStringLiteral("USERNM")) != in.USERNM ||
           rankOf(d) != in.RANK || shocd != in.SHOCD;
}

TUserWrite SaveUser(db::Connection &c, const TUserInput &in, const QString &byUser)
{
    const QString id = CutLogin(in.USERID);
    db::TransactionGuard tx(c);
    lockUserWrites(c);
    // Runs under the lock and before any row is read: a save with rank below 2 is refused while no
    // other administrator exists, and nothing is committed.
    if (in.RANK < 2 && !OtherAdministratorExists(c, id))
        return TUserWrite::LastAdministrator;

    db::Query q(c);
    // Takes the latest ACTKBN 1 version, deleted or not; its RNO numbers the next one, so RNO 3
    // gives 4.
    q.add(QStringLiteral("SELECT \"RNO\", \"DELKBN\", \"PASSW\" FROM \"RIV2\".\"M_USER\""));
    q.add(QStringLiteral(" WHERE \"USERID\" = :USERID AND \"ACTKBN\" = 1"));
    q.add(QStringLiteral(" ORDER BY \"RNO\" DESC LIMIT 1"));
    q.setStr(QStringLiteral("USERID"), id, 24);
    const db::Dataset &d = q.open();
    const int rno = d.isEmpty() ? 0 : d.asInt(QStringLiteral("RNO"));
    const bool deleted = !d.isEmpty() && !d.isNull(QStringLiteral("DELKBN")) && d.asInt(QStringLiteral("DELKBN")) == 1;
    const QString stored = d.isEmpty() ? QString() : d.asStr(QStringLiteral("PASSW"));

    // A typed password is hashed. With none typed, an undeleted current version keeps its stored
    // password, hashed now if still plain. A new or deleted user without a typed password gets
    // NoPassword.
    QString passw;
    const QString typed = CutLogin(in.PASSW);
    if (!typed.isEmpty())
        passw = pwhash::hash(typed);
    else if (rno > 0 && !deleted)
        passw = pwhash::isHash(stored) ? stored : pwhash::hash(TrimCtl(stored));
    else
        return TUserWrite::NoPassword;

    // Only an undeleted version is retired; a deleted latest one stays ACTKBN 1 next to the new
    // row.
    if (rno > 0 && !deleted) {
        q.clear();
        q.add(QStringLiteral("UPDATE \"RIV2\".\"M_USER\" SET \"ACTKBN\" = 0, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
        q.add(QStringLiteral(" WHERE \"USERID\" = :USERID AND \"RNO\" = :RNO"));
        q.setStr(QStringLiteral("UPDUSERID"), byUser, 24);
        q.setStr(QStringLiteral("USERID"), id, 24);
        q.setInt(QStringLiteral("RNO"), rno);
        q.execSql();
    }
    q.clear();
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_USER\""));
    q.add(QStringLiteral(" (\"USERID\", \"RNO\", \"ACTKBN\", \"PASSW\", \"USERKANA\", \"USERNM\", \"RANK\", \"DELKBN\","));
    q.add(QStringLiteral("  \"INSDTM\", \"INSUSERID\", \"SHOCD\")"));
    q.add(QStringLiteral(" VALUES (:USERID, :RNO, 1, :PASSW, :USERKANA, :USERNM, :RANK, 0, NOW(), :INSUSERID, :SHOCD)"));
    q.setStr(QStringLiteral("USERID"), id, 24);
    q.setInt(QStringLiteral("RNO"), rno + 1);
    q.setStr(QStringLiteral("PASSW"), passw);
    q.setStr(QStringLiteral("USERKANA"), in.USERKANA, 50);
    q.setStr(QStringLiteral("USERNM"), in.USERNM, 50);
    q.setInt(QStringLiteral("RANK"), in.RANK);
    q.setStr(QStringLiteral("INSUSERID"), byUser, 24);
    q.setInt(QStringLiteral("SHOCD"), in.SHOCD);
    q.execSql();
    tx.commit();
    return TUserWrite::Done;
}

TUserWrite DeleteUser(db::Connection &c, const QString &id, int rno, const QString &byUser)
{
    db::TransactionGuard tx(c);
    lockUserWrites(c);
    db::Query q(c);
    q.add(QStringLiteral("SELECT \"RANK\" FROM \"RIV2\".\"M_USER\""));
    // Matches only the exact version the caller holds, and only while it is current and undeleted,
    // so a row replaced by another save in between gives NotFound.
    q.add(QStringLiteral(" WHERE \"USERID\" = :USERID AND \"RNO\" = :RNO AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    q.setStr(QStringLiteral("USERID"), id, 24);
    q.setInt(QStringLiteral("RNO"), rno);
    const db::Dataset &d = q.open();
    if (d.isEmpty())
        return TUserWrite::NotFound;
    // Only removing an administrator can leave none, so lower ranks skip the check.
    if (rankOf(d) == 2 && !OtherAdministratorExists(c, id))
        return TUserWrite::LastAdministrator;
    q.clear();
    q.add(QStringLiteral("UPDATE \"RIV2\".\"M_USER\" SET \"DELKBN\" = 1, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
    q.add(QStringLiteral(" WHERE \"USERID\" = :USERID AND \"RNO\" = :RNO"));
    q.setStr(QStringLiteral("UPDUSERID"), byUser, 24);
    q.setStr(QStringLiteral("USERID"), id, 24);
    q.setInt(QStringLiteral("RNO"), rno);
    q.execSql();
    tx.commit();
    return TUserWrite::Done;
}

db::Dataset LoadUserHistory(db::Connection &c)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT ") + kUserCols + QStringLiteral(","));
    q.add(QStringLiteral("  S.\"SHONM\", ") + kRankNm + QStringLiteral(","));
    // DELNM is a mark for deleted versions and empty for undeleted ones.
    q.add(QStringLiteral("  CAST((CASE WHEN U.\"DELKBN\" = 0 THEN '' ELSE '○' END) AS varchar(1)) AS \"DELNM\""));
    q.add(QStringLiteral("  FROM \"RIV2\".\"M_USER\" U"));
    // A staff member deleted and entered again has two rows with ACTKBN 1.
    q.add(QStringLiteral("  LEFT JOIN LATERAL (SELECT K.\"SHONM\" FROM \"RIV2\".\"M_SHOKU\" K"));
    q.add(QStringLiteral("     WHERE K.\"SHOCD\" = U.\"SHOCD\" AND K.\"ACTKBN\" = 1"));
    // Takes the latest current staff version by RNO, deleted or not, so the history shows the last
    // known name.
    q.add(QStringLiteral("     ORDER BY K.\"RNO\" DESC LIMIT 1) S ON TRUE"));
    // Returns every version of every user, retired and deleted ones included, ordered by id and
    // then RNO.
    q.add(QStringLiteral(" ORDER BY U.\"USERID\", U.\"RNO\""));
    return q.open();
}

QString RankLabel(int rank)
{
    switch (rank) {
    case 0: return QStringLiteral("一般ユーザ");
    case 1: return QStringLiteral("更新ユーザ");
    case 2: return QStringLiteral("管理者");
    default: return QString();
    }
}

QList<TUserOutRow> CollectUserRows(db::Connection &c)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT \"USERID\", \"USERNM\", \"USERKANA\", \"RANK\" FROM \"RIV2\".\"M_USER\""));
    q.add(QStringLiteral(" WHERE \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    q.add(QStringLiteral(" ORDER BY \"USERID\""));
    db::Dataset &d = q.open();
    QList<TUserOutRow> rows;
    for (d.first(); !d.eof(); d.next())
        rows << TUserOutRow{d.asStr(QStringLiteral("USERID")), d.asStr(QStringLiteral("USERNM")),
                            d.asStr(QStringLiteral("USERKANA")),
                            d.isNull(QStringLiteral("RANK")) ? QString() : RankLabel(d.asInt(QStringLiteral("RANK")))};
    return rows;
}

QStringList UserCsvLines(const QList<TUserOutRow> &rows)
{
    auto qt = [](const QString &s) { return QLatin1Char('"') + EscapeCsvField(s) + QLatin1Char('"'); };
    QStringList lines;
    // Every field, header included, is quoted and escaped, with one line per row.
    lines << QStringLiteral("\"ユーザID\",\"ユーザ名\",\"ユーザかな名\",\"権限\"");
    for (const TUserOutRow &r : rows)
        lines << QStringList{qt(r.id), qt(r.name), qt(r.kana), qt(r.rank)}.join(QLatin1Char(','));
    return lines;
}

}  // namespace userstore
