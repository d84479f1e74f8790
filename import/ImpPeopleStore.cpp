#include "ImpPeopleStore.h"

#include "CommonU.h"
#include "MasterLockU.h"
#include "StaffStore.h"

namespace imppeople {

namespace {

bool isPatient(TKind k) { return k == TKind::Patient; }

// The optional texts: item, field, column, longest length, log text.
struct TText {
    TItem item;
    QString Trec::*field;
    const char *column;
    int max;
    const char *log;
};
const TText kTexts[] = {
    {iPOSTCD, &Trec::POSTCD, "POSTCD", 10, "件目の郵便番号が長すぎます。（"},
    {iADR1, &Trec::ADR1, "ADR1", 60, "件目の住所１が長すぎます。（"},
    {iADR2, &Trec::ADR2, "ADR2", 60, "件目の住所２が長すぎます。（"},
    {iTEL, &Trec::TEL, "TEL", 20, "件目のTELが長すぎます。（"},
    {iKEITAI, &Trec::KEITAI, "KEITAI", 20, "件目の携帯番号が長すぎます。（"},
    {iFAX, &Trec::FAX, "FAX", 20, "件目のFAXが長すぎます。（"},
    {iMAIL, &Trec::MAIL, "MAIL", 50, "件目のMAILが長すぎます。（"},
    {iBIKO, &Trec::BIKO, "BIKO", 128, "件目の備考が長すぎます。（"},
};

QVariant optText(const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); }

staffstore::TStaffInput asStaff(const Trec &r)
{
    staffstore::TStaffInput in;
    in.SHOCD = r.ID;
    in.SHOKNM = r.KANA;
    in.SHONM = r.NAME;
    in.SEX = r.SEX;
    in.BIRTH = r.birthDate;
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

bool currentPatient(db::Connection &c, int ID, db::Dataset *row)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = :ID AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    q.setInt(QStringLiteral("ID"), ID);
    const db::Dataset &d = q.open();
    if (row)
        *row = d;
    return !d.isEmpty();
}

void savePatient(db::Connection &c, const Trec &r)
{
    db::Query q(c);
    q.add(QStringLiteral("UPDATE \"RIV2\".\"M_KANJA\" SET \"ACTKBN\" = 0, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
    q.add(QStringLiteral(" WHERE \"ID\" = :ID AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    q.setStr(QStringLiteral("UPDUSERID"), gstrUserID, 24);
    q.setInt(QStringLiteral("ID"), r.ID);
    q.execSql();

    q.clear();
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_KANJA\" (\"ID\", \"RNO\", \"ACTKBN\", \"KANA\", \"NAME\", \"SEX\", \"BIRTH\","));
    q.add(QStringLiteral("  \"POSTCD\", \"ADR1\", \"ADR2\", \"TEL\", \"KEITAI\", \"FAX\", \"MAIL\", \"BIKO\", \"DELKBN\","));
    q.add(QStringLiteral("  \"INSUSERID\", \"INSDTM\")"));
    q.add(QStringLiteral(" VALUES (:ID, (SELECT COALESCE(MAX(\"RNO\"), 0) + 1 FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = :IDSEL),"));
    q.add(QStringLiteral("  1, :KANA, :NAME, :SEX, TO_TIMESTAMP(:BIRTH,'YYYY-MM-DD'),"));
    q.add(QStringLiteral("  :POSTCD, :ADR1, :ADR2, :TEL, :KEITAI, :FAX, :MAIL, :BIKO, 0, :INSUSERID, NOW())"));
    q.setInt(QStringLiteral("ID"), r.ID);
    q.setInt(QStringLiteral("IDSEL"), r.ID);
    q.setParam(QStringLiteral("KANA"), db::ParamType::Text, optText(r.KANA), 50);
    q.setStr(QStringLiteral("NAME"), r.NAME, 50);
    q.setInt(QStringLiteral("SEX"), r.SEX);
    q.setStr(QStringLiteral("BIRTH"), r.birthDate.toString(QStringLiteral("yyyy-MM-dd")), 10);
    for (const TText &t : kTexts)
        q.setParam(QString::fromLatin1(t.column), db::ParamType::Text, optText(r.*t.field), t.max);
    q.setStr(QStringLiteral("INSUSERID"), gstrUserID, 24);
    q.execSql();
}

}  // namespace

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
    rec = Trec();
    rec.N = N;
    if (!t.integer(v[iID], p ? QStringLiteral("件目の患者番号が数値ではありません。（") : QStringLiteral("件目の職員番号が数値ではありません。（"),
                   rec.ID)
        || !t.check(rec.ID > 0, p ? QStringLiteral("件目の患者番号が不正です。（") : QStringLiteral("件目の職員番号が不正です。（"), v[iID]))
        return false;
    if (mapped[iKANA] && !t.maxLength(v[iKANA], 50, QStringLiteral("件目のかなが長すぎます。（")))
        return false;
    if (!t.check(!v[iNAME].isEmpty(), p ? QStringLiteral("件目の氏名が未入力です。") : QStringLiteral("件目の職員名が未入力です。"))
        || !t.maxLength(v[iNAME], 50, p ? QStringLiteral("件目の氏名名が長すぎます。（") : QStringLiteral("件目の職員名が長すぎます。（")))
        return false;
    if (!t.oneOf(v[iSEX], {QStringLiteral("0"), QStringLiteral("1")}, QStringLiteral("件目の性別が0又は1ではありません。（")))
        return false;
    if (p && !t.check(!v[iBIRTH].isEmpty(), QStringLiteral("件目の生年月日が未入力です。")))
        return false;
    if (mapped[iBIRTH] && !v[iBIRTH].isEmpty()
        && !t.check(csvimp::ParseShortDate(v[iBIRTH], rec.birthDate), QStringLiteral("件目の生年月日が不正です。（"), v[iBIRTH]))
        return false;
    for (const TText &x : kTexts) {
        if (mapped[x.item] && !t.maxLength(v[x.item], x.max, QString::fromUtf8(x.log)))
            return false;
        rec.*x.field = v[x.item];
    }
    rec.KANA = v[iKANA];
    rec.NAME = v[iNAME];
    rec.SEX = v[iSEX].toInt();
    rec.BIRTH = v[iBIRTH];
    return true;
}

bool PersonExists(db::Connection &c, TKind kind, int no)
{
    return isPatient(kind) ? currentPatient(c, no, nullptr) : staffstore::FindCurrentStaff(c, no);
}

bool PersonDiffers(db::Connection &c, TKind kind, const Trec &rec)
{
    if (!isPatient(kind))
        return staffstore::StaffChanged(c, asStaff(rec));
    db::Dataset d;
    if (!currentPatient(c, rec.ID, &d))
        return true;
    auto differs = [&d](const char *column, const QString &value) {
        return d.asStr(QString::fromLatin1(column)) != value;
    };
    if (differs("KANA", rec.KANA) || differs("NAME", rec.NAME))
        return true;
    for (const TText &t : kTexts)
        if (differs(t.column, rec.*t.field))
            return true;
    if (d.isNull(QStringLiteral("SEX")) || d.asInt(QStringLiteral("SEX")) != rec.SEX)
        return true;
    const QDate stored = d.isNull(QStringLiteral("BIRTH")) ? QDate() : d.asDateTime(QStringLiteral("BIRTH")).date();
    return stored != rec.birthDate;
}

bool WriteRecord(db::Connection &c, TKind kind, const Trec &rec, bool upd)
{
    db::Query q(c);
    LockMasterNumber(q, isPatient(kind) ? QStringLiteral("M_KANJA") : QStringLiteral("M_SHOKU"), rec.ID);
    if (PersonExists(c, kind, rec.ID) && (!upd || !PersonDiffers(c, kind, rec)))
        return false;
    if (isPatient(kind))
        savePatient(c, rec);
    else
        staffstore::SaveStaff(c, asStaff(rec), gstrUserID);
    return true;
}

}  // namespace imppeople
