/*
 * Implements the admission list's three cancellations (an admission, a discharge and a
 * transfer-in) on the shared dmMAIN->ADOCPOST connection. Each routine first checks the list's
 * values without locks and returns early with a warning. It refuses if the connection already
 * holds a transaction; otherwise it begins one, locks the stay rows it will touch and checks those
 * locked rows again, since the list may be stale. It writes and commits only after the user
 * confirms. Every refusal or error after beginTrans goes through a helper that rolls back quietly
 * and shows a message. FindWardPeriodRow is used by the transfer-in cancellation to find the ward
 * period that a transfer had continued.
 */
#include "CancelStayU.h"

#include "CommonU.h"
#include "StayRowsU.h"
#include "ui/Ui.h"

namespace cancel {

namespace {

const QString kCaption = QStringLiteral("入退院管理");
// Shown both when the connection is already in a transaction and when locking the stay rows fails.
const QString kLockMsg = QStringLiteral("他で使用中のためロックされています。現在取消できません。");
const QString kInconsistent = QStringLiteral("データ矛盾が発生しました。");
const QString kLaterEvents = QStringLiteral("転入後に退院・転出処理がされています。\r\n先に退院・転出処理を取り消してください。");
const QString kTransferAfter = QStringLiteral("入院後転出処理がされています。\r\n先に転出処理を取り消してください。");
const QString kStayAfter = QStringLiteral("退院後の入院情報が登録されています。\r\n先に退院後の入院を取り消してください。");

// Every query, transaction, commit and rollback in this file runs on this one connection.
db::Connection &conn() { return dmMAIN->ADOCPOST; }

// The list shares the connection with the other screens: a change must
// not join (and then commit) someone else's work.
bool refuseOpenTransaction()
{
    // True means refuse: the caller then returns false without beginning a transaction, so nothing
    // needs rolling back.
    if (!conn().inTransaction())
        return false;
    Ui::warn(kLockMsg, kCaption);
    return true;
}

// Ends the transaction the caller began and reports the lock message as an error. It always
// returns false, so a caller can write `return lockFailure();`.
bool lockFailure()
{
    conn().rollbackQuietly();
    Ui::error(kLockMsg, kCaption);
    return false;
}

// Does the same rollback as lockFailure, but shows a warning with the caller's message. It is used
// when the locked rows contradict the cancellation rather than when locking failed.
bool refuseLocked(const QString &msg)
{
    conn().rollbackQuietly();
    Ui::warn(msg, kCaption);
    return false;
}

// Rollback plus an error message, for failed statements and lost connections; always false.
bool failed(const QString &msg)
{
    conn().rollbackQuietly();
    Ui::error(msg, kCaption);
    return false;
}

// Another stay of the patient open, or ending after `from`: a stretch
// reopened from `from` on would run alongside it.
bool hasStayAfter(db::Query &q, const TMNTDATA &row)
{
    // Reuses the caller's query object. It counts current rows of the same patient in other stays
    // that are still open (TAIDTM NULL) or end at or after this row's start. Example: reopening a
    // row that started at 10:00 is refused if another stay ended at 11:00 that day, or has no end.
    q.clear();
    q.add(QStringLiteral("SELECT COUNT(*) AS CNT FROM \"RIV2\".\"D_NTDATA\""));
    q.add(QStringLiteral(" WHERE \"ID\" = :ID AND \"NKBN\" = 1 AND \"NNTKNO\" <> :NNTKNO"));
    q.add(QStringLiteral("   AND (\"TAIDTM\" IS NULL OR \"TAIDTM\" >= TO_TIMESTAMP(:NYUDTM,'YYYY-MM-DD HH24:MI:SS'))"));
    q.setInt(QStringLiteral("ID"), row.ID);
    q.setInt(QStringLiteral("NNTKNO"), row.NNTKNO);
    q.setStr(QStringLiteral("NYUDTM"), stay::dbTime(row.NYUDTM), 19);
    const bool found = q.open().asInt(QStringLiteral("CNT")) > 0;
    q.close();
    return found;
}

bool hasEvaluations(int NTKNO)
{
    // Counts the current evaluations (NKBN 1) of NTKNO, so the caller can ask before detaching
    // them. It opens its own query on the shared connection.
    db::Query q(conn());
    q.add(QStringLiteral("SELECT COUNT(*) AS CNT FROM \"RIV2\".\"D_INPDT\" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    return q.open().asInt(QStringLiteral("CNT")) > 0;
}

// Row of the dataset whose NTKNO is ntkno; -1 when none.
int rowOf(const db::Dataset &d, int ntkno)
{
    // Linear scan; the first matching row wins.
    for (int i = 0; i < d.recordCount(); ++i)
        if (d.value(i, QStringLiteral("NTKNO")).toInt() == ntkno)
            return i;
    return -1;
}

// A version built from a row read under its lock, reopened.
TrecNTDATA reopened(const TMNTDATA &m)
{
    // Copies the identifying and placement fields and clears the end: TAIDTM becomes invalid and
    // TAIKBN, ZAIKBN and TKKBN become 0, so the inserted version is an open stretch. DKBN is
    // copied as it was, and the caller sets RNO.
    TrecNTDATA r;
    r.NTKNO = m.NTKNO;
    r.ID = m.ID;
    r.NYUDTM = m.NYUDTM;
    r.KACD = m.KACD;
    r.JOGAI = m.JOGAI;
    r.BIKO = m.BIKO;
    r.NYUKBN = m.NYUKBN;
    r.DKBN = m.DKBN;
    r.BYOCD = m.BYOCD;
    r.ROOMNO = m.ROOMNO;
    r.BKSYU = m.BKSYU;
    r.NNTKNO = m.NNTKNO;
    r.KAIKBN = m.KAIKBN;
    r.NKKBN = m.NKKBN;
    r.KHKBN = m.KHKBN;
    r.JRIYU = m.JRIYU;
    r.TAIDTM = QDateTime();
    r.TAIKBN = 0;
    r.ZAIKBN = 0;
    r.TKKBN = 0;
    return r;
}

}  // namespace

int FindWardPeriodRow(int kind, int NNTKNO, const QDateTime &before)
{
    db::Query q(conn());
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_NTDATA\""));
    q.add(QStringLiteral(" WHERE \"NNTKNO\" = :NNTKNO"));
    q.add(QStringLiteral("   AND \"BKSYU\" = :BKSYU"));
    // Compares 14-digit local-time strings; equal-length yyyyMMddHHmmss text sorts in time order.
    // The descending order makes the first row the latest start before `before`.
    q.add(QStringLiteral("   AND TO_CHAR(\"NYUDTM\",'YYYYMMDDHH24MISS') < :NYUDTM"));
    q.add(QStringLiteral("   AND \"NKBN\" = 1"));
    q.add(QStringLiteral("   AND \"TKKBN\" = 0"));
    q.add(QStringLiteral(" ORDER BY \"NYUDTM\" DESC"));
    q.setInt(QStringLiteral("NNTKNO"), NNTKNO);
    q.setInt(QStringLiteral("BKSYU"), kind);
    q.setStr(QStringLiteral("NYUDTM"), before.toLocalTime().toString(QStringLiteral("yyyyMMddHHmmss")), 14);
    // Only the first row is read.
    return q.open().isEmpty() ? 0 : q.asInt(QStringLiteral("NTKNO"));
}

bool CancelAdmission(int NTKNO, const QDateTime &listNYUDTM)
{
    // The cheap check on the list's value comes before any lock, so a refusal here needs no
    // rollback.
    if (IsFixedDate(listNYUDTM)) {
        Ui::warn(stay::kMsgFixedDate, kCaption);
        return false;
    }
    db::Query q(conn());
    // Any other current row whose stay number is this admission means a transfer followed it, and
    // that transfer must be cancelled first.
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_NTDATA\" WHERE \"NNTKNO\" = :NTKNO AND \"NTKNO\" <> \"NNTKNO\" AND \"NKBN\" = 1"));
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    if (!q.open().isEmpty()) {
        Ui::warn(kTransferAfter, kCaption);
        return false;
    }
    q.close();
    // Asked before the transaction begins, so declining leaves nothing to roll back.
    if (hasEvaluations(NTKNO)
        && !Ui::confirm(QStringLiteral("既に必要度評価入力されています。\r\n入力したデータが削除されますがよろしいですか？"),
                        QStringLiteral("RIV2")))
        return false;
    if (refuseOpenTransaction())
        return false;
    conn().beginTrans();
    TMNTDATA row;
    db::Dataset stayRows;
    try {
        // A DbError while locking counts as a lock failure unless the connection was lost.
        stayRows = LockStayRows(q, NTKNO);
        q.close();
    } catch (const db::DbError &e) {
        return e.isConnectionLost() ? failed(QStringLiteral("削除に失敗しました。")) : lockFailure();
    }
    // What the list showed may be stale: check the locked rows again.
    const int i = rowOf(stayRows, NTKNO);
    // The admission row is gone from its stay since the list was read.
    if (i < 0)
        return lockFailure();
    stayRows.setRecNo(i);
    row = stay::readLockedRow(stayRows);
    // More than one locked row means a transfer was added meanwhile; an admission can only be
    // cancelled while it is alone in its stay.
    if (stayRows.recordCount() > 1)
        return refuseLocked(kTransferAfter);
    // The row must still be an admission (NYUKBN 1) with no discharge or transfer out (TAIKBN 0).
    if (row.NYUKBN != 1 || row.TAIKBN != 0)
        return refuseLocked(kLaterEvents);
    // The locked admission time is checked again because it may differ from the list's value.
    if (IsFixedDate(row.NYUDTM))
        return refuseLocked(stay::kMsgFixedDate);
    // Declining after the locks only rolls back; no message is shown.
    if (!Ui::confirm(QStringLiteral("入院を取消します。よろしいですか？"), kCaption)) {
        conn().rollbackQuietly();
        return false;
    }
    try {
        // After DeleteStretch, the current evaluations of NTKNO in both evaluation tables are
        // marked deleted (NKBN 3).
        DeleteStretch(q, NTKNO);
        for (const char *table : {"D_INPDT", "D_INPDTK"}) {
            q.clear();
            // D_INPDT also gets ACTKBN 0; D_INPDTK gets only NKBN and the stamps. So one statement
            // text is built per table with a different middle part.
            q.add(QStringLiteral("UPDATE \"RIV2\".\"%1\" SET \"NKBN\" = 3,%2 \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID")
                      .arg(QLatin1String(table), QLatin1String(qstrcmp(table, "D_INPDT") == 0 ? " \"ACTKBN\" = 0," : "")));
            q.add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
            q.setStr(QStringLiteral("UPDUSERID"), gstrUserID, 24);
            q.setInt(QStringLiteral("NTKNO"), NTKNO);
            q.execSql();
        }
        // Commits only after both updates. Any exception from the writes rolls back everything,
        // including the stretch change.
        conn().commitTrans();
    } catch (const std::exception &) {
        return failed(QStringLiteral("削除に失敗しました。"));
    }
    return true;
}

bool CancelDischarge(int NTKNO)
{
    db::Query q(conn());
    // Unlocked read, only to check that the row exists and that its discharge time is not fixed
    // before any transaction begins.
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    if (q.open().isEmpty()) {
        Ui::warn(kInconsistent, kCaption);
        return false;
    }
    if (IsFixedDate(q.asDateTime(QStringLiteral("TAIDTM")))) {
        Ui::warn(stay::kMsgFixedDate, kCaption);
        return false;
    }
    q.close();
    if (refuseOpenTransaction())
        return false;
    conn().beginTrans();
    TMNTDATA row;
    try {
        // The current version of NTKNO, locked; an empty result means it is no longer current.
        const db::Dataset &d = LockCurrentStretch(q, NTKNO);
        if (d.isEmpty())
            return lockFailure();
        row = stay::readLockedRow(d);
        q.close();
        // The patient's master row as the admission locks it: no
        // admission of the patient can commit while this one decides.
        LockPatientRow(q, row.ID);
        // Locks the stay for ReassignStay, which runs later in the same transaction.
        LockStayForReassign(q, row.NNTKNO);
    } catch (const db::DbError &e) {
        return e.isConnectionLost() ? failed(QStringLiteral("退院取消に失敗しました。")) : lockFailure();
    }
    // The locked row must still be a discharge; a transfer out or an open row does not fit this
    // cancellation.
    if (row.TAIKBN != 1)
        return refuseLocked(kInconsistent);
    // The reopened stretch has no end: a later stay of the patient (a
    // re-admission after this discharge) would give two open stays.
    if (hasStayAfter(q, row))
        return refuseLocked(kStayAfter);
    if (IsFixedDate(row.TAIDTM))
        return refuseLocked(stay::kMsgFixedDate);
    if (!Ui::confirm(QStringLiteral("退院を取消します。よろしいですか？"), kCaption)) {
        conn().rollbackQuietly();
        return false;
    }
    try {
        // The current version is marked with 3 and replaced by a reopened version with DKBN 0 and
        // the next RNO. ReassignStay then runs over the stay before the commit.
        MarkCurrentStretch(3, q, NTKNO);
        TrecNTDATA r = reopened(row);
        r.DKBN = 0;
        r.RNO = NextStayVersion(q, NTKNO);
        InsertStayRow(q, r);
        ReassignStay(row.NNTKNO);
        conn().commitTrans();
    } catch (const std::exception &) {
        return failed(QStringLiteral("退院取消に失敗しました。"));
    }
    return true;
}

bool CancelTransferIn(int NNTKNO, int NTKNO, int listTAIKBN)
{
    db::Query q(conn());
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    if (q.open().isEmpty()) {
        Ui::warn(kInconsistent, kCaption);
        return false;
    }
    if (IsFixedDate(q.asDateTime(QStringLiteral("NYUDTM")))) {
        Ui::warn(stay::kMsgFixedDate, kCaption);
        return false;
    }
    q.close();
    // The list's TAIKBN is checked before locking; the locked row's TAIKBN is checked again below.
    if (listTAIKBN != 0) {
        Ui::warn(kLaterEvents, kCaption);
        return false;
    }
    if (hasEvaluations(NTKNO)
        && !Ui::confirm(QStringLiteral("既に必要度評価入力されていますが転入を取り消してよろしいですか？"), kCaption))
        return false;
    if (refuseOpenTransaction())
        return false;
    conn().beginTrans();
    db::Dataset stayRows;
    try {
        // Locks the whole stay and its evaluation rows, because the transfer's evaluations are
        // moved to another row of the same stay.
        stayRows = LockStayRows(q, NNTKNO);
        q.close();
        LockStayEvaluationRows(q, NNTKNO);
    } catch (const db::DbError &e) {
        return e.isConnectionLost() ? failed(QStringLiteral("転入取消に失敗しました。")) : lockFailure();
    }
    const int i = rowOf(stayRows, NTKNO);
    if (i < 0)
        return lockFailure();
    stayRows.setRecNo(i);
    const TMNTDATA ten = stay::readLockedRow(stayRows);
    // The row must still be a transfer in (NYUKBN 2) with no later exit.
    if (ten.NYUKBN != 2 || ten.TAIKBN != 0)
        return refuseLocked(kLaterEvents);
    if (IsFixedDate(ten.NYUDTM))
        return refuseLocked(stay::kMsgFixedDate);
    if (!Ui::confirm(QStringLiteral("転入を取消します。よろしいですか？"), kCaption)) {
        conn().rollbackQuietly();
        return false;
    }
    try {
        DeleteStretch(q, NTKNO);
        // The source ends one second before the transfer began.
        q.clear();
        q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_NTDATA\" WHERE \"NNTKNO\" = :NNTKNO AND \"NKBN\" = 1"));
        q.add(QStringLiteral("   AND \"TAIDTM\" = TO_TIMESTAMP(:TAIDTM,'YYYY-MM-DD HH24:MI:SS')"));
        q.setInt(QStringLiteral("NNTKNO"), NNTKNO);
        // Example: a transfer at 10:00:00 looks for a source whose TAIDTM is 09:59:59.
        q.setStr(QStringLiteral("TAIDTM"), stay::dbTime(ten.NYUDTM.addSecs(-1)), 19);
        // With no source, the throw reaches the catch below, which rolls back the deletion as
        // well.
        if (q.open().isEmpty())
            throw db::DbError(QStringLiteral("RIV2"), QStringLiteral("no transfer source"));
        const TMNTDATA src = stay::readLockedRow(q.data());
        q.close();
        // The source's current version is marked with 2 and replaced by a reopened version with
        // the next RNO.
        MarkCurrentStretch(2, q, src.NTKNO);
        TrecNTDATA r = reopened(src);
        r.RNO = NextStayVersion(q, src.NTKNO);
        InsertStayRow(q, r);

        // The ward period the transfer had continued ends again where it
        // ended before, by the exit-mark rule for the row that follows it.
        if ((ten.BKSYU == 3 || ten.BKSYU == 4) && ten.BKSYU != src.BKSYU) {
            const int found = FindWardPeriodRow(ten.BKSYU, NNTKNO, src.NYUDTM);
            if (found != 0) {
                const db::Dataset &f = LockCurrentStretch(q, found);
                // An empty lock result is handled like an open row: there is no end, so `next`
                // stays -1.
                const QDateTime end = f.isEmpty() ? QDateTime() : f.asDateTime(QStringLiteral("TAIDTM"));
                q.close();
                int next = -1;
                // The following row is the one that starts one second after the period's end.
                if (end.isValid()) {
                    q.clear();
                    q.add(QStringLiteral("SELECT \"BKSYU\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NNTKNO\" = :NNTKNO AND \"NKBN\" = 1"));
                    q.add(QStringLiteral("   AND \"NYUDTM\" = TO_TIMESTAMP(:NYUDTM,'YYYY-MM-DD HH24:MI:SS')"));
                    q.setInt(QStringLiteral("NNTKNO"), NNTKNO);
                    q.setStr(QStringLiteral("NYUDTM"), stay::dbTime(end.addSecs(1)), 19);
                    if (!q.open().isEmpty())
                        next = q.asInt(QStringLiteral("BKSYU"));
                    q.close();
                }
                // With no following row the mark is 1; otherwise ExitMark decides, and 0 leaves
                // the row unmarked.
                const int mark = next < 0 ? 1 : ExitMark(ten.BKSYU, next);
                if (mark != 0)
                    SetExitMark(q, found, mark);
            }
        }

        // The deleted transfer's evaluations go to the latest-starting current row of the stay.
        q.clear();
        q.add(QStringLiteral("SELECT \"NTKNO\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NNTKNO\" = :NNTKNO AND \"NKBN\" = 1"));
        q.add(QStringLiteral(" ORDER BY \"NYUDTM\" DESC"));
        q.setInt(QStringLiteral("NNTKNO"), NNTKNO);
        if (q.open().isEmpty())
            throw db::DbError(QStringLiteral("RIV2"), QStringLiteral("no stay row"));
        const int last = q.asInt(QStringLiteral("NTKNO"));
        q.close();
        // Unlike CancelAdmission, evaluations here are moved rather than marked deleted, in both
        // tables and whatever their NKBN.
        for (const char *table : {"D_INPDT", "D_INPDTK"}) {
            q.clear();
            q.add(QStringLiteral("UPDATE \"RIV2\".\"%1\" SET \"NTKNO\" = :NEWNTKNO, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID")
                      .arg(QLatin1String(table)));
            q.add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO"));
            q.setInt(QStringLiteral("NEWNTKNO"), last);
            q.setStr(QStringLiteral("UPDUSERID"), gstrUserID, 24);
            q.setInt(QStringLiteral("NTKNO"), NTKNO);
            q.execSql();
        }
        ReassignStay(NNTKNO);
        conn().commitTrans();
    } catch (const std::exception &) {
        return failed(QStringLiteral("転入取消に失敗しました。"));
    }
    return true;
}

}  // namespace cancel
