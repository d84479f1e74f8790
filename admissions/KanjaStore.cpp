#include "KanjaStore.h"

#include "CommonU.h"
#include "MasterLockU.h"

namespace kanja {

namespace {

// The current version's RNO under a row lock; 0 when there is none. A lock
// held elsewhere raises (isLockFailure()).
int lockCurrentVersion(db::Connection &c, int id)
{
    db::Query q(c);
    // An import writing this number holds its number lock for the run.
    if (!TryLockMasterNumber(q, QStringLiteral("M_KANJA"), id))
        throw db::DbError(QStringLiteral("55P03"), QStringLiteral("M_KANJA number lock"));
    q.clear();
    q.add(QStringLiteral("SELECT \"RNO\" FROM \"RIV2\".\"M_KANJA\""));
    q.add(QStringLiteral(" WHERE \"ID\" = :ID AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    q.add(QStringLiteral(" ORDER BY \"RNO\" DESC FOR UPDATE NOWAIT"));
    q.setInt(QStringLiteral("ID"), id);
    const db::Dataset &d = q.open();
    return d.isEmpty() ? 0 : d.asInt(QStringLiteral("RNO"));
}

// A save whose lock found no current version (none yet, or one committed
// by another save just after this statement's snapshot) may stand beside
// another current version; this sees it before the commit.
bool oneCurrentVersion(db::Connection &c, int id)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT COUNT(*) AS \"N\" FROM \"RIV2\".\"M_KANJA\""));
    q.add(QStringLiteral(" WHERE \"ID\" = :ID AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    q.setInt(QStringLiteral("ID"), id);
    return q.open().asInt(QStringLiteral("N")) <= 1;
}

// Runs `write` in a transaction begun here, never joining another's; a
// refused row lock, or `write` returning false, rolls back as Locked.
template <class Write>
TWrite inOwnTransaction(db::Connection &c, Write write)
{
    if (c.inTransaction())
        return TWrite::Busy;
    db::TransactionGuard tx(c);
    try {
        if (!write())
            return TWrite::Locked;  // the guard rolls back
    } catch (const db::DbError &e) {
        if (e.isLockFailure())
            return TWrite::Locked;
        throw;
    }
    tx.commit();
    return TWrite::Done;
}

}  // namespace

TWrite SavePatient(db::Connection &c, const people::TPersonInput &in, const QString &byUser)
{
    return inOwnTransaction(c, [&] {
        const int rno = lockCurrentVersion(c, in.code);
        if (rno > 0)
            people::RetireVersion(c, people::kPatients, in.code, rno, byUser);
        people::InsertVersion(c, people::kPatients, in, byUser);
        return oneCurrentVersion(c, in.code);
    });
}

TPatientDelete CheckPatientDelete(db::Connection &c, int id)
{
    if (!people::FindCurrentPerson(c, people::kPatients, id))
        return TPatientDelete::NotFound;
    db::Query q(c);
    q.add(QStringLiteral("SELECT 1 FROM \"RIV2\".\"D_NTDATA\" WHERE \"ID\" = :ID AND \"NKBN\" = 1 LIMIT 1"));
    q.setInt(QStringLiteral("ID"), id);
    return q.open().isEmpty() ? TPatientDelete::Allowed : TPatientDelete::HasStays;
}

TWrite DeletePatient(db::Connection &c, int id, const QString &byUser)
{
    return inOwnTransaction(c, [&] {
        const int rno = lockCurrentVersion(c, id);
        db::Query q(c);
        q.add(QStringLiteral("UPDATE \"RIV2\".\"M_KANJA\" SET \"DELKBN\" = 1, \"ACTKBN\" = 0,"));
        q.add(QStringLiteral("  \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
        q.add(QStringLiteral(" WHERE \"ID\" = :ID AND \"RNO\" = :RNO"));
        q.setStr(QStringLiteral("UPDUSERID"), byUser, 24);
        q.setInt(QStringLiteral("ID"), id);
        q.setInt(QStringLiteral("RNO"), rno);
        q.execSql();
        return true;
    });
}

QString EscapeCsvText(const QString &s)
{
    return EscapeCsvField(s);
}

QStringList PatientCsvLines(const QList<people::TPeopleOutRow> &rows)
{
    auto qt = [](const QString &s) { return QLatin1Char('"') + EscapeCsvText(s) + QLatin1Char('"'); };
    QStringList lines;
    lines << QStringLiteral("\"患者ID\",\"患者氏名\",\"患者カナ氏名\",\"生年月日\",\"性別\",\"性別区分\",\"郵便番号\","
                            "\"住所１\",\"住所２\",\"電話番号\",\"携帯番号\",\"ＦＡＸ\",\"ＭＡＩＬ\",\"備考\"");
    for (const people::TPeopleOutRow &r : rows) {
        const QDate birth = r.birthDate.isValid() ? r.birthDate : QDate(1899, 12, 30);
        lines << QStringList{r.code,       qt(r.name),     qt(r.kana),
                             birth.toString(QStringLiteral("yyyy/MM/dd")),
                             qt(r.sex),    QString::number(r.sexKbn),
                             qt(r.post),   qt(r.adr1),     qt(r.adr2),
                             qt(r.tel),    qt(r.keitai),   qt(r.fax),
                             qt(r.mail),   qt(r.biko)}
                     .join(QLatin1Char(','));
    }
    return lines;
}

}  // namespace kanja
