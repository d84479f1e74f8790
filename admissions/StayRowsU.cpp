/*
 * Implements the stay-row routines as SQL on "RIV2"."D_NTDATA", plus the patient master and
 * evaluation tables, all run through a db::Query the caller passes in, so each statement joins the
 * caller's transaction. Rows are versioned by NKBN: the lock, compare and in-place update
 * statements touch only rows with NKBN 1, and a version is retired by rewriting its NKBN rather
 * than deleting it. LockAndCompare locks a row, reads it with readRecord and checks it against a
 * loaded copy with sameRecord. Times are sent as local "yyyy-MM-dd HH:mm:ss" text and parsed by
 * TO_TIMESTAMP.
 */
#include "StayRowsU.h"

#include "CommonU.h"
#include "ReassignU.h"

namespace {

// Key of the advisory lock that guards "highest + 1" of D_NTDATA.NTKNO.
constexpr qint64 kStayNumberingLock = 0x52495632444E5444LL;  // "RIV2DNTD"

// Twenty-six column names whose order the VALUES list of InsertStayRow follows position by
// position, so adding or moving a column means changing both together.
const QString kCols = QStringLiteral(
    "\"NTKNO\", \"RNO\", \"NKBN\", \"ID\", \"NYUDTM\", \"TAIDTM\", \"KACD\", \"JOGAI\", \"BIKO\", \"NYUKBN\", \"TAIKBN\","
    " \"DKBN\", \"BYOCD\", \"ROOMNO\", \"BKSYU\", \"NNTKNO\", \"INSDTM\", \"INSUSERID\", \"UPDDTM\", \"UPDUSERID\","
    " \"ZAIKBN\", \"KAIKBN\", \"NKKBN\", \"TKKBN\", \"KHKBN\", \"JRIYU\"");

}  // namespace

namespace stay {

const QString kMsgDeleted = QStringLiteral("この情報は他で削除されました。更新できません。");
const QString kMsgChanged = QStringLiteral("この情報は他で更新されました。一度終了し必要に応じて再処理してください。");
const QString kMsgEvalLocked =
    QStringLiteral("この入院情報又は必要度評価を他で使用中のためロックされています。現在更新できません。");
const QString kMsgFixedDate = QStringLiteral("確定日以前の情報は更新できません。");

QString dbTime(const QDateTime &t)
{
    // Converts to local time first, so a UTC value is written as local wall-clock time; seconds
    // are kept and milliseconds are dropped by the format.
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime toMinute(const QDateTime &t)
{
    const QDateTime l = t.toLocalTime();
    // Rebuilding from hour and minute zeroes the seconds and milliseconds: 10:15:42.500 becomes
    // 10:15:00, as a local-time value.
    return QDateTime(l.date(), QTime(l.time().hour(), l.time().minute()));
}

QString trimRight(const QString &s)
{
    int n = s.size();
    // Only the end is cut: spaces, tabs and control characters go, so "  ab \t" becomes "  ab"; an
    // all-blank string becomes empty.
    while (n > 0 && s.at(n - 1).unicode() < 0x21)
        --n;
    return s.left(n);
}

TrecNTDATA readRecord(const db::Dataset &d)
{
    TrecNTDATA r;
    r.NTKNO = d.asInt(QStringLiteral("NTKNO"));
    r.RNO = d.asInt(QStringLiteral("RNO"));
    r.ID = d.asInt(QStringLiteral("ID"));
    r.NYUDTM = d.asDateTime(QStringLiteral("NYUDTM"));
    r.TAIDTM = d.asDateTime(QStringLiteral("TAIDTM"));
    r.KACD = d.asInt(QStringLiteral("KACD"));
    r.JOGAI = d.asInt(QStringLiteral("JOGAI"));
    // The 100-character cut matches the cut applied when BIKO is written.
    r.BIKO = d.asStr(QStringLiteral("BIKO")).left(100);
    r.NYUKBN = d.asInt(QStringLiteral("NYUKBN"));
    r.TAIKBN = d.asInt(QStringLiteral("TAIKBN"));
    r.DKBN = d.asInt(QStringLiteral("DKBN"));
    r.BYOCD = d.asInt(QStringLiteral("BYOCD"));
    r.ROOMNO = d.asInt(QStringLiteral("ROOMNO"));
    r.BKSYU = d.asInt(QStringLiteral("BKSYU"));
    r.NNTKNO = d.asInt(QStringLiteral("NNTKNO"));
    r.ZAIKBN = d.asInt(QStringLiteral("ZAIKBN"));
    r.KAIKBN = d.asInt(QStringLiteral("KAIKBN"));
    r.NKKBN = d.asInt(QStringLiteral("NKKBN"));
    r.TKKBN = d.asInt(QStringLiteral("TKKBN"));
    r.KHKBN = d.asInt(QStringLiteral("KHKBN"));
    r.JRIYU = d.asInt(QStringLiteral("JRIYU"));
    return r;
}

TMNTDATA readLockedRow(const db::Dataset &d)
{
    // Unlike readRecord, this keeps NKBN, INSDTM and INSUSERID and leaves BIKO uncut; ZAIKBN and
    // TKKBN are not read.
    TMNTDATA r;
    r.NTKNO = d.asInt(QStringLiteral("NTKNO"));
    r.RNO = d.asInt(QStringLiteral("RNO"));
    r.NKBN = d.asInt(QStringLiteral("NKBN"));
    r.ID = d.asInt(QStringLiteral("ID"));
    r.NYUDTM = d.asDateTime(QStringLiteral("NYUDTM"));
    r.TAIDTM = d.asDateTime(QStringLiteral("TAIDTM"));
    r.KACD = d.asInt(QStringLiteral("KACD"));
    r.JOGAI = d.asInt(QStringLiteral("JOGAI"));
    r.BIKO = d.asStr(QStringLiteral("BIKO"));
    r.NYUKBN = d.asInt(QStringLiteral("NYUKBN"));
    r.TAIKBN = d.asInt(QStringLiteral("TAIKBN"));
    r.DKBN = d.asInt(QStringLiteral("DKBN"));
    r.BYOCD = d.asInt(QStringLiteral("BYOCD"));
    r.ROOMNO = d.asInt(QStringLiteral("ROOMNO"));
    r.BKSYU = d.asInt(QStringLiteral("BKSYU"));
    r.NNTKNO = d.asInt(QStringLiteral("NNTKNO"));
    r.INSDTM = d.asDateTime(QStringLiteral("INSDTM"));
    r.INSUSERID = d.asStr(QStringLiteral("INSUSERID"));
    r.KAIKBN = d.asInt(QStringLiteral("KAIKBN"));
    r.NKKBN = d.asInt(QStringLiteral("NKKBN"));
    r.JRIYU = d.asInt(QStringLiteral("JRIYU"));
    r.KHKBN = d.asInt(QStringLiteral("KHKBN"));
    return r;
}

bool sameRecord(const TrecNTDATA &a, const TrecNTDATA &b)
{
    // Two empty times are equal, but an empty time against a set one is a difference: a loaded
    // open stretch whose row now has a TAIDTM compares as changed.
    auto sameTime = [](const QDateTime &x, const QDateTime &y) {
        return x.isValid() == y.isValid() && (!x.isValid() || x == y);
    };
    // NKBN, INSDTM and the update stamps are not compared, so a row whose only change is its
    // stamps still counts as the same.
    return a.NTKNO == b.NTKNO && a.RNO == b.RNO && a.ID == b.ID && sameTime(a.NYUDTM, b.NYUDTM)
        && sameTime(a.TAIDTM, b.TAIDTM) && a.KACD == b.KACD && a.JOGAI == b.JOGAI
        && a.BIKO.trimmed() == b.BIKO.trimmed() && a.NYUKBN == b.NYUKBN && a.TAIKBN == b.TAIKBN
        && a.DKBN == b.DKBN && a.BYOCD == b.BYOCD && a.ROOMNO == b.ROOMNO && a.BKSYU == b.BKSYU
        && a.NNTKNO == b.NNTKNO && a.ZAIKBN == b.ZAIKBN && a.KAIKBN == b.KAIKBN && a.NKKBN == b.NKKBN
        && a.TKKBN == b.TKKBN && a.KHKBN == b.KHKBN && a.JRIYU == b.JRIYU;
}

}  // namespace stay

void LockStayNumbering(db::Query &q)
{
    q.clear();
    // This is a transaction-scoped advisory lock. It waits while another transaction holds the
    // key, and it is released only at commit or rollback, with no unlock call.
    q.add(QStringLiteral("SELECT pg_advisory_xact_lock(CAST(:LOCKKEY AS bigint))"));
    // The key travels as decimal text and is cast back to bigint in SQL.
    q.setStr(QStringLiteral("LOCKKEY"), QString::number(kStayNumberingLock));
    q.open();
    q.close();
}

int NextStayNumber(db::Query &q)
{
    LockStayNumbering(q);
    q.clear();
    // Counts rows in every NKBN state, so numbers of superseded or cancelled stretches are not
    // handed out again while those rows remain.
    q.add(QStringLiteral("SELECT \"NTKNO\" AS MNTNO FROM \"RIV2\".\"D_NTDATA\""));
    q.add(QStringLiteral(" ORDER BY \"NTKNO\" DESC OFFSET 0 LIMIT 1"));
    const db::Dataset &d = q.open();
    // With no rows the result is 1; with a highest NTKNO of 57 it is 58.
    const int no = d.isEmpty() ? 1 : d.asInt(QStringLiteral("MNTNO")) + 1;
    q.close();
    return no;
}

int NextStayVersion(db::Query &q, int NTKNO)
{
    q.clear();
    q.add(QStringLiteral("SELECT MAX(\"RNO\") AS MRNO FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = :NTKNO"));
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    const db::Dataset &d = q.open();
    // MAX still yields one row when nothing matches, with NULL in it, so the NULL check is what
    // gives 1 for a new number. Versions 1 to 3 give 4.
    const int no = d.isEmpty() || d.isNull(QStringLiteral("MRNO")) ? 1 : d.asInt(QStringLiteral("MRNO")) + 1;
    q.close();
    return no;
}

db::Dataset &LockCurrentStretch(db::Query &q, int NTKNO)
{
    q.clear();
    // NOWAIT makes a row held by another transaction fail at once instead of waiting. The dataset
    // is returned open, so the caller must close q before reusing it.
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1 FOR UPDATE NOWAIT"));
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    return q.open();
}

db::Dataset &LockStretchVersion(db::Query &q, int NTKNO, int RNO)
{
    q.clear();
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_NTDATA\""));
    q.add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO AND \"RNO\" = :RNO AND \"NKBN\" = 1 FOR UPDATE NOWAIT"));
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    q.setInt(QStringLiteral("RNO"), RNO);
    return q.open();
}

db::Dataset &LockStayRows(db::Query &q, int NNTKNO)
{
    q.clear();
    // Returns the dataset open; LockStayForReassign closes it before the same query runs the
    // evaluation lock.
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_NTDATA\" WHERE \"NNTKNO\" = :NNTKNO AND \"NKBN\" = 1 FOR UPDATE NOWAIT"));
    q.setInt(QStringLiteral("NNTKNO"), NNTKNO);
    return q.open();
}

db::Dataset &LockPatientStretches(db::Query &q, int ID)
{
    q.clear();
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_NTDATA\" WHERE \"ID\" = :ID AND \"NKBN\" = 1 FOR UPDATE NOWAIT"));
    q.setInt(QStringLiteral("ID"), ID);
    return q.open();
}

bool LockPatientRow(db::Query &q, int ID)
{
    q.clear();
    q.add(QStringLiteral("SELECT \"ID\" FROM \"RIV2\".\"M_KANJA\""));
    // Only a row with ACTKBN 1 and DELKBN 0 counts as found. The query is closed before returning;
    // the row lock stays until the transaction ends.
    q.add(QStringLiteral(" WHERE \"ID\" = :ID AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0 FOR UPDATE NOWAIT"));
    q.setInt(QStringLiteral("ID"), ID);
    const bool found = !q.open().isEmpty();
    q.close();
    return found;
}

void LockStayEvaluationRows(db::Query &q, int NNTKNO)
{
    q.clear();
    q.add(QStringLiteral("SELECT I.\"INPKNO\" FROM \"RIV2\".\"D_INPDT\" I WHERE I.\"NKBN\" = 1"));
    q.add(QStringLiteral("   AND I.\"NTKNO\" IN (SELECT \"NTKNO\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NNTKNO\" = :NNTKNO AND \"NKBN\" = 1)"));
    q.add(QStringLiteral(" FOR UPDATE OF I NOWAIT"));
    q.setInt(QStringLiteral("NNTKNO"), NNTKNO);
    q.open();
    q.close();
}

void LockStayForReassign(db::Query &q, int NNTKNO)
{
    LockStayRows(q, NNTKNO);
    // The close is needed because the next call clears and reuses the same query.
    q.close();
    LockStayEvaluationRows(q, NNTKNO);
}

int MarkStayVersion(db::Query &q, int NTKNO, int RNO, int NKBN)
{
    q.clear();
    q.add(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"NKBN\" = :NKBN, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
    // Matches the version whatever its current NKBN. MarkCurrentStretch, by contrast, touches only
    // the NKBN 1 row. Both return what execSql returns.
    q.add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO AND \"RNO\" = :RNO"));
    q.setInt(QStringLiteral("NKBN"), NKBN);
    q.setStr(QStringLiteral("UPDUSERID"), gstrUserID, 24);
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    q.setInt(QStringLiteral("RNO"), RNO);
    return q.execSql();
}

int MarkCurrentStretch(int NKBN, db::Query &q, int NTKNO)
{
    q.clear();
    q.add(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"NKBN\" = :NKBN, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
    // Only the NKBN 1 row matches, so a second call on an already retired stretch updates nothing.
    q.add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
    q.setInt(QStringLiteral("NKBN"), NKBN);
    q.setStr(QStringLiteral("UPDUSERID"), gstrUserID, 24);
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    return q.execSql();
}

void InsertStayRow(db::Query &q, const TrecNTDATA &r)
{
    q.clear();
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_NTDATA\" (") + kCols + QStringLiteral(")"));
    // NKBN is fixed to 1, INSDTM is NOW(), and UPDDTM and UPDUSERID start as NULL.
    q.add(QStringLiteral(" VALUES (:NTKNO, :RNO, 1, :ID, TO_TIMESTAMP(:NYUDTM,'YYYY-MM-DD HH24:MI:SS'),"));
    q.add(QStringLiteral("  TO_TIMESTAMP(:TAIDTM,'YYYY-MM-DD HH24:MI:SS'), :KACD, :JOGAI, :BIKO, :NYUKBN, :TAIKBN,"));
    q.add(QStringLiteral("  :DKBN, :BYOCD, :ROOMNO, :BKSYU, :NNTKNO, NOW(), :INSUSERID, NULL, NULL,"));
    q.add(QStringLiteral("  :ZAIKBN, :KAIKBN, :NKKBN, :TKKBN, :KHKBN, :JRIYU)"));
    q.setInt(QStringLiteral("NTKNO"), r.NTKNO);
    q.setInt(QStringLiteral("RNO"), r.RNO);
    q.setInt(QStringLiteral("ID"), r.ID);
    q.setStr(QStringLiteral("NYUDTM"), stay::dbTime(r.NYUDTM), 19);
    // An invalid TAIDTM is stored as NULL, which leaves the stretch open.
    if (r.TAIDTM.isValid())
        q.setStr(QStringLiteral("TAIDTM"), stay::dbTime(r.TAIDTM), 19);
    else
        q.setNullStr(QStringLiteral("TAIDTM"));
    q.setInt(QStringLiteral("KACD"), r.KACD);
    q.setInt(QStringLiteral("JOGAI"), r.JOGAI);
    // An empty remark is stored as NULL; a longer one is cut to 100 characters.
    if (r.BIKO.isEmpty())
        q.setNullStr(QStringLiteral("BIKO"));
    else
        q.setStr(QStringLiteral("BIKO"), r.BIKO.left(100), 100);
    q.setInt(QStringLiteral("NYUKBN"), r.NYUKBN);
    q.setInt(QStringLiteral("TAIKBN"), r.TAIKBN);
    q.setInt(QStringLiteral("DKBN"), r.DKBN);
    q.setInt(QStringLiteral("BYOCD"), r.BYOCD);
    q.setInt(QStringLiteral("ROOMNO"), r.ROOMNO);
    q.setInt(QStringLiteral("BKSYU"), r.BKSYU);
    q.setInt(QStringLiteral("NNTKNO"), r.NNTKNO);
    q.setStr(QStringLiteral("INSUSERID"), gstrUserID, 24);
    q.setInt(QStringLiteral("ZAIKBN"), r.ZAIKBN);
    q.setInt(QStringLiteral("KAIKBN"), r.KAIKBN);
    q.setInt(QStringLiteral("NKKBN"), r.NKKBN);
    q.setInt(QStringLiteral("TKKBN"), r.TKKBN);
    q.setInt(QStringLiteral("KHKBN"), r.KHKBN);
    q.setInt(QStringLiteral("JRIYU"), r.JRIYU);
    q.execSql();
}

TCompare LockAndCompare(db::Query &q, int NTKNO, int rno, const TrecNTDATA &loaded)
{
    // A positive rno locks that exact version, and only while it is still current. Zero or a
    // negative rno locks whichever version is current.
    const db::Dataset &d = rno > 0 ? LockStretchVersion(q, NTKNO, rno) : LockCurrentStretch(q, NTKNO);
    // Empty means the row is gone or no longer has NKBN 1, and this is reported as Deleted.
    if (d.isEmpty()) {
        q.close();
        return TCompare::Deleted;
    }
    const TrecNTDATA now = stay::readRecord(d);
    // The query is closed before the comparison; the row lock is held by the transaction, not by
    // the open dataset.
    q.close();
    return stay::sameRecord(now, loaded) ? TCompare::Same : TCompare::Changed;
}

void ReassignStay(int NNTKNO)
{
    QString result;
    // Only the exact text "ERROR" raises. Any other result, including an empty one, is taken as
    // success.
    ReassignEvaluations(NNTKNO, result);
    if (result == QLatin1String("ERROR"))
        throw db::DbError(QStringLiteral("RIV2"), QStringLiteral("ReassignEvaluations: ERROR"));
}

// Worked cases: (3,3) gives 0, (3,0) gives 1, (4,0) gives 0, (4,2) gives 1, and a fromKind of 1
// with any different nextKind gives 0.
int ExitMark(int fromKind, int nextKind)
{
    if (fromKind == nextKind)
        return 0;
    if (fromKind == 3)
        return 1;
    if (fromKind == 4)
        return nextKind == 0 ? 0 : 1;
    return 0;
}

int MoveStayToPatient(db::Query &q, int NNTKNO, int ID)
{
    q.clear();
    q.add(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"ID\" = :ID, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
    // Only NKBN 1 rows are rewritten; superseded and cancelled versions keep their old ID.
    q.add(QStringLiteral(" WHERE \"NNTKNO\" = :NNTKNO AND \"NKBN\" = 1"));
    q.setInt(QStringLiteral("ID"), ID);
    q.setStr(QStringLiteral("UPDUSERID"), gstrUserID, 24);
    q.setInt(QStringLiteral("NNTKNO"), NNTKNO);
    return q.execSql();
}

int SetExitMark(db::Query &q, int NTKNO, int TKKBN)
{
    q.clear();
    q.add(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"TKKBN\" = :TKKBN, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
    // Changes the exit mark in place without writing a new version.
    q.add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
    q.setInt(QStringLiteral("TKKBN"), TKKBN);
    q.setStr(QStringLiteral("UPDUSERID"), gstrUserID, 24);
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    return q.execSql();
}

int CloseStretchForTransfer(db::Query &q, int NTKNO, const QDateTime &TAIDTM, int TKKBN)
{
    q.clear();
    q.add(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"TAIDTM\" = TO_TIMESTAMP(:TAIDTM,'YYYY-MM-DD HH24:MI:SS'),"));
    // TAIKBN 2 marks a transfer close, whereas CloseStretchAsDischarge writes 1.
    q.add(QStringLiteral("  \"TAIKBN\" = 2, \"TKKBN\" = :TKKBN, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
    q.add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
    q.setStr(QStringLiteral("TAIDTM"), stay::dbTime(TAIDTM), 19);
    q.setInt(QStringLiteral("TKKBN"), TKKBN);
    q.setStr(QStringLiteral("UPDUSERID"), gstrUserID, 24);
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    return q.execSql();
}

int CloseStretchAsDischarge(db::Query &q, int NTKNO, const TDischarge &d)
{
    q.clear();
    q.add(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"TAIDTM\" = TO_TIMESTAMP(:TAIDTM,'YYYY-MM-DD HH24:MI:SS'),"));
    q.add(QStringLiteral("  \"BIKO\" = :BIKO, \"TAIKBN\" = 1, \"DKBN\" = :DKBN, \"ZAIKBN\" = :ZAIKBN, \"TKKBN\" = :TKKBN,"));
    q.add(QStringLiteral("  \"JOGAI\" = :JOGAI, \"JRIYU\" = :JRIYU, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
    q.add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
    q.setStr(QStringLiteral("TAIDTM"), stay::dbTime(d.TAIDTM), 19);
    // An empty remark clears the stored one to NULL rather than keeping the old text.
    if (d.BIKO.isEmpty())
        q.setNullStr(QStringLiteral("BIKO"));
    else
        q.setStr(QStringLiteral("BIKO"), d.BIKO.left(100), 100);
    q.setInt(QStringLiteral("DKBN"), d.DKBN);
    q.setInt(QStringLiteral("ZAIKBN"), d.ZAIKBN);
    q.setInt(QStringLiteral("TKKBN"), d.TKKBN);
    q.setInt(QStringLiteral("JOGAI"), d.JOGAI);
    q.setInt(QStringLiteral("JRIYU"), d.JRIYU);
    q.setStr(QStringLiteral("UPDUSERID"), gstrUserID, 24);
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    return q.execSql();
}
