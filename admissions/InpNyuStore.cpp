/*
 * Implements the admission-input operations on one shared connection: reading two settings,
 * loading the current admission row into TNyuState, validating and locking a new or corrected
 * admission, testing the dialog for changes, and saving. FintKNO selects the mode throughout: zero
 * means a new admission, and any other value means a correction of the row that LoadAdmissionRow
 * read. ValidateAndLockAdmission begins the transaction, and when it passes it leaves the
 * transaction open with its row locks held. SaveAdmission must then follow on the same connection,
 * and it either commits or rolls back. A stop or refusal ends the sequence before anything is
 * written.
 */
#include "InpNyuStore.h"

#include "CommonU.h"
#include "EvalRulesU.h"
#include "ui/Ui.h"

using stay::TCheck;
using stay::TField;

namespace nyu {

// Used as the dialog title for every refusal and confirmation in this file.
const QString kCaption = QStringLiteral("入院入力");

namespace {

// Every query and the transaction go through this one connection, so the transaction that
// validation begins is the one that SaveAdmission commits.
db::Connection &conn() { return dmMAIN->ADOCPOST; }

// Used for user cancellations after beginTrans: it rolls back the open transaction first, then
// returns a stop that puts focus on f.
TCheck stopRolledBack(TField f)
{
    conn().rollbackQuietly();
    return TCheck::stop(f);
}

const QString kMsgAdmissionLocked = QStringLiteral("この入院情報は他で使用中のためロックされています。現在登録できません。");

// The patient's current master row locked until the admission commits
// (LockPatientRow). False when the row is held elsewhere or was replaced
// meanwhile.
bool lockPatient(db::Query &q, int ID)
{
    // Only a lock failure becomes false. Any other database error is rethrown and reaches the
    // caller's catch-all, which rolls back and rethrows.
    try {
        return LockPatientRow(q, ID);
    } catch (const db::DbError &e) {
        if (!e.isLockFailure())
            throw;
        return false;
    }
}

}  // namespace

void ReadSettings(TNyuState &s)
{
    s.FHY2 = stay::ReadMethodTwo();
    db::Query q(conn());
    q.add(QStringLiteral("SELECT \"NUM1\", \"NUM2\" FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 30"));
    // isEmpty is tested before asInt, so a missing code-30 row gives 0. For example, NUM1 = 1 with
    // NUM2 = 5 gives 5, and NUM1 = 0 gives 0 whatever NUM2 holds.
    s.FSKACD = !q.open().isEmpty() && q.asInt(QStringLiteral("NUM1")) == 1 ? q.asInt(QStringLiteral("NUM2")) : 0;
}

bool LoadAdmissionRow(TNyuState &s)
{
    db::Query q(conn());
    // Only a row with NYUKBN 1 and NKBN 1 is loaded, so a number whose current row has another
    // NYUKBN reads as missing and returns false.
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = :NTKNO AND \"NYUKBN\" = 1 AND \"NKBN\" = 1"));
    q.setInt(QStringLiteral("NTKNO"), s.FintKNO);
    if (q.open().isEmpty())
        return false;
    const TrecNTDATA r = stay::readRecord(q.data());
    // The whole row is kept so that step 14 of ValidateAndLockAdmission can compare the locked row
    // with the copy the dialog was filled from.
    s.FNTDATA_Moto = r;
    s.FintRNO = r.RNO;
    s.FID = r.ID;
    s.FNNTKNO = r.NNTKNO;
    s.Fndtm = r.NYUDTM;
    s.Ftdtm = r.TAIDTM;
    s.Ftaikbn = r.TAIKBN;
    s.Fdkbn = r.DKBN;
    s.Fka = r.KACD;
    s.Fbyo = r.BYOCD;
    s.Froom = r.ROOMNO;
    s.Fbksyu = r.BKSYU;
    s.Fkaikbn = r.KAIKBN;
    s.Fjogai = r.JOGAI == 1;
    s.Fjriyu = r.JRIYU;
    s.FKHKBN = r.KHKBN == 1;
    s.Fbiko = q.asStr(QStringLiteral("BIKO"));
    return true;
}

bool PatientHasOpenStay(int ID)
{
    db::Query q(conn());
    // Any current row of the patient with TAIKBN 0 counts, whatever its admission time.
    q.add(QStringLiteral("SELECT \"NTKNO\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"ID\" = :ID AND \"TAIKBN\" = 0 AND \"NKBN\" = 1"));
    q.setInt(QStringLiteral("ID"), ID);
    return !q.open().isEmpty();
}

bool CheckRoomForAdmission(const TNyuInput &in)
{
    // Passes -1 in the place where CheckRoomForTransfer passes the patient's sex, or 99.
    return stay::CheckRoom(kCaption, in.BYOCD, in.ROOMNO, in.NYUDTM, in.ID, -1,
                           QStringLiteral("病室定員数を超えますが入院させてよろしいですか？"));
}

TCheck ValidateAndLockAdmission(TNyuState &s, const TNyuInput &in)
{
    // Nonzero FintKNO means the loaded row is being corrected, and this decides which of steps 9
    // to 14 run.
    const bool correction = s.FintKNO != 0;
    // 1-5: the fields.
    if (in.ID == 0)
        return stay::Refuse(kCaption, QStringLiteral("患者番号未入力です。"), TField::ID, false, false);
    // Steps 1 to 6 run before any transaction, so a refusal there leaves nothing to undo.
    stay::TPatient patient;
    if (!stay::LoadPatient(in.ID, patient))
        return stay::Refuse(kCaption, QStringLiteral("存在しない患者番号です。"), TField::ID, false, false);
    if (!in.NYUDTM.isValid())
        return stay::Refuse(kCaption, QStringLiteral("入院日時未入力です。"), TField::Date, false, false);
    if (!in.hasKA)
        return stay::Refuse(kCaption, QStringLiteral("診療科の登録がされていないため入院登録できません。"), TField::KA, false, false);
    if (!in.hasBYO)
        return stay::Refuse(kCaption, QStringLiteral("病棟の登録がされていないため入院登録できません。"), TField::BYO, false, false);
    if (!in.hasROOM)
        return stay::Refuse(kCaption, QStringLiteral("部屋の登録がされていないため入院登録できません。"), TField::ROOM, false, false);
    if (IsFixedDate(in.NYUDTM))
        return stay::Refuse(kCaption, stay::kMsgFixedDate, TField::Date, false, false);
    // 6: exclusion questions.
    TField focus = TField::None;
    if (!stay::AskExclusionQuestions(kCaption, GetRevisionIndex(in.NYUDTM), s.FHY2, in.KANM, in.BKSYU, in.JOGAI,
                                     in.JRIYU, focus))
        return TCheck::stop(focus);
    // 7-8: the transaction.
    if (conn().inTransaction())
        return stay::Refuse(kCaption, QStringLiteral("この入院情報は他で使用中のためロックされています。更新できません。"), TField::None, true,
                      false);
    // From here on, user cancellations go through stopRolledBack, and any escaping exception is
    // rolled back and rethrown by the outer catch.
    conn().beginTrans();
    db::Query q(conn());
    // Text form of the admission time, passed with length 19 and compared against
    // TO_CHAR(...,'YYYY-MM-DD HH24:MI:SS'). The fixed-width text sorts in the same order as the
    // times.
    const QString nyu = stay::dbTime(in.NYUDTM);
    try {
        // 9: the admission row.
        if (correction) {
            try {
                q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_NTDATA\""));
                // NOWAIT makes a row held elsewhere fail at once with a DbError instead of
                // blocking. The result set is discarded, because only the lock matters.
                q.add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO AND \"NYUKBN\" = 1 AND \"NKBN\" = 1 FOR UPDATE NOWAIT"));
                q.setInt(QStringLiteral("NTKNO"), s.FintKNO);
                q.open();
                q.close();
            } catch (const db::DbError &e) {
                return stay::RefuseLocked(e, kCaption, kMsgAdmissionLocked);
            }
        }
        // 10: a moved time, or another patient (who may hold an open stay).
        if (correction && (in.NYUDTM != s.Fndtm || in.ID != s.FID)) {
            // When the patient changes, the new patient's master row is locked as well; the
            // previous patient is not locked here.
            if (in.ID != s.FID && !lockPatient(q, in.ID))
                return stay::Refuse(kCaption, kMsgAdmissionLocked, TField::None);
            // A stay that is already closed may only move its admission strictly before its
            // discharge. An equal time is refused.
            if (s.Ftaikbn != 0 && !(in.NYUDTM < s.Ftdtm))
                return stay::Refuse(kCaption, QStringLiteral("入院日時が退出日時以降になっています。"), TField::Date);
            q.clear();
            q.add(QStringLiteral("SELECT \"NTKNO\", \"NYUDTM\" FROM \"RIV2\".\"D_NTDATA\""));
            q.add(QStringLiteral(" WHERE \"ID\" = :ID AND \"NKBN\" = 1 AND \"NTKNO\" <> :NTKNO AND \"TAIKBN\" = 0"));
            // Finds the target patient's other open stays admitted at or before the new time.
            q.add(QStringLiteral("   AND TO_CHAR(\"NYUDTM\",'YYYY-MM-DD HH24:MI:SS') <= :NYUDTM ORDER BY \"NYUDTM\""));
            q.setInt(QStringLiteral("ID"), in.ID);
            q.setInt(QStringLiteral("NTKNO"), s.FintKNO);
            q.setStr(QStringLiteral("NYUDTM"), nyu, 19);
            const db::Dataset open = q.open();
            for (int i = 0; i < open.recordCount(); ++i) {
                // While this stay is still open, every such row means a second open stay for the
                // patient, and each one is confirmed in turn. For a closed stay, only an admission
                // at exactly the same time is refused.
                if (s.Ftaikbn == 0) {
                    const QString msg = QStringLiteral("入院中の登録データが存在します。入院管理番号:")
                                        + open.value(i, QStringLiteral("NTKNO")).toString()
                                        + QStringLiteral("\r\n同一患者で入院中データが複数存在する矛盾が発生します。"
                                                         "\r\n登録した場合、退院日時の入力等を正しく行い早急にデータ矛盾の解消が必要です。"
                                                         "\r\nよろしいですか？");
                    if (!Ui::confirm(msg, QStringLiteral("RIV2")))
                        return stopRolledBack(TField::Date);
                } else if (open.value(i, QStringLiteral("NYUDTM")).toDateTime() == in.NYUDTM) {
                    return stay::Refuse(kCaption, QStringLiteral("修正中の入院日時に既に入院中の登録データが存在します。"), TField::Date);
                }
            }
            // Moving the admission later counts evaluations from the old time to the new one,
            // inclusive at both ends. For example, old 09:00:00 and new 10:00:00 includes an entry
            // at 10:00:00.
            if (in.NYUDTM > s.Fndtm) {
                q.clear();
                q.add(QStringLiteral("SELECT COUNT(*) AS CNT FROM \"RIV2\".\"D_INPDT\""));
                q.add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
                q.add(QStringLiteral("   AND TO_CHAR(\"NDTM\",'YYYY-MM-DD HH24:MI:SS') BETWEEN :FROMDTM AND :TODTM"));
                q.setInt(QStringLiteral("NTKNO"), s.FintKNO);
                q.setStr(QStringLiteral("FROMDTM"), stay::dbTime(s.Fndtm), 19);
                q.setStr(QStringLiteral("TODTM"), nyu, 19);
                if (q.open().asInt(QStringLiteral("CNT")) > 0
                    && !Ui::confirm(QStringLiteral("今回の時間修正により削除される入力済必要度が存在します。\r\nよろしいですか？"),
                                    kCaption))
                    return stopRolledBack(TField::Date);
            }
        }
        // 11: another kind.
        if (correction && in.BKSYU != s.Fbksyu
            && !Ui::confirm(QStringLiteral("評価種別を変更した場合、変更前の評価種別で入力済の場合、有効な評価種別での入力が必要です。"
                                           "\r\nよろしいですか？"),
                            kCaption))
            return stopRolledBack(TField::BKSYU);
        // 12: a new admission against the patient's stays.
        if (!correction) {
            // A new admission locks the patient before reading the patient's stays, so two
            // workstations cannot both pass this check.
            if (!lockPatient(q, in.ID))
                return stay::Refuse(kCaption, kMsgAdmissionLocked, TField::None);
            q.clear();
            q.add(QStringLiteral("SELECT \"NYUDTM\", \"TAIDTM\", \"TAIKBN\" FROM \"RIV2\".\"D_NTDATA\""));
            q.add(QStringLiteral(" WHERE \"ID\" = :ID AND \"NKBN\" = 1 ORDER BY \"NYUDTM\""));
            q.setInt(QStringLiteral("ID"), in.ID);
            const db::Dataset rows = q.open();
            bool laterOpen = false;
            // An open stay admitted before the new time is refused outright; one admitted at or
            // after it only sets laterOpen. A closed stay is refused when the new time lies within
            // its admission and discharge, both ends inclusive. For example, a stay closed 1st
            // 10:00 to 5th 10:00 blocks a new admission at 5th 10:00. A closed row with an invalid
            // TAIDTM never clashes.
            for (int i = 0; i < rows.recordCount(); ++i) {
                const QDateTime from = rows.value(i, QStringLiteral("NYUDTM")).toDateTime();
                const QDateTime to = rows.value(i, QStringLiteral("TAIDTM")).toDateTime();
                if (rows.value(i, QStringLiteral("TAIKBN")).toInt() == 0) {
                    if (from < in.NYUDTM)
                        return stay::Refuse(kCaption, QStringLiteral("既に入院中の登録データが存在します。"), TField::Date);
                    laterOpen = true;
                } else if (from <= in.NYUDTM && to.isValid() && in.NYUDTM <= to) {
                    return stay::Refuse(kCaption, QStringLiteral("指定日時に既に入院中の登録データが存在します。"), TField::Date);
                }
            }
            // Asked once after the loop, however many later open stays were found.
            if (laterOpen
                && !Ui::confirm(QStringLiteral("今回の入院日時以降に入院中のデータが存在します。\r\n"
                                               "同一患者で入院中データが複数存在する矛盾が発生します。\r\n"
                                               "登録した場合、退院日時の入力等を正しく行い早急にデータ矛盾の解消が必要です。\r\n"
                                               "よろしいですか？"),
                                kCaption))
                return stopRolledBack(TField::Date);
        }
        // 13: beds.
        if (gblnOpt1 && !CheckRoomForAdmission(in))
            return stopRolledBack(TField::None);
        // 14: the row again, compared with the loaded copy, and its evaluations.
        if (correction) {
            try {
                // LockUnchanged returns a refusal when the locked row no longer matches
                // FNTDATA_Moto, so edits made elsewhere since loading are not overwritten.
                // LockStayForReassign follows within the same transaction.
                if (auto refused = stay::LockUnchanged(q, kCaption, s.FintKNO, 0, s.FNTDATA_Moto))
                    return *refused;
                LockStayForReassign(q, s.FintKNO);
            } catch (const db::DbError &e) {
                return stay::RefuseLocked(e, kCaption, stay::kMsgEvalLocked, true);
            }
        }
    } catch (...) {
        // Rolls back on any exception, then rethrows it unchanged.
        conn().rollbackQuietly();
        throw;
    }
    return TCheck::pass();
}

bool AdmissionChanged(const TNyuState &s, const TNyuInput &in)
{
    // A new admission always counts as changed.
    if (s.FintKNO == 0)
        return true;
    if (in.ID != s.FID || in.NYUDTM != s.Fndtm || in.KACD != s.Fka || in.BYOCD != s.Fbyo || in.ROOMNO != s.Froom)
        return true;
    // JRIYU counts only while exclusion is on. For example, a different JRIYU with JOGAI false is
    // no change.
    if (in.JOGAI != s.Fjogai || (in.JOGAI && in.JRIYU != s.Fjriyu))
        return true;
    // KAIKBN counts only when the kind is 4.
    if (in.BIKO != s.Fbiko || in.BKSYU != s.Fbksyu || (in.BKSYU == 4 && in.KAIKBN != s.Fkaikbn))
        return true;
    return in.KHKBN != s.FKHKBN;
}

bool SaveAdmission(TNyuState &s, const TNyuInput &in)
{
    const bool correction = s.FintKNO != 0;
    // The old numbers are restored after a failure, so a later attempt works from the loaded row
    // rather than from numbers taken by the rolled-back attempt.
    const int oldKNO = s.FintKNO;
    const int oldRNO = s.FintRNO;
    // Names the last stage reached, and is appended to the failure message.
    QString step = QStringLiteral("Step-2");
    try {
        db::Query q(conn());
        if (correction) {
            // A correction marks the current version with 2 before inserting the next version. A
            // changed patient moves the rows sharing FNNTKNO to in.ID.
            MarkStayVersion(q, s.FintKNO, s.FintRNO, 2);
            if (in.ID != s.FID)
                MoveStayToPatient(q, s.FNNTKNO, in.ID);
        } else {
            s.FintKNO = NextStayNumber(q);
        }
        step = QStringLiteral("Step-3");
        // Both a new and a corrected stay get their version number from NextStayVersion on the
        // same number.
        s.FintRNO = NextStayVersion(q, s.FintKNO);
        step = QStringLiteral("Step-4");
        TrecNTDATA r;
        r.NTKNO = s.FintKNO;
        r.RNO = s.FintRNO;
        r.ID = in.ID;
        r.NYUDTM = in.NYUDTM;
        // An open stay stores no discharge time; a closed one keeps the loaded time.
        r.TAIDTM = s.Ftaikbn == 0 ? QDateTime() : s.Ftdtm;
        r.KACD = in.KACD;
        r.JOGAI = in.JOGAI ? 1 : 0;
        r.BIKO = in.BIKO.trimmed();
        r.NYUKBN = 1;
        r.TAIKBN = s.Ftaikbn;
        r.DKBN = s.Fdkbn;
        r.BYOCD = in.BYOCD;
        r.ROOMNO = in.ROOMNO;
        r.BKSYU = in.BKSYU;
        // NNTKNO is set to the row's own number, both for a new admission and for a correction.
        r.NNTKNO = s.FintKNO;
        // ZAIKBN and TKKBN carry over from the loaded row on a correction, and start at 0 for a
        // new admission.
        r.ZAIKBN = correction ? s.FNTDATA_Moto.ZAIKBN : 0;
        r.TKKBN = correction ? s.FNTDATA_Moto.TKKBN : 0;
        // Only kinds 3 and 4 keep KAIKBN and get NKKBN 1. For example, BKSYU 2 stores KAIKBN 0
        // whatever the input holds.
        const bool period = in.BKSYU == 3 || in.BKSYU == 4;
        r.KAIKBN = period ? in.KAIKBN : 0;
        r.NKKBN = period ? 1 : 0;
        r.KHKBN = in.KHKBN ? 1 : 0;
        r.JRIYU = in.JOGAI ? in.JRIYU : 0;
        InsertStayRow(q, r);
        step = QStringLiteral("Step-5");
        // ReassignStay runs inside the transaction, so its work commits or rolls back together
        // with the inserted row.
        ReassignStay(s.FintKNO);
        conn().commitTrans();
    } catch (const std::exception &) {
        // Any std::exception from the writes rolls back, restores the numbers and reports the last
        // step reached.
        conn().rollbackQuietly();
        s.FintKNO = oldKNO;
        s.FintRNO = oldRNO;
        Ui::error(QStringLiteral("登録に失敗しました。:") + step, kCaption);
        return false;
    }
    return true;
}

}  // namespace nyu
