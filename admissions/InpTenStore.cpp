/*
 * Implements the transfer-in operations. A source row (FintMNTKNO) is closed by the transfer, and
 * an arrival row (FintSNTKNO) is inserted, or corrected when FintSNTKNO is nonzero.
 * LoadTransferRows fills TTenState from both rows. The lookup helpers derive the entry and exit
 * marks NKKBN and TKKBN from earlier rows sharing NNTKNO. ValidateAndLockTransfer checks the
 * input, opens the transaction and locks both rows, leaving the transaction open for SaveTransfer.
 * SaveTransfer closes the source one second before the arrival, inserts the arrival version and
 * commits.
 */
#include "InpTenStore.h"

#include "CommonU.h"
#include "EvalRulesU.h"
#include "ui/Ui.h"

using stay::TCheck;
using stay::TField;

namespace ten {

const QString kCaption = QStringLiteral("転入入力");
// Refusal for a new transfer whose source row is no longer open.
const QString kMsgSourceClosed =
    QStringLiteral("この入院情報は既に転出又は退院済みのため転入できません。一度終了し必要に応じて再処理してください。");

namespace {

// Used when the arrival version being corrected was not found at load, or no longer matches under
// lock.
const QString kMsgArrivalDeleted = QStringLiteral("この転入情報は他で削除されました。更新できません。");

db::Connection &conn() { return dmMAIN->ADOCPOST; }

QString stamp14(const QDateTime &t)
{
    // A 14-digit local stamp matching TO_CHAR 'YYYYMMDDHH24MISS', so a text < compares the times
    // in order.
    return t.toLocalTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

// Kind of the current row of the stay that begins right after `end`; -1
// when there is none.
int nextKind(int NNTKNO, const QDateTime &end)
{
    db::Query q(conn());
    q.add(QStringLiteral("SELECT \"BKSYU\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NNTKNO\" = :NNTKNO AND \"NKBN\" = 1"));
    q.add(QStringLiteral("   AND TO_CHAR(\"NYUDTM\",'YYYY-MM-DD HH24:MI:SS') = :NYUDTM"));
    q.setInt(QStringLiteral("NNTKNO"), NNTKNO);
    // The next stay starts one second after end, matching the way SaveTransfer closes a source at
    // the arrival minus one second. For example, an end of 10:29:59 looks for a row at 10:30:00.
    q.setStr(QStringLiteral("NYUDTM"), stay::dbTime(end.addSecs(1)), 19);
    return q.open().isEmpty() ? -1 : q.asInt(QStringLiteral("BKSYU"));
}

}  // namespace

bool LoadTransferRows(TTenState &s)
{
    s.FHY2 = stay::ReadMethodTwo();
    if (!stay::LoadStretchHeader(s.FintMNTKNO, s.source))
        return false;
    const TrecNTDATA &m = s.source.row;
    s.FNTDATA_Moto = m;
    s.FID = m.ID;
    s.FSEX = s.source.SEX;
    s.Fmbksyu = m.BKSYU;
    s.Fmjogai = m.JOGAI == 1;
    s.Fmjriyu = m.JRIYU;
    s.FmByoCD = m.BYOCD;
    s.FmRoomNo = m.ROOMNO;
    s.FmKACD = m.KACD;
    s.Fgndtm = m.NYUDTM;
    s.FintNNTKNO = m.NNTKNO;
    s.sakiLoaded = false;
    // A correction loads exactly the version FintSNTKNO/FintSRNO. If that version is gone,
    // sakiLoaded stays false and validation refuses later.
    if (s.FintSNTKNO != 0) {
        db::Query q(conn());
        q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = :NTKNO AND \"RNO\" = :RNO AND \"NKBN\" = 1"));
        q.setInt(QStringLiteral("NTKNO"), s.FintSNTKNO);
        q.setInt(QStringLiteral("RNO"), s.FintSRNO);
        if (!q.open().isEmpty()) {
            const TrecNTDATA r = stay::readRecord(q.data());
            s.FNTDATA_Saki = r;
            s.sakiLoaded = true;
            s.Fndtm = r.NYUDTM;
            s.Ftdtm = r.TAIDTM;
            s.Ftaikbn = r.TAIKBN;
            s.Fdkbn = r.DKBN;
            s.Fbksyu = r.BKSYU;
            s.Fka = r.KACD;
            s.Fbyo = r.BYOCD;
            s.Froom = r.ROOMNO;
            s.Fbiko = q.asStr(QStringLiteral("BIKO"));
            s.Fjogai = r.JOGAI == 1;
            s.Fjriyu = r.JRIYU;
            s.Fkaikbn = r.KAIKBN;
        }
    } else {
        // A new transfer starts open, with the source's exclusion settings as its defaults.
        s.FintSRNO = 0;
        s.Ftaikbn = 0;
        s.Fdkbn = 0;
        s.Fjogai = s.Fmjogai;
        s.Fjriyu = s.Fmjriyu;
    }
    return true;
}

int FindClosedWardPeriodRow(int NNTKNO, int kind, const QDateTime &before)
{
    db::Query q(conn());
    q.add(QStringLiteral("SELECT \"NTKNO\" FROM \"RIV2\".\"D_NTDATA\""));
    q.add(QStringLiteral(" WHERE \"NNTKNO\" = :NNTKNO AND \"BKSYU\" = :BKSYU AND \"NKBN\" = 1 AND \"TKKBN\" = 1"));
    q.add(QStringLiteral("   AND TO_CHAR(\"NYUDTM\",'YYYYMMDDHH24MISS') < :NYUDTM ORDER BY \"NYUDTM\" DESC"));
    q.setInt(QStringLiteral("NNTKNO"), NNTKNO);
    q.setInt(QStringLiteral("BKSYU"), kind);
    q.setStr(QStringLiteral("NYUDTM"), stamp14(before), 14);
    // Returns the latest such row by NYUDTM, since only the first row of the descending result is
    // read. Returns 0 when there is none.
    return q.open().isEmpty() ? 0 : q.asInt(QStringLiteral("NTKNO"));
}

bool NoEarlierRehabEntry(int NNTKNO, const QDateTime &before)
{
    db::Query q(conn());
    q.add(QStringLiteral("SELECT \"NTKNO\" FROM \"RIV2\".\"D_NTDATA\""));
    q.add(QStringLiteral(" WHERE \"NNTKNO\" = :NNTKNO AND \"BKSYU\" = 4 AND \"NKBN\" = 1 AND \"NKKBN\" = 1"));
    q.add(QStringLiteral("   AND TO_CHAR(\"NYUDTM\",'YYYYMMDDHH24MISS') < :NYUDTM"));
    q.setInt(QStringLiteral("NNTKNO"), NNTKNO);
    q.setStr(QStringLiteral("NYUDTM"), stamp14(before), 14);
    // True when no row sharing NNTKNO with kind 4 and NKKBN 1 was admitted before the given time.
    return q.open().isEmpty();
}

bool CategoryApplies(const TTenState &s, int kind)
{
    // True only when kind 4 is entered from a source of another kind and the group has no earlier
    // kind-4 entry mark.
    return kind == 4 && s.Fmbksyu != 4 && NoEarlierRehabEntry(s.FintNNTKNO, s.Fgndtm);
}

bool CheckRoomForTransfer(const TTenState &s, const TTenInput &in)
{
    // A negative FSEX is passed on as 99.
    return stay::CheckRoom(kCaption, in.BYOCD, in.ROOMNO, in.TDTM, s.FID, s.FSEX < 0 ? 99 : s.FSEX,
                           QStringLiteral("病室定員数を超えますが入室させてよろしいですか？"));
}

TCheck ValidateAndLockTransfer(TTenState &s, const TTenInput &in)
{
    // Nonzero FintSNTKNO means an existing arrival is being corrected.
    const bool correction = s.FintSNTKNO != 0;
    // A list read before another workstation transferred or discharged the
    // patient still offers the row: closing it again would give the stretch
    // a second successor. The compare under lock keeps this true until save.
    if (!correction && s.FNTDATA_Moto.TAIKBN != 0)
        return stay::Refuse(kCaption, kMsgSourceClosed, TField::None, true, false);
    if (!in.TDTM.isValid())
        return stay::Refuse(kCaption, QStringLiteral("転入日時未入力です。"), TField::Date, false, false);
    if (!in.hasKA)
        return stay::Refuse(kCaption, QStringLiteral("診療科の登録がされていないため入院登録できません。"), TField::KA, false, false);
    if (!in.hasBYO)
        return stay::Refuse(kCaption, QStringLiteral("病棟の登録がされていないため入院登録できません。"), TField::BYO, false, false);
    if (!in.hasROOM)
        return stay::Refuse(kCaption, QStringLiteral("部屋の登録がされていないため入院登録できません。"), TField::ROOM, false, false);
    if (!(in.TDTM > s.Fgndtm))
        return stay::Refuse(kCaption, QStringLiteral("現在入室以前の転入日時は指定できません。"), TField::Date, false, false);
    if (IsFixedDate(in.TDTM))
        return stay::Refuse(kCaption, stay::kMsgFixedDate, TField::Date, false, false);
    // Only the local hour and minute are tested, so 00:00:30 is refused as well.
    if (in.TDTM.toLocalTime().time().hour() == 0 && in.TDTM.toLocalTime().time().minute() == 0)
        return stay::Refuse(kCaption, QStringLiteral("０時０分は仕様上指定できません。０時１分等での対応をお願いします。"), TField::Date, false,
                      false);
    // Refused when all five compared fields equal the source. BIKO, JRIYU and KAIKBN are not
    // compared, so a change to only those is refused.
    if (in.BKSYU == s.Fmbksyu && in.JOGAI == s.Fmjogai && in.BYOCD == s.FmByoCD && in.ROOMNO == s.FmRoomNo
        && in.KACD == s.FmKACD)
        return stay::Refuse(kCaption, QStringLiteral("全ての項目が転出前と変更ありません。"), TField::KA, false, false);
    TField focus = TField::None;
    if (!stay::AskExclusionQuestions(kCaption, GetRevisionIndex(in.TDTM), s.FHY2, in.KANM, in.BKSYU, in.JOGAI, in.JRIYU,
                                     focus))
        return TCheck::stop(focus);
    if (correction) {
        if (in.TDTM != s.Fndtm) {
            // A closed arrival may only move strictly before its stored exit time.
            if (s.Ftaikbn != 0 && !(in.TDTM < s.Ftdtm))
                return stay::Refuse(kCaption, QStringLiteral("転入日時が既に入力済みの退出日時以降になっています。"), TField::Date, false, false);
            if (in.BKSYU != s.Fmbksyu
                && !Ui::confirm(QStringLiteral("転入日時が変更され、転入前の評価種別と転入後の評価種別が違っています。\r\n"
                                               "入力済み必要度があれば入力が有効でなくなる可能性がありますがよろしいですか？"),
                                kCaption))
                return TCheck::stop(TField::BKSYU);
        }
        // Compared with the arrival's previous kind, while the confirmation above compares with
        // the source's kind.
        if (in.BKSYU != s.Fbksyu
            && !Ui::confirm(QStringLiteral("評価種別を変更した場合、変更前の評価種別で入力済の場合、有効な評価種別で再入力が必要です。\r\n"
                                           "よろしいですか？"),
                            kCaption))
            return TCheck::stop(TField::BKSYU);
    }
    if (gblnOpt1 && !CheckRoomForTransfer(s, in))
        return TCheck::stop(TField::None);
    // These checks run before beginTrans, so the stops above leave no transaction open.
    if (conn().inTransaction())
        return stay::Refuse(kCaption, QStringLiteral("この入院情報は他で使用中のためロックされています。現在更新できません。"), TField::None, true,
                      false);
    conn().beginTrans();
    db::Query q(conn());
    try {
        if (auto refused = stay::LockUnchanged(q, kCaption, s.FintMNTKNO, 0, s.FNTDATA_Moto))
            return *refused;
        if (correction) {
            // Checked before any compare of the arrival row, because FNTDATA_Saki holds nothing
            // usable when sakiLoaded is false.
            if (!s.sakiLoaded)
                return stay::Refuse(kCaption, kMsgArrivalDeleted, TField::None, true);
            if (auto refused = stay::LockUnchanged(q, kCaption, s.FintSNTKNO, s.FintSRNO, s.FNTDATA_Saki, kMsgArrivalDeleted))
                return *refused;
        }
        // Runs only after both compares have passed, and any DbError from it becomes a locked
        // refusal.
        LockStayForReassign(q, s.FintNNTKNO);
    } catch (const db::DbError &e) {
        return stay::RefuseLocked(e, kCaption, stay::kMsgEvalLocked, true);
    }
    return TCheck::pass();
}

bool TransferChanged(const TTenState &s, const TTenInput &in)
{
    // A new transfer always counts as changed.
    if (s.FintSNTKNO == 0)
        return true;
    if (in.TDTM != s.Fndtm || in.KACD != s.Fka || in.BYOCD != s.Fbyo || in.ROOMNO != s.Froom)
        return true;
    if (in.JOGAI != s.Fjogai || (in.JOGAI && in.JRIYU != s.Fjriyu))
        return true;
    if (in.BIKO != s.Fbiko || in.BKSYU != s.Fbksyu)
        return true;
    // KAIKBN counts only for kind 4 entered from a source of another kind.
    return in.BKSYU == 4 && s.Fmbksyu != 4 && in.KAIKBN != s.Fkaikbn;
}

bool SaveTransfer(TTenState &s, const TTenInput &in)
{
    const bool correction = s.FintSNTKNO != 0;
    const int oldS = s.FintSNTKNO;
    const int oldR = s.FintSRNO;
    try {
        db::Query q(conn());
        const int K = in.BKSYU;
        // Entry mark. A correction that keeps the kind keeps its mark: the
        // period row it continued was already reopened by the first save.
        int NKKBN = 0;
        int found = 0;
        // When kind 3 or 4 is newly entered, an earlier closed period row of the same kind is
        // looked for. If one is found, the new row gets NKKBN 0 and that row's mark is cleared
        // after the insert. If none is found, kind 3 takes 1, and kind 4 takes 1 only without an
        // earlier kind-4 entry mark; for example, K 4 after an earlier marked kind-4 row gets 0.
        if (correction && K == s.Fbksyu) {
            NKKBN = s.FNTDATA_Saki.NKKBN;
        } else if ((K == 3 || K == 4) && K != s.Fmbksyu) {
            found = FindClosedWardPeriodRow(s.FintNNTKNO, K, s.Fgndtm);
            if (found == 0)
                NKKBN = K == 3 || NoEarlierRehabEntry(s.FintNNTKNO, s.Fgndtm) ? 1 : 0;
        }
        // Exit mark of a corrected row that a later transfer or a discharge
        // already closed: kept while the kind stays, else derived again.
        int TKKBN = 0;
        // With Ftaikbn 1, the mark comes from the new kind alone. Other nonzero values look up the
        // kind of the stay starting one second after Ftdtm and let ExitMark decide, and the stored
        // mark is kept when there is no such row.
        if (correction && s.Ftaikbn != 0) {
            if (K == s.Fbksyu)
                TKKBN = s.FNTDATA_Saki.TKKBN;
            else if (s.Ftaikbn == 1)
                TKKBN = K == 3 || K == 4 ? 1 : 0;
            else {
                const int next = nextKind(s.FintNNTKNO, s.Ftdtm);
                TKKBN = next < 0 ? s.FNTDATA_Saki.TKKBN : ExitMark(K, next);
            }
        }

        if (correction) {
            // The corrected arrival's current version is marked with 2 before the next version is
            // inserted.
            MarkStayVersion(q, s.FintSNTKNO, s.FintSRNO, 2);
        } else {
            s.FintSNTKNO = NextStayNumber(q);
            s.FintSRNO = 1;
        }
        // Exit mark of the source. A correction that keeps the kinds keeps the
        // stored mark: a later re-entry into the source's kind cleared it to
        // continue the period, and the table would set it again.
        const int sourceMark = correction && K == s.Fbksyu ? s.FNTDATA_Moto.TKKBN : ExitMark(s.Fmbksyu, K);
        // The source closes one second before the arrival. For example, an arrival at 10:30:00
        // closes the source at 10:29:59, which is the gap that nextKind depends on.
        CloseStretchForTransfer(q, s.FintMNTKNO, in.TDTM.addSecs(-1), sourceMark);
        // Replaces the 1 set above for a new arrival with the number that NextStayVersion returns.
        s.FintSRNO = NextStayVersion(q, s.FintSNTKNO);
        TrecNTDATA r;
        r.NTKNO = s.FintSNTKNO;
        r.RNO = s.FintSRNO;
        r.ID = s.FID;
        r.NYUDTM = in.TDTM;
        r.TAIDTM = s.Ftaikbn == 0 ? QDateTime() : s.Ftdtm;
        r.KACD = in.KACD;
        r.BYOCD = in.BYOCD;
        r.ROOMNO = in.ROOMNO;
        r.BKSYU = K;
        r.JOGAI = in.JOGAI ? 1 : 0;
        r.JRIYU = in.JOGAI ? in.JRIYU : 0;
        r.BIKO = stay::trimRight(in.BIKO);
        r.NYUKBN = 2;
        r.TAIKBN = s.Ftaikbn;
        r.DKBN = s.Fdkbn;
        r.NNTKNO = s.FintNNTKNO;
        r.ZAIKBN = 0;
        // KAIKBN is stored only when the input marks it enabled, and is 0 otherwise.
        r.KAIKBN = in.kaiEnabled ? in.KAIKBN : 0;
        r.NKKBN = NKKBN;
        r.TKKBN = TKKBN;
        r.KHKBN = 0;
        InsertStayRow(q, r);
        // Runs after the insert, reopening the found earlier period row so that the new row
        // continues it.
        if (found != 0)
            SetExitMark(q, found, 0);
        ReassignStay(s.FintNNTKNO);
        conn().commitTrans();
    } catch (const std::exception &) {
        // Rolls back and restores the arrival numbers, so a later attempt starts from the loaded
        // values.
        conn().rollbackQuietly();
        s.FintSNTKNO = oldS;
        s.FintSRNO = oldR;
        Ui::error(QStringLiteral("登録に失敗しました。"), kCaption);
        return false;
    }
    return true;
}

}  // namespace ten
