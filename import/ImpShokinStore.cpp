/*
 * Turns staff ward-assignment lines into dated periods and writes them through assignstore.
 * TestLine checks the staff number and the ward against the lookup, forms both bounds as
 * 'YYYY-MM-DD' texts with open values for empty or sentinel input, and requires start <= end.
 * WriteRecord refuses a period that overlaps another one of the same staff and ward. Otherwise it
 * changes the end of the period with the same start, or inserts a new one.
 */
#include "ImpShokinStore.h"

#include "AssignStore.h"
#include "CommonU.h"

namespace impshokin {

QVector<TImpItem> Items()
{
    return {
        {QStringLiteral("職員番号"), true, {QStringLiteral("数値以外取込不可")}},
        {QStringLiteral("病棟コード"), true, {QStringLiteral("数値以外取込不可")}},
        {QStringLiteral("配属開始日"), false, {QStringLiteral("該当項目無しは1899/12/31")}},
        {QStringLiteral("配属終了日"), false, {QStringLiteral("該当項目無しは9999/12/31")}},
    };
}

namespace {

// An empty value or the sentinel text gives the open date. Any other value must parse as a date,
// so "2024/04/01" becomes "2024-04-01".
bool formDate(const QString &value, const QString &openText, const QString &openDate, QString &out)
{
    if (value.isEmpty() || value == openText) {
        out = openDate;
        return true;
    }
    QDate d;
    if (!csvimp::ParseShortDate(value, d))
        return false;
    out = d.toString(QStringLiteral("yyyy-MM-dd"));
    return true;
}

}  // namespace

bool FormStart(const QString &value, QString &start)
{
    return formDate(value, QStringLiteral("1899/12/31"), assignstore::kOpenStart, start);
}

bool FormEnd(const QString &value, QString &end)
{
    return formDate(value, QStringLiteral("9999/12/31"), assignstore::kOpenEnd, end);
}

bool TestLine(const csvimp::TLookup &lk, int N, const QStringList &v, Trec &rec, QStringList &log)
{
    csvimp::TLineTest t(N, log);
    rec = Trec();
    rec.N = N;
    if (!t.integer(v[iSHOCD], QStringLiteral("件目の職員番号が数値ではありません。（"), rec.SHOCD)
        || !t.check(rec.SHOCD > 0, QStringLiteral("件目の職員番号が不正です。（"), v[iSHOCD])
        || !t.check(lk.StaffExists(rec.SHOCD), QStringLiteral("件目の職員番号が存在しない職員番号です。（"), v[iSHOCD]))
        return false;
    if (!t.integer(v[iBYOCD], QStringLiteral("件目の病棟コードが数値ではありません。（"), rec.BYOCD)
        || !t.check(lk.WardExists(rec.BYOCD), QStringLiteral("件目の病棟コードが登録されていない病棟コードです。（"), v[iBYOCD]))
        return false;
    if (!t.check(FormStart(v[iSTART], rec.HDTESTR), QStringLiteral("件目の配属開始日が不正です。（"), v[iSTART])
        || !t.check(FormEnd(v[iEND], rec.HDTEEND), QStringLiteral("件目の配属終了日が不正です。（"), v[iEND]))
        return false;
    // This compares texts. For two 'yyyy-MM-dd' texts, text order equals date order, so
    // "2024-04-01" <= "2024-12-31" holds.
    return t.check(rec.HDTESTR <= rec.HDTEEND, QStringLiteral("件目の配属開始が配属終了より大きくなっています。"));
}

bool AssignmentPeriodFree(db::Connection &c, const Trec &rec)
{
    // The period with the same ward and start is left out, so rewriting an existing period does
    // not collide with itself.
    const assignstore::TPeriodKey self{rec.BYOCD, rec.HDTESTR};
    return !assignstore::Overlaps(c, rec.SHOCD, rec.BYOCD, rec.HDTESTR, rec.HDTEEND, &self);
}

bool AssignmentExists(db::Connection &c, const Trec &rec, QString &end)
{
    return assignstore::FindAssignmentEnd(c, rec.SHOCD, rec.BYOCD, rec.HDTESTR, end);
}

void ClearAssignments(db::Connection &c) { assignstore::DeleteAllAssignments(c); }

void WriteRecord(db::Connection &c, const Trec &rec, bool upd, QStringList &log)
{
    // An overlapping line is logged with its bounds and skipped, and nothing is written for it.
    if (!AssignmentPeriodFree(c, rec)) {
        log << csvimp::LogPlain(rec.N, QStringLiteral("件目の配属期間で期間重複したデータが存在します。（開始[") + rec.HDTESTR
                                           + QStringLiteral("] 終了[") + rec.HDTEEND + QStringLiteral("]）"));
        return;
    }
    QString end;
    if (AssignmentExists(c, rec, end)) {
        // With `upd` off the existing period stays as it is, and an equal end leaves nothing to
        // change. The update keeps the ward and start and sets only the end.
        if (!upd || end == rec.HDTEEND)
            return;
        assignstore::UpdateAssignment(c, rec.SHOCD, {rec.BYOCD, rec.HDTESTR}, rec.BYOCD, rec.HDTESTR, rec.HDTEEND,
                                      gstrUserID);
        return;
    }
    assignstore::InsertAssignment(c, rec.SHOCD, rec.BYOCD, rec.HDTESTR, rec.HDTEEND, gstrUserID);
}

}  // namespace impshokin
