/*
 * Turns one import line into a person record and writes it as a new version in the patient or
 * staff master, with the table picked by the kind. TestLine checks the line's fields in item order
 * and stops at the first failure that TLineTest logs, filling a fresh Trec. PersonDiffers and
 * WriteRecord both convert the record with asPerson and compare it with the current version
 * through the people store. WriteRecord takes the master's number lock before it reads, so its
 * read, its retire and its insert act on the same current version.
 */
#include "ImpPeopleStore.h"

#include "CommonU.h"
#include "MasterLockU.h"
#include "PeopleStore.h"

namespace imppeople {

namespace {

bool isPatient(TKind k) { return k == TKind::Patient; }

// The optional texts: item, field, longest length, log text.
struct TText {
    TItem item;
    QString Trec::*field;
    int max;
    const char *log;
};
const TText kTexts[] = {
    {iPOSTCD, &Trec::POSTCD, 10, "件目の郵便番号が長すぎます。（"},
    {iADR1, &Trec::ADR1, 60, "件目の住所１が長すぎます。（"},
    {iADR2, &Trec::ADR2, 60, "件目の住所２が長すぎます。（"},
    {iTEL, &Trec::TEL, 20, "件目のTELが長すぎます。（"},
    {iKEITAI, &Trec::KEITAI, 20, "件目の携帯番号が長すぎます。（"},
    {iFAX, &Trec::FAX, 20, "件目のFAXが長すぎます。（"},
    {iMAIL, &Trec::MAIL, 50, "件目のMAILが長すぎます。（"},
    {iBIKO, &Trec::BIKO, 128, "件目の備考が長すぎます。（"},
};

// Any kind that is not Patient uses the staff table.
const people::TPeopleTable &tableOf(TKind k) { return isPatient(k) ? people::kPatients : people::kStaff; }

// Only the parsed birth date goes to the store, never the file's BIRTH text, so a missing or
// unmapped birth reaches it as a null date.
people::TPersonInput asPerson(const Trec &r)
{
    people::TPersonInput in;
    in.code = r.ID;
    in.kana = r.KANA;
    in.name = r.NAME;
    in.sex = r.SEX;
    in.birth = r.birthDate;
    in.POSTCD = r.POSTCD;
    in.ADR1 = r.ADR1;
    in.ADR2 = r.ADR2;
    in.TEL = r.TEL;
    in.KEITAI = r.KEITAI;
    in.FAX = r.FAX;
    in.MAIL = r.MAIL;
    in.BIKO = r.BIKO;
    return in;
}

}  // namespace

// Each entry is the label, a flag and the notes. The birth date's flag follows the kind, matching
// TestLine, which demands a birth date only from patients.
QVector<TImpItem> Items(TKind kind)
{
    const bool p = isPatient(kind);
    return {
        {p ? QStringLiteral("患者番号") : QStringLiteral("職員番号"), true, {QStringLiteral("数値以外取込不可")}},
        {QStringLiteral("か　　な"), false, {QStringLiteral("51文字以上取込不可")}},
        {QStringLiteral("氏　　名"), true, {QStringLiteral("51文字以上取込不可")}},
        {QStringLiteral("性　　別"), true, {QStringLiteral("0:男性 1:女性")}},
        {QStringLiteral("生年月日"), p, {QStringLiteral("YYYY/MM/DD （西暦）")}},
        {QStringLiteral("郵便番号"), false, {QStringLiteral("999-9999")}},
        {QStringLiteral("住所１"), false, {QStringLiteral("61文字以上取込不可")}},
        {QStringLiteral("住所２"), false, {QStringLiteral("61文字以上取込不可")}},
        {QStringLiteral("TEL"), false, {}},
        {QStringLiteral("携帯"), false, {}},
        {QStringLiteral("FAX"), false, {}},
        {QStringLiteral("Email"), false, {QStringLiteral("51文字以上取込不可")}},
        {QStringLiteral("備　考"), false, {QStringLiteral("129文字以上取込不可")}},
    };
}

bool TestLine(TKind kind, int N, const QStringList &v, const QVector<bool> &mapped, Trec &rec, QStringList &log)
{
    const bool p = isPatient(kind);
    csvimp::TLineTest t(N, log);
    // Reset first, so fields of an earlier line cannot survive into a line that fails part way.
    rec = Trec();
    rec.N = N;
    if (!t.integer(v[iID], p ? QStringLiteral("件目の患者番号が数値ではありません。（") : QStringLiteral("件目の職員番号が数値ではありません。（"),
                   rec.ID)
        || !t.check(rec.ID > 0, p ? QStringLiteral("件目の患者番号が不正です。（") : QStringLiteral("件目の職員番号が不正です。（"), v[iID]))
        return false;
    // Kana is tested only when mapped, but it is copied at the end either way.
    if (mapped[iKANA] && !t.maxLength(v[iKANA], 50, QStringLiteral("件目のかなが長すぎます。（")))
        return false;
    if (!t.check(!v[iNAME].isEmpty(), p ? QStringLiteral("件目の氏名が未入力です。") : QStringLiteral("件目の職員名が未入力です。"))
        || !t.maxLength(v[iNAME], 50, p ? QStringLiteral("件目の氏名名が長すぎます。（") : QStringLiteral("件目の職員名が長すぎます。（")))
        return false;
    if (!t.oneOf(v[iSEX], {QStringLiteral("0"), QStringLiteral("1")}, QStringLiteral("件目の性別が0又は1ではありません。（")))
        return false;
    if (p && !t.check(!v[iBIRTH].isEmpty(), QStringLiteral("件目の生年月日が未入力です。")))
        return false;
    // An unmapped or empty birth leaves birthDate null from the reset.
    if (mapped[iBIRTH] && !v[iBIRTH].isEmpty()
        && !t.check(csvimp::ParseShortDate(v[iBIRTH], rec.birthDate), QStringLiteral("件目の生年月日が不正です。（"), v[iBIRTH]))
        return false;
    // The first text in kTexts order that is too long is the one logged. Each text is copied
    // whether or not it was mapped.
    for (const TText &x : kTexts) {
        if (mapped[x.item] && !t.maxLength(v[x.item], x.max, QString::fromUtf8(x.log)))
            return false;
        rec.*x.field = v[x.item];
    }
    rec.KANA = v[iKANA];
    rec.NAME = v[iNAME];
    // toInt cannot fail here, because the oneOf test allowed only "0" and "1".
    rec.SEX = v[iSEX].toInt();
    rec.BIRTH = v[iBIRTH];
    return true;
}

bool PersonExists(db::Connection &c, TKind kind, int no)
{
    return people::FindCurrentPerson(c, tableOf(kind), no);
}

bool PersonDiffers(db::Connection &c, TKind kind, const Trec &rec)
{
    db::Dataset d;
    // A number with no current version counts as differing.
    if (!people::FindCurrentPerson(c, tableOf(kind), rec.ID, &d))
        return true;
    return people::PersonDiffers(d, tableOf(kind), asPerson(rec));
}

// A new number is always written. An existing one is written only when `upd` is on and asPerson
// differs from the current version; otherwise the call returns false and writes nothing.
bool WriteRecord(db::Connection &c, TKind kind, const Trec &rec, bool upd)
{
    const people::TPeopleTable &t = tableOf(kind);
    db::Query q(c);
    LockMasterNumber(q, QString::fromLatin1(t.table), rec.ID);
    db::Dataset d;
    if (people::FindCurrentPerson(c, t, rec.ID, &d)) {
        if (!upd || !people::PersonDiffers(d, t, asPerson(rec)))
            return false;
        // The current version is retired before the insert, so only one version stays current.
        people::RetireVersion(c, t, rec.ID, d.asInt(QStringLiteral("RNO")), gstrUserID);
    }
    people::InsertVersion(c, t, asPerson(rec), gstrUserID);
    return true;
}

}  // namespace imppeople
