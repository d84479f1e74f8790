/*
 * Data side of the staff master, most of it handed to the shared people routines under
 * people::kStaff. SaveStaff locks the code's number, retires the current version and inserts the
 * next one inside one transaction, while DeleteStaff flags the current version in place.
 * SearchStaff builds its WHERE clause from whichever filters are filled. StaffCsvLines turns the
 * rows from CollectStaffRows into the list's CSV text.
 */
#include "StaffStore.h"

#include "CommonU.h"
#include "MasterLockU.h"
#include "widgets/plDateEdit.h"

namespace staffstore {

// Copies field by field with no conversion, so the people routines see exactly what was entered.
people::TPersonInput AsPerson(const TStaffInput &in)
{
    people::TPersonInput p;
    p.code = in.SHOCD;
    p.kana = in.SHOKNM;
    p.name = in.SHONM;
    p.sex = in.SEX;
    p.birth = in.BIRTH;
    p.POSTCD = in.POSTCD;
    p.ADR1 = in.ADR1;
    p.ADR2 = in.ADR2;
    p.TEL = in.TEL;
    p.KEITAI = in.KEITAI;
    p.FAX = in.FAX;
    p.MAIL = in.MAIL;
    p.BIKO = in.BIKO;
    return p;
}

bool FindCurrentStaff(db::Connection &c, int code, db::Dataset *row)
{
    return people::FindCurrentPerson(c, people::kStaff, code, row);
}

// Also true for a code with no current undeleted row, so a new code always counts as changed.
bool StaffChanged(db::Connection &c, const TStaffInput &in)
{
    db::Dataset d;
    return !FindCurrentStaff(c, in.SHOCD, &d) || people::PersonDiffers(d, people::kStaff, AsPerson(in));
}

void SaveStaff(db::Connection &c, const TStaffInput &in, const QString &byUser)
{
    db::TransactionGuard tx(c);
    db::Query q(c);
    // The version number is read inside the insert: without this lock two
    // saves of one code could both supersede and both insert a current row.
    LockMasterNumber(q, QStringLiteral("M_SHOKU"), in.SHOCD);

    // Takes the latest ACTKBN 1 version, deleted or not; its RNO decides whether a current row
    // must be retired first.
    q.clear();
    q.add(QStringLiteral("SELECT \"RNO\", \"DELKBN\" FROM \"RIV2\".\"M_SHOKU\""));
    q.add(QStringLiteral(" WHERE \"SHOCD\" = :SHOCD AND \"ACTKBN\" = 1 ORDER BY \"RNO\" DESC LIMIT 1"));
    q.setInt(QStringLiteral("SHOCD"), in.SHOCD);
    const db::Dataset &d = q.open();
    // No row gives 0, a new code, so nothing is retired and only the insert runs. A NULL DELKBN
    // counts as not deleted.
    const int rno = d.isEmpty() ? 0 : d.asInt(QStringLiteral("RNO"));
    const bool deleted = !d.isEmpty() && !d.isNull(QStringLiteral("DELKBN")) && d.asInt(QStringLiteral("DELKBN")) == 1;
    // A deleted latest version is left as it is, still ACTKBN 1, and the new version is inserted
    // beside it.
    if (rno > 0 && !deleted)
        people::RetireVersion(c, people::kStaff, in.SHOCD, rno, byUser);
    people::InsertVersion(c, people::kStaff, AsPerson(in), byUser);
    tx.commit();
}

TStaffDelete CheckStaffDelete(db::Connection &c, int code)
{
    if (!FindCurrentStaff(c, code))
        return TStaffDelete::NotFound;
    db::Query q(c);
    // Any D_INPDT row naming the code as SHOCD blocks the delete, whatever its version or state;
    // LIMIT 1 stops at the first.
    q.add(QStringLiteral("SELECT 1 FROM \"RIV2\".\"D_INPDT\" WHERE \"SHOCD\" = :SHOCD LIMIT 1"));
    q.setInt(QStringLiteral("SHOCD"), code);
    return q.open().isEmpty() ? TStaffDelete::Allowed : TStaffDelete::Evaluator;
}

void DeleteStaff(db::Connection &c, int code, const QString &byUser)
{
    db::TransactionGuard tx(c);
    db::Query q(c);
    // Flags every ACTKBN 1 row of the code in place. No new version is written, so the history
    // keeps the same RNO with DELKBN 1.
    q.add(QStringLiteral("UPDATE \"RIV2\".\"M_SHOKU\" SET \"DELKBN\" = 1, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
    q.add(QStringLiteral(" WHERE \"SHOCD\" = :SHOCD AND \"ACTKBN\" = 1"));
    q.setStr(QStringLiteral("UPDUSERID"), byUser, 24);
    q.setInt(QStringLiteral("SHOCD"), code);
    q.execSql();
    tx.commit();
}

db::Dataset SearchStaff(db::Connection &c, const TStaffSearch &f)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT \"SHOCD\", \"SHOKNM\", \"SHONM\", \"SEX\", \"POSTCD\","));
    // ADR1 and ADR2 are joined, with NULL parts as empty text, for the result column and the
    // address filter alike, so a term running across both parts still matches.
    q.add(QStringLiteral("  (COALESCE(\"ADR1\",'') || COALESCE(\"ADR2\",'')) AS \"ADR\", \"TEL\", \"BIRTH\", \"KEITAI\""));
    q.add(QStringLiteral("  FROM \"RIV2\".\"M_SHOKU\""));
    q.add(QStringLiteral(" WHERE \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    // Each filled filter adds one AND condition; with none filled, every current undeleted staff
    // member is returned.
    const QString kana = f.kana.trimmed(), adr = f.adr.trimmed(), tel = f.tel.trimmed();
    if (!kana.isEmpty()) {
        q.add(QStringLiteral("   AND \"SHOKNM\" LIKE ('%' || CAST(:KANA AS varchar) || '%')"));
        q.setStr(QStringLiteral("KANA"), kana, 50);
    }
    if (!adr.isEmpty()) {
        q.add(QStringLiteral("   AND (COALESCE(\"ADR1\",'') || COALESCE(\"ADR2\",'')) LIKE ('%' || CAST(:ADR AS varchar) || '%')"));
        q.setStr(QStringLiteral("ADR"), adr, 120);
    }
    if (!tel.isEmpty()) {
        // One telephone term searches both the mobile and the landline column; the same text is
        // bound under two names, one per placeholder.
        q.add(QStringLiteral("   AND (\"KEITAI\" LIKE ('%' || CAST(:TEL1 AS varchar) || '%')"));
        q.add(QStringLiteral("     OR \"TEL\" LIKE ('%' || CAST(:TEL2 AS varchar) || '%'))"));
        q.setStr(QStringLiteral("TEL1"), tel, 20);
        q.setStr(QStringLiteral("TEL2"), tel, 20);
    }
    if (f.useBirth && f.birth.isValid()) {
        // Compares the day as text, so only year, month and day take part.
        q.add(QStringLiteral("   AND TO_CHAR(\"BIRTH\",'YYYY-MM-DD') = :BIRTH"));
        q.setStr(QStringLiteral("BIRTH"), f.birth.toString(QStringLiteral("yyyy-MM-dd")), 10);
    }
    // Passing -1, or any value other than 0 or 1, leaves sex unfiltered.
    if (f.sex == 0 || f.sex == 1) {
        q.add(QStringLiteral("   AND \"SEX\" = :SEX"));
        q.setInt(QStringLiteral("SEX"), f.sex);
    }
    return q.open();
}

db::Dataset LoadStaffHistory(db::Connection &c)
{
    return people::LoadHistory(c, people::kStaff);
}

QList<TStaffOutRow> CollectStaffRows(db::Connection &c, const TStaffOutFilter &f)
{
    return people::CollectRows(c, people::kStaff, f);
}

QStringList StaffCsvLines(const QList<TStaffOutRow> &rows)
{
    auto qt = [](const QString &s) { return QLatin1Char('"') + EscapeCsvField(s) + QLatin1Char('"'); };
    QStringList lines;
    // Writes thirteen header columns. Each data line gives the code unquoted, then the twelve
    // other fields, each escaped and wrapped in double quotes, joined by commas.
    lines << QStringLiteral("\"職員コード\",\"職員氏名\",\"職員カナ名\",\"生年月日\",\"性別\",\"郵便番号\",\"住所１\",\"住所２\","
                            "\"電話番号\",\"携帯番号\",\"ＦＡＸ\",\"ＭＡＩＬ\",\"備考\"");
    for (const TStaffOutRow &r : rows)
        lines << (r.code + QLatin1Char(',') +
                  QStringList{qt(r.name), qt(r.kana), qt(r.birth), qt(r.sex), qt(r.post), qt(r.adr1), qt(r.adr2),
                              qt(r.tel), qt(r.keitai), qt(r.fax), qt(r.mail), qt(r.biko)}
                      .join(QLatin1Char(',')));
    return lines;
}

}  // namespace staffstore
