/*
 * Reads the master data behind the stay dialogs' pick lists (departments, wards with their rooms,
 * rehabilitation categories), the current patient version and a stretch with its joined names. It
 * also holds the rules the dialogs share: the preset exclusion reason, the exclusion questions,
 * the room's sex and capacity check, and the refusal path that rolls back, warns and returns a
 * stopping TCheck. Every query runs on the main data module's ADOCPOST connection through a
 * short-lived db::Query. Refuse rolls back that same connection, so a refusal undoes whatever the
 * caller's open transaction has written or locked there, including the locks LockUnchanged takes.
 */
#include "StayStore.h"

#include "CommonU.h"
#include "SaveEvalU.h"
#include "ui/Ui.h"
#include "widgets/plDateEdit.h"

namespace stay {

namespace {

// The one connection of this file; Refuse rolls back this same connection, so the queries here and
// a caller's transaction share it.
db::Connection &conn() { return dmMAIN->ADOCPOST; }

// Fills the three parallel lists of a TRoom (number, name, kind) with the ward's visible rooms in
// number order, one entry per row at the same index in each list. It reuses the caller's query:
// clear() drops whatever SQL and rows q held, so a caller still walking q's rows must take them
// elsewhere first.
TRoom roomsOf(db::Query &q, int BYOCD)
{
    TRoom r;
    q.clear();
    q.add(QStringLiteral("SELECT \"ROOMNO\", \"ROOMNM\", \"BKSYU\" FROM \"RIV2\".\"M_ROOM\""));
    q.add(QStringLiteral(" WHERE \"BYOCD\" = :BYOCD AND \"DSPKBN\" = 0 ORDER BY \"ROOMNO\""));
    q.setInt(QStringLiteral("BYOCD"), BYOCD);
    // open() runs the statement and positions on the first row; a ward with no visible rooms
    // leaves all three lists empty.
    for (q.open(); !q.eof(); q.next()) {
        r.ROOMNO << q.asInt(QStringLiteral("ROOMNO"));
        r.ROOMNM << q.asStr(QStringLiteral("ROOMNM"));
        r.BKSYU << q.asInt(QStringLiteral("BKSYU"));
    }
    q.close();
    return r;
}

}  // namespace

QVector<TDeptItem> LoadDepartments()
{
    QVector<TDeptItem> out;
    db::Query q(conn());
    q.add(QStringLiteral("SELECT \"KACD\", \"KANM\", \"JOGAI\" FROM \"RIV2\".\"M_KA\" WHERE \"DSPKBN\" = 0 ORDER BY \"KACD\""));
    // Each row becomes a TDeptItem in field order KACD, KANM, JOGAI; an empty table gives an empty
    // vector.
    for (q.open(); !q.eof(); q.next())
        out.push_back({q.asInt(QStringLiteral("KACD")), q.asStr(QStringLiteral("KANM")), q.asInt(QStringLiteral("JOGAI"))});
    return out;
}

// There is no DSPKBN filter, so a hidden department still resolves, which lets a stored code be
// shown even after it left the pick list.
bool LookupDepartment(int KACD, TDeptItem &out)
{
    db::Query q(conn());
    q.add(QStringLiteral("SELECT \"KACD\", \"KANM\", \"JOGAI\" FROM \"RIV2\".\"M_KA\" WHERE \"KACD\" = :KACD"));
    q.setInt(QStringLiteral("KACD"), KACD);
    if (q.open().isEmpty())
        return false;
    // out is assigned only on a hit; on false it keeps whatever the caller passed in.
    out = {q.asInt(QStringLiteral("KACD")), q.asStr(QStringLiteral("KANM")), q.asInt(QStringLiteral("JOGAI"))};
    return true;
}

QVector<TWardItem> LoadWards()
{
    QVector<TWardItem> out;
    db::Query q(conn());
    q.add(QStringLiteral("SELECT \"BYOCD\", \"BYONM\" FROM \"RIV2\".\"M_BYOTO\" WHERE \"DSPKBN\" = 0 ORDER BY \"BYOCD\""));
    // The ward rows are taken into a Dataset of their own before the loop, since roomsOf clears q
    // and runs a room query on it for every ward.
    db::Dataset wards = q.open();
    for (wards.first(); !wards.eof(); wards.next()) {
        TWardItem w;
        w.BYOCD = wards.asInt(QStringLiteral("BYOCD"));
        w.BYONM = wards.asStr(QStringLiteral("BYONM"));
        // One room query per ward, so N visible wards cost N+1 statements.
        w.rooms = roomsOf(q, w.BYOCD);
        out.push_back(w);
    }
    return out;
}

bool LookupWard(int BYOCD, TWardItem &out)
{
    db::Query q(conn());
    q.add(QStringLiteral("SELECT \"BYOCD\", \"BYONM\" FROM \"RIV2\".\"M_BYOTO\" WHERE \"BYOCD\" = :BYOCD"));
    q.setInt(QStringLiteral("BYOCD"), BYOCD);
    if (q.open().isEmpty())
        return false;
    // BYOCD and BYONM are read before roomsOf, which clears q.
    out.BYOCD = q.asInt(QStringLiteral("BYOCD"));
    out.BYONM = q.asStr(QStringLiteral("BYONM"));
    // Only visible rooms are listed, even when the ward itself is hidden.
    out.rooms = roomsOf(q, BYOCD);
    return true;
}

// ROOMNM and BKSYU are written only when the room exists; like the other lookups it ignores
// DSPKBN.
bool LookupRoom(int BYOCD, int ROOMNO, QString &ROOMNM, int &BKSYU)
{
    db::Query q(conn());
    q.add(QStringLiteral("SELECT \"ROOMNM\", \"BKSYU\" FROM \"RIV2\".\"M_ROOM\" WHERE \"BYOCD\" = :BYOCD AND \"ROOMNO\" = :ROOMNO"));
    q.setInt(QStringLiteral("BYOCD"), BYOCD);
    q.setInt(QStringLiteral("ROOMNO"), ROOMNO);
    if (q.open().isEmpty())
        return false;
    ROOMNM = q.asStr(QStringLiteral("ROOMNM"));
    BKSYU = q.asInt(QStringLiteral("BKSYU"));
    return true;
}

QVector<TCodeItem> LoadRehabCategories()
{
    QVector<TCodeItem> out;
    db::Query q(conn());
    // The list follows KBNNO, not the code; KBNNUM1 becomes code and KBNNM1 the text.
    q.add(QStringLiteral("SELECT \"KBNNUM1\", \"KBNNM1\" FROM \"RIV2\".\"M_KBN\" WHERE \"KBNGRP\" = 100 ORDER BY \"KBNNO\""));
    for (q.open(); !q.eof(); q.next())
        out.push_back({q.asInt(QStringLiteral("KBNNUM1")), q.asStr(QStringLiteral("KBNNM1"))});
    return out;
}

// The rollback runs before the warning, so the caller's uncommitted writes and row locks on
// ADOCPOST are gone by the time the message is shown.
TCheck Refuse(const QString &caption, const QString &msg, TField f, bool disable, bool rollback)
{
    if (rollback)
        dmMAIN->ADOCPOST.rollbackQuietly();
    Ui::warn(msg, caption);
    // The result is never ok; focus and disableRegister tell the dialog where to put the cursor
    // and whether to stop further registering.
    return TCheck::stop(f, disable);
}

// Both branches roll back. A lost connection gets the fixed failure text with TField::None and
// disable left false, whatever `disable` was passed; any other error gets lockMsg and the caller's
// `disable`.
TCheck RefuseLocked(const db::DbError &e, const QString &caption, const QString &lockMsg, bool disable)
{
    if (e.isConnectionLost())
        return Refuse(caption, QStringLiteral("登録に失敗しました。"), TField::None);
    return Refuse(caption, lockMsg, TField::None, disable);
}

// nullopt means the row is unchanged and both locks are held, so the caller may go on saving; any
// returned value is a refusal the caller must return as it is.
std::optional<TCheck> LockUnchanged(db::Query &q, const QString &caption, int NTKNO, int rno,
                                    const TrecNTDATA &loaded, const QString &deletedMsg)
{
    // Deleted and Changed both disable registering; only Same reaches the evaluation lock.
    switch (LockAndCompare(q, NTKNO, rno, loaded)) {
    case TCompare::Deleted:
        return Refuse(caption, deletedMsg, TField::None, true);
    case TCompare::Changed:
        return Refuse(caption, kMsgChanged, TField::None, true);
    case TCompare::Same:
        break;
    }
    // Runs only after the comparison found the row unchanged, so a refusal never takes the
    // evaluation locks; an exception from either lock step leaves this function.
    LockStretchEvaluations(q, NTKNO);
    return std::nullopt;
}

bool ReadMethodTwo()
{
    db::Query q(conn());
    q.add(QStringLiteral("SELECT \"NUM1\" FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 310"));
    // True only when the code-310 row exists and its NUM1 is 1; a missing row reads as false.
    return !q.open().isEmpty() && q.asInt(QStringLiteral("NUM1")) == 1;
}

// Only the current, undeleted version (ACTKBN 1, DELKBN 0) is read; with no such row p is left
// untouched and the result is false.
bool LoadPatient(int ID, TPatient &p)
{
    db::Query q(conn());
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = :ID AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    q.setInt(QStringLiteral("ID"), ID);
    if (q.open().isEmpty())
        return false;
    p.ID = ID;
    p.NAME = q.asStr(QStringLiteral("NAME"));
    p.KANA = q.asStr(QStringLiteral("KANA"));
    // A NULL sex becomes -1: SexLabel then shows nothing, and CheckRoom treats -1 as matching
    // neither single-sex room, so it asks in both.
    p.SEX = q.isNull(QStringLiteral("SEX")) ? -1 : q.asInt(QStringLiteral("SEX"));
    p.BIRTH = q.asDateTime(QStringLiteral("BIRTH"));
    p.POSTCD = q.asStr(QStringLiteral("POSTCD"));
    p.ADR1 = q.asStr(QStringLiteral("ADR1"));
    p.ADR2 = q.asStr(QStringLiteral("ADR2"));
    p.TEL = q.asStr(QStringLiteral("TEL"));
    p.FAX = q.asStr(QStringLiteral("FAX"));
    p.KEITAI = q.asStr(QStringLiteral("KEITAI"));
    p.MAIL = q.asStr(QStringLiteral("MAIL"));
    p.BIKO = q.asStr(QStringLiteral("BIKO"));
    return true;
}

QString KindLabel(int kind)
{
    static const QStringList l = {QStringLiteral("一般"), QStringLiteral("HCU"), QStringLiteral("ICU"),
                                  QStringLiteral("ケア"), QStringLiteral("回復"), QStringLiteral("療養"),
                                  QStringLiteral("療届")};
    // Kinds 0 to 6 map to the seven short labels in order; any other value, negative included,
    // gives an empty string.
    return kind >= 0 && kind < l.size() ? l.at(kind) : QString();
}

QStringList KindNames()
{
    // Seven names in the same order as KindLabel's short labels, so index i here and KindLabel(i)
    // name the same kind.
    return {QStringLiteral("一般"), QStringLiteral("ＨＣＵ"), QStringLiteral("ＩＣＵ"), QStringLiteral("地域包括ケア"),
            QStringLiteral("回復期リハ"), QStringLiteral("療養"),
            QStringLiteral("療養(在宅復帰機能強化加算届出あり)")};
}

QString SexLabel(int sex)
{
    return sex == 0 ? QStringLiteral("男性") : sex == 1 ? QStringLiteral("女性") : QString();
}

QString BirthLabel(const QDateTime &birth)
{
    if (!birth.isValid())
        return QString();
    // The date is taken after conversion to local time, so the shown day is the local calendar day
    // of the stored instant.
    const QDate d = birth.toLocalTime().date();
    return jpera::format(d, QStringLiteral("gge年(yyyy) m月d日"));
}

QString WeekdayLetter(const QDate &d)
{
    static const QStringList l = {QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"), QStringLiteral("木"),
                                  QStringLiteral("金"), QStringLiteral("土"), QStringLiteral("日")};
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so dayOfWeek()-1 indexes the list from
    // Monday; a Sunday gives 7 and the last entry.
    return d.isValid() ? l.at(d.dayOfWeek() - 1) : QString();
}

// The checks run in order and the first match wins. A dental department under method two from
// revision index 6 gives 0 even for a child; otherwise an age of 14 or less gives 2 before the
// department is looked at, so a 10-year-old in a department whose name holds 産 gets 2, not 3. An
// age of 99 passes the age test and falls through to the name checks.
int DefaultExclusionReason(int age, const QString &kaName, int revisionIndex, bool methodTwo)
{
    if (revisionIndex >= 6 && methodTwo && kaName.contains(QStringLiteral("歯")))
        return 0;
    if (age <= 14)
        return 2;
    if (kaName.contains(QStringLiteral("産")))
        return 3;
    return 1;
}

// At most one question is asked. With no question the result is true and focus is left as it was;
// only a No writes focus.
bool AskExclusionQuestions(const QString &caption, int R, bool M2, const QString &kaName, int K, bool ticked, int J,
                           TField &focus)
{
    // D is the same dental test DefaultExclusionReason uses: the department name holds 歯.
    const bool D = kaName.contains(QStringLiteral("歯"));
    // rule2024 holds from revision index 6 under method two; it splits the questions below into
    // two rule sets.
    const bool rule2024 = R >= 6 && M2;
    const QString icu = QStringLiteral("ICU/HCUは短期滞在以外は通常評価対象ですがよろしいですか？");
    QString question;
    // Every question points back at the reason field except the dental one, which points at the
    // exclusion box.
    TField f = TField::JRIYU;
    // Ticked with a reason chosen: the question depends on kind K and reason J, and under rule2024
    // a dental department is asked nothing here. E.g. rule2024, K 0, J 1 asks about short stays; K
    // 1, J 2 asks the ICU/HCU question; K 0, J 2 asks nothing.
    if (ticked && J != 0) {
        if (rule2024 && !D) {
            if ((K == 0 || K == 3) && J == 1)
                question = QStringLiteral("令和6年改定では短期滞在も通常評価対象ですがよろしいですか？");
            else if ((K == 1 || K == 2) && (J == 2 || J == 3))
                question = icu;
        } else if (!rule2024) {
            // Without rule2024 only the ICU/HCU question is left, for kinds 1 and 2 with reason 2
            // or 3.
            if ((K == 1 || K == 2) && (J == 2 || J == 3))
                question = icu;
        }
    } else if (ticked) {
        // Ticked with no reason (J 0): the no-reason question is asked, except for a dental
        // department under rule2024.
        if (!(rule2024 && D))
            question = QStringLiteral("除外理由が選択されていません。\r\n"
                                      "Hファイル作成ツールを使用する場合に出力対象となりませんがよろしいですか？");
    } else if (rule2024 && D) {
        // Not ticked: only a dental department under rule2024 is asked, and a No then sends focus
        // to the exclusion box itself.
        question = QStringLiteral("令和6年改定では評価Ⅱで歯科は評価対象外ですがよろしいですか？");
        f = TField::JOGAI;
    }
    // Ui::confirm runs only when there is a question; a Yes, or no question at all, returns true.
    if (question.isEmpty() || Ui::confirm(question, caption))
        return true;
    focus = f;
    return false;
}

// False only when the user answers No to one of the questions. A room with no validity period for
// the day gets a warning and passes, and so does a patient with no current master version.
bool CheckRoom(const QString &caption, int BYOCD, int ROOMNO, const QDateTime &at, int ID, int sex,
               const QString &fullText)
{
    db::Query q(conn());
    // The room's rule (SEXTYP, NINZU) valid on the local day of `at`, start and end days included.
    // Dates compare as yyyy-MM-dd text; with overlapping periods the one starting earliest is
    // used, since only the first row is read.
    q.add(QStringLiteral("SELECT \"SEXTYP\", \"NINZU\" FROM \"RIV2\".\"M_ROOMKIN\""));
    q.add(QStringLiteral(" WHERE \"BYOCD\" = :BYOCD AND \"ROOMNO\" = :ROOMNO"));
    q.add(QStringLiteral("   AND :DTE BETWEEN TO_CHAR(\"YDTESTR\",'YYYY-MM-DD') AND TO_CHAR(\"YDTEEND\",'YYYY-MM-DD')"));
    q.add(QStringLiteral(" ORDER BY \"YDTESTR\""));
    q.setInt(QStringLiteral("BYOCD"), BYOCD);
    q.setInt(QStringLiteral("ROOMNO"), ROOMNO);
    // The local day is bound as 10 characters of text to compare against the TO_CHAR form of the
    // period's dates.
    q.setStr(QStringLiteral("DTE"), at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")), 10);
    if (q.open().isEmpty()) {
        Ui::warn(QStringLiteral("病室詳細メンテで有効期間が登録されていない病室です。\r\n使用する場合は登録をお願いします。"),
                 caption);
        return true;
    }
    const int SEXTYP = q.asInt(QStringLiteral("SEXTYP"));
    const int NINZU = q.asInt(QStringLiteral("NINZU"));

    // The occupants are other patients' current stretches (NKBN 1) in the room whose
    // admission-to-leaving span contains `at`. A stretch with no TAIDTM counts as running to
    // 9999-12-31 23:59:59, and dbTime(at) is bound as 19 characters to compare with the TO_CHAR
    // form.
    q.clear();
    q.add(QStringLiteral("SELECT COUNT(*) AS CNT FROM \"RIV2\".\"D_NTDATA\""));
    // Excluding this ID means the patient's own stretches never count toward the room's occupants.
    q.add(QStringLiteral(" WHERE \"NKBN\" = 1 AND \"ID\" <> :ID AND \"BYOCD\" = :BYOCD AND \"ROOMNO\" = :ROOMNO"));
    q.add(QStringLiteral("   AND :DTM BETWEEN TO_CHAR(\"NYUDTM\",'YYYY-MM-DD HH24:MI:SS')"));
    q.add(QStringLiteral("       AND COALESCE(TO_CHAR(\"TAIDTM\",'YYYY-MM-DD HH24:MI:SS'),'9999-12-31 23:59:59')"));
    q.setInt(QStringLiteral("ID"), ID);
    q.setInt(QStringLiteral("BYOCD"), BYOCD);
    q.setInt(QStringLiteral("ROOMNO"), ROOMNO);
    q.setStr(QStringLiteral("DTM"), dbTime(at), 19);
    // COUNT(*) always yields one row, so the result is read without an empty check.
    const int occupants = q.open().asInt(QStringLiteral("CNT"));

    // The sex is looked up only when the caller passed -1, and only after both queries; with no
    // current patient version the check passes without any question.
    if (sex < 0) {
        TPatient p;
        if (!LoadPatient(ID, p))
            return true;
        sex = p.SEX;
    }
    // SEXTYP 1 asks unless sex is 0, and SEXTYP 2 asks unless sex is 1, so a sex of -1 is asked
    // about in either room. The questions run in order and the first No returns false.
    if (SEXTYP == 1 && sex != 0 && !Ui::confirm(QStringLiteral("男性部屋です。患者は女性ですがよろしいですか？"), caption))
        return false;
    if (SEXTYP == 2 && sex != 1 && !Ui::confirm(QStringLiteral("女性部屋です。患者は男性ですがよろしいですか？"), caption))
        return false;
    // The room counts as full when the other occupants already reach NINZU: with NINZU 4, four
    // others ask fullText, while three others pass, this patient making the fourth.
    if (occupants >= NINZU && !Ui::confirm(fullText, caption))
        return false;
    return true;
}

}  // namespace stay

namespace stay {

// One statement reads the stretch and its names through LEFT JOINs, so a missing patient,
// department, ward or room leaves that name empty without losing the row. The result is false only
// when NTKNO has no current (NKBN 1) row.
bool LoadStretchHeader(int NTKNO, TStretchHeader &h)
{
    db::Query q(conn());
    q.add(QStringLiteral("SELECT N.*, A.\"NYUDTM\" AS \"ANYUDTM\", K.\"NAME\" AS \"KNAME\", K.\"KANA\" AS \"KKANA\","));
    q.add(QStringLiteral("  K.\"SEX\" AS \"KSEX\", K.\"BIRTH\" AS \"KBIRTH\", KA.\"KANM\", B.\"BYONM\", R.\"ROOMNM\""));
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_NTDATA\" N"));
    // A is the current row that N's NNTKNO points at; its NYUDTM becomes stayNYUDTM, and without
    // one that time is read from a NULL column.
    q.add(QStringLiteral("  LEFT JOIN \"RIV2\".\"D_NTDATA\" A ON A.\"NTKNO\" = N.\"NNTKNO\" AND A.\"NKBN\" = 1"));
    // Only the patient's current, undeleted version is joined; with none, the names are empty and
    // SEX becomes -1.
    q.add(QStringLiteral("  LEFT JOIN \"RIV2\".\"M_KANJA\" K ON K.\"ID\" = N.\"ID\" AND K.\"ACTKBN\" = 1 AND K.\"DELKBN\" = 0"));
    q.add(QStringLiteral("  LEFT JOIN \"RIV2\".\"M_KA\" KA ON KA.\"KACD\" = N.\"KACD\""));
    q.add(QStringLiteral("  LEFT JOIN \"RIV2\".\"M_BYOTO\" B ON B.\"BYOCD\" = N.\"BYOCD\""));
    q.add(QStringLiteral("  LEFT JOIN \"RIV2\".\"M_ROOM\" R ON R.\"BYOCD\" = N.\"BYOCD\" AND R.\"ROOMNO\" = N.\"ROOMNO\""));
    q.add(QStringLiteral(" WHERE N.\"NTKNO\" = :NTKNO AND N.\"NKBN\" = 1"));
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    if (q.open().isEmpty())
        return false;
    // The joined columns carry aliases (ANYUDTM, KNAME, KSEX, …) so they do not collide with N's
    // own columns of the same names, which readRecord takes into the row.
    h.row = readRecord(q.data());
    h.stayNYUDTM = q.asDateTime(QStringLiteral("ANYUDTM"));
    h.NAME = q.asStr(QStringLiteral("KNAME"));
    h.KANA = q.asStr(QStringLiteral("KKANA"));
    h.SEX = q.isNull(QStringLiteral("KSEX")) ? -1 : q.asInt(QStringLiteral("KSEX"));
    h.BIRTH = q.asDateTime(QStringLiteral("KBIRTH"));
    h.KANM = q.asStr(QStringLiteral("KANM"));
    h.BYONM = q.asStr(QStringLiteral("BYONM"));
    h.ROOMNM = q.asStr(QStringLiteral("ROOMNM"));
    return true;
}

}  // namespace stay
