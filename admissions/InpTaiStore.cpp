/*
 * Implements the discharge-input operations: loading a stay row with its header, listing the
 * discharge destinations valid on a day, validating and locking, testing for changes, and saving.
 * LoadDischargeRow fills TTaiState, whose FblnUPD separates a first discharge from a correction of
 * one already stored. ValidateAndLockDischarge opens the transaction, takes the row and evaluation
 * locks, and may already update evaluation times inside it. When it passes, it leaves the
 * transaction open for SaveDischarge, which commits or rolls back. User cancellations after
 * beginTrans roll back before returning.
 */
#include "InpTaiStore.h"

#include "CommonU.h"
#include "EvalRulesU.h"
#include "ui/Ui.h"

using stay::TCheck;
using stay::TField;

namespace tai {

const QString kCaption = QStringLiteral("退院入力");
// Refusal for a row whose TAIKBN is 2 when validation starts.
const QString kMsgTransferredOut =
    QStringLiteral("この入院情報は既に転出済みのため退院登録できません。一度終了し必要に応じて再処理してください。");

namespace {

// Validation and save share this connection's transaction.
db::Connection &conn() { return dmMAIN->ADOCPOST; }

}  // namespace

bool LoadDischargeRow(TTaiState &s)
{
    s.FHY2 = stay::ReadMethodTwo();
    if (!stay::LoadStretchHeader(s.FintNTKNO, s.header))
        return false;
    const TrecNTDATA &r = s.header.row;
    s.FNTDATA_Moto = r;
    s.Fndtm = r.NYUDTM;
    s.FintNNTKNO = r.NNTKNO;
    s.Fjogai = r.JOGAI == 1;
    // Fjriyu is kept only when the row has exclusion set, and is 0 otherwise.
    s.Fjriyu = s.Fjogai ? r.JRIYU : 0;
    s.Fbksyu = r.BKSYU;
    // Any nonzero TAIKBN counts as a stored discharge, and only then are the discharge fields
    // copied. Otherwise they keep whatever s already held.
    s.FblnUPD = r.TAIKBN != 0;
    if (s.FblnUPD) {
        s.Ftdtm = r.TAIDTM;
        s.Fdkbn = r.DKBN;
        s.Fbiko = r.BIKO;
        s.Fzaikbn = r.ZAIKBN;
    }
    return true;
}

QVector<stay::TCodeItem> LoadDischargeDestinations(TTaiState &s, const QDate &day)
{
    QVector<stay::TCodeItem> out;
    db::Query q(conn());
    q.add(QStringLiteral("SELECT \"TSCD\", \"TSNM\", \"YDTESTR\", \"YDTEEND\" FROM \"RIV2\".\"M_TAISAKI\""));
    // The day is compared as yyyyMMdd text, inclusive at both validity ends.
    q.add(QStringLiteral(" WHERE :DTE BETWEEN TO_CHAR(\"YDTESTR\",'YYYYMMDD') AND TO_CHAR(\"YDTEEND\",'YYYYMMDD')"));
    q.add(QStringLiteral(" ORDER BY \"TSCD\""));
    q.setStr(QStringLiteral("DTE"), day.toString(QStringLiteral("yyyyMMdd")), 8);
    const db::Dataset &d = q.open();
    // Only the first row's validity, the one with the lowest TSCD, is recorded. An empty result
    // leaves FYDTESTR and FYDTEEND unchanged.
    if (!d.isEmpty()) {
        s.FYDTESTR = d.value(0, QStringLiteral("YDTESTR")).toDateTime().toLocalTime().date();
        s.FYDTEEND = d.value(0, QStringLiteral("YDTEEND")).toDateTime().toLocalTime().date();
    }
    for (int i = 0; i < d.recordCount(); ++i)
        out.push_back({d.value(i, QStringLiteral("TSCD")).toInt(), d.value(i, QStringLiteral("TSNM")).toString()});
    return out;
}

TCheck ValidateAndLockDischarge(TTaiState &s, const TTaiInput &in)
{
    // A row another workstation transferred out after the list was read:
    // discharging it would reopen it and leave its successor behind it.
    if (s.FNTDATA_Moto.TAIKBN == 2)
        return stay::Refuse(kCaption, kMsgTransferredOut, TField::None, true, false);
    if (!in.TDTM.isValid())
        return stay::Refuse(kCaption, QStringLiteral("退院日時未入力です。"), TField::Date, false, false);
    if (!(in.TDTM > s.Fndtm))
        return stay::Refuse(kCaption, QStringLiteral("現在入室以前の退院日時は指定できません。"), TField::Date, false, false);
    if (IsFixedDate(in.TDTM))
        return stay::Refuse(kCaption, stay::kMsgFixedDate, TField::Date, false, false);
    // Without a destination the row could not be stored.
    if (!in.DKBN && !in.hasZAI)
        return stay::Refuse(kCaption, QStringLiteral("退院先が選択されていません。"), TField::ZAIKBN, false, false);
    {
        // The patient's next stay must begin after this one ends.
        db::Query q(conn());
        // Counts the patient's other stays (with a different NNTKNO) admitted after this admission
        // and no later than the new discharge. For example, with admission 1st 10:00 and another
        // stay at 8th 09:00, a discharge at 8th 09:00 is refused and one at 8th 08:59 passes.
        q.add(QStringLiteral("SELECT COUNT(*) AS CNT FROM \"RIV2\".\"D_NTDATA\""));
        q.add(QStringLiteral(" WHERE \"ID\" = :ID AND \"NKBN\" = 1 AND \"NNTKNO\" <> :NNTKNO"));
        q.add(QStringLiteral("   AND TO_CHAR(\"NYUDTM\",'YYYY-MM-DD HH24:MI:SS') > :GNDTM"));
        q.add(QStringLiteral("   AND TO_CHAR(\"NYUDTM\",'YYYY-MM-DD HH24:MI:SS') <= :TAIDTM"));
        q.setInt(QStringLiteral("ID"), s.FNTDATA_Moto.ID);
        q.setInt(QStringLiteral("NNTKNO"), s.FintNNTKNO);
        q.setStr(QStringLiteral("GNDTM"), stay::dbTime(s.Fndtm), 19);
        q.setStr(QStringLiteral("TAIDTM"), stay::dbTime(in.TDTM), 19);
        if (q.open().asInt(QStringLiteral("CNT")) > 0)
            return stay::Refuse(kCaption, QStringLiteral("退院日時が同一患者の次の入院日時以降になっています。"), TField::Date, false, false);
    }
    // Refuses rather than nesting a transaction on the shared connection.
    if (conn().inTransaction())
        return stay::Refuse(kCaption, QStringLiteral("この退院情報は他で使用中のためロックされています。更新できません。"), TField::None, true,
                      false);
    TField focus = TField::None;
    // Asked before beginTrans, so cancelling here has nothing to roll back.
    if (!stay::AskExclusionQuestions(kCaption, GetRevisionIndex(in.TDTM), s.FHY2, s.header.KANM, s.Fbksyu, in.JOGAI,
                                     in.JRIYU, focus))
        return TCheck::stop(focus);

    conn().beginTrans();
    db::Query q(conn());
    // The explicit NOWAIT lock is taken only for rows with NYUKBN 1; LockUnchanged below runs for
    // every row.
    if (s.FNTDATA_Moto.NYUKBN == 1) {
        try {
            q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_NTDATA\""));
            q.add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO AND \"NYUKBN\" = 1 AND \"NKBN\" = 1 FOR UPDATE NOWAIT"));
            q.setInt(QStringLiteral("NTKNO"), s.FintNTKNO);
            q.open();
            q.close();
        } catch (const db::DbError &e) {
            // RefuseLocked turns the DbError into a locked-row refusal with this message.
            return stay::RefuseLocked(e, kCaption, QStringLiteral("この入院情報は他で使用中のためロックされています。現在登録できません。"));
        }
    }
    // The row and its evaluations are locked before any evaluation is
    // asked about or moved, so nothing waits on another workstation.
    try {
        if (auto refused = stay::LockUnchanged(q, kCaption, s.FintNTKNO, 0, s.FNTDATA_Moto))
            return *refused;
        LockStayForReassign(q, s.FintNNTKNO);
    } catch (const db::DbError &e) {
        return stay::RefuseLocked(e, kCaption, stay::kMsgEvalLocked, true);
    }

    // Day and minute texts of the discharge in local time, matching the TO_CHAR formats used
    // below.
    const QString day = in.TDTM.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
    const QString minute = in.TDTM.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    try {
        q.clear();
        q.add(QStringLiteral("SELECT COUNT(*) AS CNT FROM \"RIV2\".\"D_INPDT\""));
        // Counts evaluations dated after the discharge day by date text alone. Here they are only
        // counted and confirmed.
        q.add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1 AND TO_CHAR(\"NDTM\",'YYYY-MM-DD') > :DTE"));
        q.setInt(QStringLiteral("NTKNO"), s.FintNTKNO);
        q.setStr(QStringLiteral("DTE"), day, 10);
        if (q.open().asInt(QStringLiteral("CNT")) > 0
            && !Ui::confirm(QStringLiteral("退院日翌日以降の評価が入力されています。\r\n評価は削除されますがよろしいですか？"),
                            kCaption)) {
            conn().rollbackQuietly();
            return TCheck::stop(TField::Date);
        }
        q.clear();
        q.add(QStringLiteral("SELECT COUNT(*) AS CNT FROM \"RIV2\".\"D_INPDT\""));
        q.add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
        q.add(QStringLiteral("   AND TO_CHAR(\"NDTM\",'YYYY-MM-DD HH24:MI:SS') BETWEEN :FROMDTM AND :TODTM"));
        q.setInt(QStringLiteral("NTKNO"), s.FintNTKNO);
        // The count covers evaluations on the discharge day strictly after the discharge minute.
        // For example, a discharge at 14:30 checks 14:30:01 to 23:59:59.
        q.setStr(QStringLiteral("FROMDTM"), minute + QStringLiteral(":01"), 19);
        q.setStr(QStringLiteral("TODTM"), day + QStringLiteral(" 23:59:59"), 19);
        if (q.open().asInt(QStringLiteral("CNT")) > 0) {
            const Ui::Answer a = Ui::askYesNoCancel(QStringLiteral("退院日当日に退院時刻以降の評価が入力されています。\r\n"
                                                                   "評価時刻を退院時刻にしますか？\r\n"
                                                                   "(いいえを選択した場合は評価は削除されます)"),
                                                    kCaption);
            if (a == Ui::Answer::Cancel) {
                conn().rollbackQuietly();
                return TCheck::stop(TField::Date);
            }
            // Yes moves those evaluations to the discharge minute at :00. The UPDATE range starts
            // at :00, so entries already at exactly that minute are rewritten to the same time. No
            // leaves them untouched here.
            if (a == Ui::Answer::Yes) {
                try {
                    q.clear();
                    q.add(QStringLiteral("UPDATE \"RIV2\".\"D_INPDT\" SET \"NDTM\" = TO_TIMESTAMP(:NDTM,'YYYY-MM-DD HH24:MI:SS'),"));
                    q.add(QStringLiteral("  \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
                    q.add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
                    q.add(QStringLiteral("   AND TO_CHAR(\"NDTM\",'YYYY-MM-DD HH24:MI:SS') BETWEEN :FROMDTM AND :TODTM"));
                    q.setStr(QStringLiteral("NDTM"), minute + QStringLiteral(":00"), 19);
                    q.setStr(QStringLiteral("UPDUSERID"), gstrUserID, 24);
                    q.setInt(QStringLiteral("NTKNO"), s.FintNTKNO);
                    q.setStr(QStringLiteral("FROMDTM"), minute + QStringLiteral(":00"), 19);
                    q.setStr(QStringLiteral("TODTM"), day + QStringLiteral(" 23:59:59"), 19);
                    q.execSql();
                } catch (const db::DbError &) {
                    // A failed time update rolls back and stops without passing the error on.
                    conn().rollbackQuietly();
                    Ui::error(QStringLiteral("評価時刻変更に失敗しました。"), kCaption);
                    return TCheck::stop(TField::None);
                }
            }
        }
    } catch (...) {
        // Any other exception rolls back and is rethrown.
        conn().rollbackQuietly();
        throw;
    }
    return TCheck::pass();
}

bool DischargeChanged(const TTaiState &s, const TTaiInput &in)
{
    // A first discharge always counts as changed.
    if (!s.FblnUPD)
        return true;
    // The DKBN flag is compared with Fdkbn == 1, so any other stored value reads as unset.
    if (in.TDTM != s.Ftdtm || in.DKBN != (s.Fdkbn == 1) || in.BIKO != s.Fbiko || in.ZAIKBN != s.Fzaikbn)
        return true;
    return in.JOGAI != s.Fjogai || (in.JOGAI && in.JRIYU != s.Fjriyu);
}

bool SaveDischarge(TTaiState &s, const TTaiInput &in)
{
    try {
        db::Query q(conn());
        // A correction first undoes the stored discharge. The current row is read under lock,
        // marked with 2, and inserted again as a new version with TAIKBN 0 and no discharge time.
        // CloseStretchAsDischarge then closes that reopened version.
        if (s.FblnUPD) {
            const db::Dataset &d = LockCurrentStretch(q, s.FintNTKNO);
            if (d.isEmpty())
                throw db::DbError(QStringLiteral("RIV2"), QStringLiteral("no current row"));
            TrecNTDATA r = stay::readRecord(d);
            q.close();
            MarkCurrentStretch(2, q, s.FintNTKNO);
            r.RNO = NextStayVersion(q, s.FintNTKNO);
            r.TAIDTM = QDateTime();
            r.TAIKBN = 0;
            InsertStayRow(q, r);
        }
        TDischarge d;
        d.TAIDTM = in.TDTM;
        d.BIKO = in.BIKO;
        d.DKBN = in.DKBN ? 1 : 0;
        // When DKBN is set, ZAIKBN 990 is stored instead of the selected destination.
        d.ZAIKBN = in.DKBN ? 990 : in.ZAIKBN;
        // TKKBN is 1 only for kinds 3 and 4, judged by the loaded kind.
        d.TKKBN = s.Fbksyu == 3 || s.Fbksyu == 4 ? 1 : 0;
        d.JOGAI = in.JOGAI ? 1 : 0;
        d.JRIYU = in.JOGAI ? in.JRIYU : 0;
        CloseStretchAsDischarge(q, s.FintNTKNO, d);
        // Reassigned on NNTKNO inside the transaction, then committed together with the close.
        ReassignStay(s.FintNNTKNO);
        conn().commitTrans();
    } catch (const std::exception &) {
        conn().rollbackQuietly();
        Ui::error(QStringLiteral("登録に失敗しました。"), kCaption);
        return false;
    }
    return true;
}

}  // namespace tai
