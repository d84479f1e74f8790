/*
 * Tests admission-event lines and applies each one to the D_NTDATA stay rows. TestLine fills a
 * Trec and logs the first faulty field. FindOpenStay, CheckClosedStayConflict and OpenStayAfter
 * compare times at minute precision. WriteRecord locks the patient, decides from the stored rows
 * whether the line is an admission, a transfer or a discharge, and then closes or inserts
 * stretches. It calls ReassignStay for transfers and discharges. Because each decision reads rows
 * written by earlier lines, records must be written in file order.
 */
#include "ImpNTdataStore.h"

#include "CommonU.h"
#include "StayRowsU.h"

namespace impnt {

namespace {

// Both formats give a fixed-width 12-digit minute stamp, so the string comparisons in the queries
// order just like the times do.
const QString kMinute = QStringLiteral("YYYYMMDDHH24MI");

QString minuteText(const QDateTime &t) { return t.toString(QStringLiteral("yyyyMMddHHmm")); }

// The destination codes TestLine accepts; any other code is logged and leaves the destination at
// 0.
const int kDestinations[] = {0, 1, 2, 3, 4, 5, 6, 7, 99};

}  // namespace

QVector<TImpItem> Items()
{
    return {
        {QStringLiteral("患者番号"), true, {QStringLiteral("数値以外取込不可")}},
        {QStringLiteral("入退区分"), true, {QStringLiteral("0：入院・転室 1:退院"), QStringLiteral("0の場合、入院中患者は転出となります。")}},
        {QStringLiteral("病棟コード"), true, {QStringLiteral("転室時は転出先コード 退院時は無視")}},
        {QStringLiteral("病室コード"), true, {QStringLiteral("転室時は転出先コード 退院時は無視")}},
        {QStringLiteral("診療科"), true, {}},
        {QStringLiteral("入退日時"), true, {QStringLiteral("yyyy/mm/dd hh:nn")}},
        {QStringLiteral("評価種別"), true, {QStringLiteral("0:一般 1:HCU 2:ICU 3:地域包括ケア")}},
        {QStringLiteral("除外区分"), true, {QStringLiteral("0:集計対象 1:集計除外")}},
        {QStringLiteral("備考"), false, {QStringLiteral("101文字以上取込不可")}},
        {QStringLiteral("死亡退院区分"), false, {QStringLiteral("１：死亡退院　退院時以外無効")}},
        {QStringLiteral("退院先区分"), false, {QStringLiteral("退院時以外・死亡時無効 省略時0"), QStringLiteral("以下詳細")}},
    };
}

QStringList DestinationNotes()
{
    return {QStringLiteral("0:在宅（自宅及び居住系介護施設等）"),
            QStringLiteral("1:介護老人保健施設（2に該当しない）"),
            QStringLiteral("2:介護老人保健施設(在宅強化型施設・在宅復帰・在宅療養支援機能加算の届け出を行っている）"),
            QStringLiteral("3:他院の療養病棟（4に該当しない）"),
            QStringLiteral("4:他院の療養病棟（在宅復帰機能強化加算の届け出を行っている）"),
            QStringLiteral("5:他院の回復期リハビリテーション病棟"),
            QStringLiteral("6:他院の地域包括ケア病棟又は病室"),
            QStringLiteral("7:3～6を除く病院、診療所"),
            QStringLiteral("99:死亡時などと同様、上記集計に含めたくない場合")};
}

// The fields are checked in column order and the first failure returns false. The ward is parsed
// before the room because the room is looked up as a (ward, room) pair.
bool TestLine(const csvimp::TLookup &lk, int N, const QStringList &v, const QVector<bool> &mapped, Trec &rec,
              QStringList &log)
{
    csvimp::TLineTest t(N, log);
    // Reset so that a reused rec carries nothing over from an earlier line.
    rec = Trec();
    rec.N = N;
    if (!t.integer(v[iID], QStringLiteral("件目の患者番号が数値ではありません。（"), rec.ID)
        || !t.check(rec.ID > 0, QStringLiteral("件目の患者番号が不正です。（"), v[iID])
        || !t.check(lk.PatientExists(rec.ID), QStringLiteral("件目の患者番号が存在しない患者番号です。（"), v[iID]))
        return false;
    if (!t.oneOf(v[iNYUKBN], {QStringLiteral("0"), QStringLiteral("1")}, QStringLiteral("件目の入退区分が不正です。（")))
        return false;
    rec.NYUKBN = v[iNYUKBN].toInt();
    if (!t.integer(v[iBYOCD], QStringLiteral("件目の病棟コードが数値ではありません。（"), rec.BYOCD)
        || !t.check(lk.WardExists(rec.BYOCD), QStringLiteral("件目の病棟コードが登録されていない病棟コードです。（"), v[iBYOCD]))
        return false;
    if (!t.integer(v[iROOMNO], QStringLiteral("件目の病室コードが数値ではありません。（"), rec.ROOMNO)
        || !t.check(lk.RoomExists(rec.BYOCD, rec.ROOMNO), QStringLiteral("件目の病室コードが登録されていない病室コードです。（"),
                    v[iROOMNO]))
        return false;
    if (!t.integer(v[iKACD], QStringLiteral("件目の診療科コードが数値ではありません。（"), rec.KACD)
        || !t.check(lk.DepartmentExists(rec.KACD), QStringLiteral("件目の診療科コードが登録されていない診療科コードです。（"),
                    v[iKACD]))
        return false;
    if (!t.check(csvimp::ParseShortDateTime(v[iNTDTM], rec.NTDTM), QStringLiteral("件目の入退日時が不正です。（"), v[iNTDTM]))
        return false;
    if (!t.oneOf(v[iBKSYU], {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
                 QStringLiteral("件目の評価種別が不正です。（")))
        return false;
    rec.BKSYU = v[iBKSYU].toInt();
    if (!t.oneOf(v[iJOGAI], {QStringLiteral("0"), QStringLiteral("1")}, QStringLiteral("件目の除外区分が不正です。（")))
        return false;
    rec.JOGAI = v[iJOGAI].toInt();
    rec.bikoMapped = mapped[iBIKO];
    // The note length is checked only when the column is mapped: 100 characters pass and 101 are
    // rejected.
    if (rec.bikoMapped && !t.maxLength(v[iBIKO], 100, QStringLiteral("件目の備考が長すぎます。（")))
        return false;
    rec.BIKO = v[iBIKO];
    // Only the exact text "1" in a mapped column sets DKBN; anything else gives 0.
    rec.DKBN = mapped[iDKBN] && v[iDKBN] == QLatin1String("1") ? 1 : 0;
    // An empty destination is the omitted one: 0 without a log line.
    if (rec.NYUKBN == 1 && mapped[iZAIKBN] && !v[iZAIKBN].isEmpty()) {
        int code = -1;
        bool known = csvimp::ToInteger(v[iZAIKBN], code) && std::find(std::begin(kDestinations), std::end(kDestinations), code)
                                                               != std::end(kDestinations);
        // Logged, yet the discharge itself is written (destination 0).
        if (t.check(known, QStringLiteral("件目の退院先区分が不正です。（"), v[iZAIKBN]))
            rec.ZAIKBN = code * 10;
    }
    return true;
}

// Picks the latest row with NKBN 1 and TAIKBN 0 that starts at or before t's minute. The result is
// empty when there is none, and SameMinute without numbers when that row starts in t's minute.
// Seconds are dropped, so a row starting at 10:30 against t = 10:30:45 gives SameMinute.
TOpenStay FindOpenStay(db::Connection &c, int ID, const QDateTime &t)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT \"NTKNO\", \"NNTKNO\", TO_CHAR(\"NYUDTM\",'") + kMinute + QStringLiteral("') AS \"NYU\""));
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_NTDATA\""));
    q.add(QStringLiteral(" WHERE \"ID\" = :ID AND \"NKBN\" = 1 AND \"TAIKBN\" = 0"));
    q.add(QStringLiteral("   AND TO_CHAR(\"NYUDTM\",'") + kMinute + QStringLiteral("') <= :NTDTM"));
    // The latest open stretch wins should a broken chain hold two.
    q.add(QStringLiteral(" ORDER BY \"NYUDTM\" DESC, \"NTKNO\" DESC LIMIT 1"));
    q.setInt(QStringLiteral("ID"), ID);
    q.setStr(QStringLiteral("NTDTM"), minuteText(t), 12);
    const db::Dataset &d = q.open();
    TOpenStay r;
    if (d.isEmpty())
        return r;
    if (d.asStr(QStringLiteral("NYU")) == minuteText(t)) {
        r.kind = TOpenStay::SameMinute;
        return r;
    }
    r.kind = TOpenStay::Found;
    r.NTKNO = d.asInt(QStringLiteral("NTKNO"));
    r.NNTKNO = d.asInt(QStringLiteral("NNTKNO"));
    return r;
}

// BETWEEN is inclusive at minute precision, so an event in the very minute a closed row starts or
// ends still counts as a conflict.
bool CheckClosedStayConflict(db::Connection &c, int ID, const QDateTime &t)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT 1 FROM \"RIV2\".\"D_NTDATA\""));
    q.add(QStringLiteral(" WHERE \"ID\" = :ID AND \"NKBN\" = 1 AND \"TAIKBN\" <> 0"));
    q.add(QStringLiteral("   AND :NTDTM BETWEEN TO_CHAR(\"NYUDTM\",'") + kMinute + QStringLiteral("')"));
    q.add(QStringLiteral("                  AND TO_CHAR(\"TAIDTM\",'") + kMinute + QStringLiteral("') LIMIT 1"));
    q.setInt(QStringLiteral("ID"), ID);
    q.setStr(QStringLiteral("NTDTM"), minuteText(t), 12);
    return !q.open().isEmpty();
}

// Finds a row with NKBN 1 and TAIKBN 0 that starts strictly after t's minute; WriteRecord checks
// this before inserting a new admission.
bool OpenStayAfter(db::Connection &c, int ID, const QDateTime &t)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT 1 FROM \"RIV2\".\"D_NTDATA\""));
    q.add(QStringLiteral(" WHERE \"ID\" = :ID AND \"NKBN\" = 1 AND \"TAIKBN\" = 0"));
    q.add(QStringLiteral("   AND TO_CHAR(\"NYUDTM\",'") + kMinute + QStringLiteral("') > :NTDTM LIMIT 1"));
    q.setInt(QStringLiteral("ID"), ID);
    q.setStr(QStringLiteral("NTDTM"), minuteText(t), 12);
    return !q.open().isEmpty();
}

namespace {

// The current row of the stretch as stored.
TrecNTDATA currentRow(db::Connection &c, int NTKNO)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    const db::Dataset &d = q.open();
    return d.isEmpty() ? TrecNTDATA() : stay::readRecord(d);
}

}  // namespace

// Returns true whenever no Found stay exists, so only a Found stay equal in ward, room,
// department, JOGAI, BKSYU and (when mapped) note counts as unchanged.
bool OpenStayDiffers(db::Connection &c, const Trec &rec)
{
    const TOpenStay open = FindOpenStay(c, rec.ID, rec.NTDTM);
    if (open.kind != TOpenStay::Found)
        return true;
    // With no NKBN 1 row this compares against a default-built record.
    const TrecNTDATA row = currentRow(c, open.NTKNO);
    if (row.KACD != rec.KACD || row.JOGAI != rec.JOGAI || row.BYOCD != rec.BYOCD || row.ROOMNO != rec.ROOMNO
        || row.BKSYU != rec.BKSYU)
        return true;
    return rec.bikoMapped && row.BIKO != rec.BIKO;
}

// rec is rewritten here: NYUKBN changes from the file's 0/1 to this function's cases, 2 for a
// discharge, 0 for a new admission and 1 for a transfer, and NTKNO/NNTKNO are taken from the open
// stay. Each early return logs and writes nothing.
void WriteRecord(db::Connection &c, Trec &rec, QStringList &log)
{
    db::Query q(c);
    try {
        // Another workstation changing this patient's stays must not
        // interleave with the decision below.
        LockPatientStretches(q, rec.ID);
        // q is reused below for the evaluation lock and the writes.
        q.close();

        if (rec.NYUKBN == 1) {
            const TOpenStay open = FindOpenStay(c, rec.ID, rec.NTDTM);
            if (open.kind == TOpenStay::None) {
                log << csvimp::LogPlain(rec.N, QStringLiteral("件目は入退区分が退院でありながら入院中患者ではありません。"));
                return;
            }
            if (open.kind == TOpenStay::SameMinute) {
                log << csvimp::LogPlain(rec.N, QStringLiteral("件目は既に同一患者、同一日時の入院情報が存在します。"));
                return;
            }
            // A discharge closes the open stretch that was found, inside its stay.
            rec.NYUKBN = 2;
            rec.NTKNO = open.NTKNO;
            rec.NNTKNO = open.NNTKNO;
        } else {
            // An admission or transfer line may not fall inside any closed stay.
            if (CheckClosedStayConflict(c, rec.ID, rec.NTDTM)) {
                log << csvimp::LogPlain(rec.N, QStringLiteral("件目は既に入院期間の情報が存在する期間の入院日時が指定されています。"));
                return;
            }
            const TOpenStay open = FindOpenStay(c, rec.ID, rec.NTDTM);
            if (open.kind == TOpenStay::SameMinute) {
                log << csvimp::LogPlain(rec.N, QStringLiteral("件目は既に同一患者、同一日時の入院情報が存在します。"));
                return;
            }
            // With no open stay the line is a new admission, but only if no open stay starts
            // later.
            if (open.kind == TOpenStay::None) {
                // A second open stay would break the chain rules.
                if (OpenStayAfter(c, rec.ID, rec.NTDTM)) {
                    log << csvimp::LogPlain(rec.N, QStringLiteral("件目は入院中患者の入院日時より前の日時が指定されています。"));
                    return;
                }
                rec.NYUKBN = 0;
                rec.NTKNO = 0;
                rec.NNTKNO = 0;
            } else {
                rec.NYUKBN = 1;
                rec.NTKNO = open.NTKNO;
                rec.NNTKNO = open.NNTKNO;
                // A transfer to the same place with the same values writes nothing and logs
                // nothing.
                if (!OpenStayDiffers(c, rec))
                    return;
            }
        }

        // The re-fitting below decides the valid marks of the whole stay.
        if (rec.NYUKBN != 0)
            LockStayEvaluationRows(q, rec.NNTKNO);

        if (rec.NYUKBN == 2) {
            const TrecNTDATA row = currentRow(c, rec.NTKNO);
            TDischarge d;
            d.TAIDTM = rec.NTDTM;
            // Without a note column the stored remark stays.
            d.BIKO = rec.bikoMapped ? rec.BIKO : row.BIKO;
            d.DKBN = rec.DKBN;
            d.ZAIKBN = rec.ZAIKBN;
            // TKKBN, JOGAI and JRIYU come from the stored stretch; the line's own JOGAI is not
            // used on discharge.
            d.TKKBN = row.TKKBN;
            d.JOGAI = row.JOGAI;
            d.JRIYU = row.JRIYU;
            CloseStretchAsDischarge(q, rec.NTKNO, d);
            ReassignStay(rec.NNTKNO);
            return;
        }

        TrecNTDATA r;
        if (rec.NYUKBN == 1) {
            const TrecNTDATA row = currentRow(c, rec.NTKNO);
            // The old stretch ends one second before the event: a transfer at 10:30:00 closes it
            // at 10:29:59, and the new stretch starts at 10:30:00, so the two never overlap.
            CloseStretchForTransfer(q, rec.NTKNO, rec.NTDTM.addSecs(-1), row.TKKBN);
        }
        r.NTKNO = NextStayNumber(q);
        r.RNO = 1;
        r.ID = rec.ID;
        r.NYUDTM = rec.NTDTM;
        r.KACD = rec.KACD;
        r.JOGAI = rec.JOGAI;
        r.BIKO = rec.BIKO;
        // The stored NYUKBN uses another scheme than rec's: an admission (rec 0) is stored as 1
        // and a transfer (rec 1) as 2.
        r.NYUKBN = rec.NYUKBN == 0 ? 1 : 2;
        r.TAIKBN = 0;
        r.BYOCD = rec.BYOCD;
        r.ROOMNO = rec.ROOMNO;
        r.BKSYU = rec.BKSYU;
        // A new admission points to itself and so heads a new stay; a transfer keeps the stay
        // number of the stretch it leaves.
        r.NNTKNO = rec.NYUKBN == 0 ? r.NTKNO : rec.NNTKNO;
        InsertStayRow(q, r);
        // Re-fitted after the insert so the re-fit sees the new stretch.
        if (rec.NYUKBN == 1)
            ReassignStay(rec.NNTKNO);
    } catch (const db::DbError &e) {
        // A lock failure becomes an ImportFailure carrying the stay message; any other database
        // error is rethrown unchanged.
        if (e.isLockFailure())
            throw csvimp::ImportFailure(stay::kMsgEvalLocked);
        throw;
    }
}

}  // namespace impnt
