/*
 * Builds the emergency-admission check in two steps. LoadEmergencyAdmissions lists the admissions
 * of a day range. CheckEmergencyLines then runs two queries over all admission chains (NNTKNO):
 * one for the first HCU/ICU start and one for every valid evaluation. It then walks each admission
 * in memory and emits CSV lines. Timestamps are carried as fixed-format text, so every window test
 * is a plain string comparison.
 */
#include "KyuhanStore.h"

#include "Codec.h"
#include "CommonU.h"
#include "EvalRulesU.h"
#include "db/DbArray.h"

#include <QHash>

namespace {

QString quoted(const QString &s)
{
    return QLatin1Char('"') + EscapeCsvField(s) + QLatin1Char('"');
}

struct TEval {
    // Kept as text so it compares directly with the window bounds, which are built in the same
    // format.
    QString NDTM;  // 'yyyy-MM-dd HH:mm:ss'
    int A07 = 0;
    int A08 = 0;
};

}  // namespace

QVector<TrecData> LoadEmergencyAdmissions(db::Connection &conn, const QDate &from, const QDate &to)
{
    db::Query q(conn);
    q.add(QStringLiteral("SELECT D.\"ID\", Z.\"NAME\", Z.\"KANA\", D.\"NNTKNO\", D.\"NYUDTM\""));
    q.add(QStringLiteral(", TO_CHAR(D.\"NYUDTM\", 'YYYY-MM-DD') AS \"NYUDAY\", D.\"BYOCD\", B.\"BYONM\", D.\"KHKBN\""));
    q.add(QStringLiteral(" FROM \"RIV2\".\"D_NTDATA\" D"));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KANJA\" Z ON Z.\"ID\" = D.\"ID\" AND Z.\"ACTKBN\" = 1 AND Z.\"DELKBN\" = 0"));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_BYOTO\" B ON B.\"BYOCD\" = D.\"BYOCD\""));
    // A null JOGAI counts as not excluded.
    q.add(QStringLiteral(" WHERE D.\"NYUKBN\" = 1 AND D.\"NKBN\" = 1 AND COALESCE(D.\"JOGAI\", 0) = 0"));
    q.add(QStringLiteral("   AND D.\"BKSYU\" IN (0, 3)"));
    // Admission days are compared as 'YYYYMMDD' text, with both ends inclusive.
    q.add(QStringLiteral("   AND TO_CHAR(D.\"NYUDTM\", 'YYYYMMDD') BETWEEN :FDTE AND :TDTE"));
    q.add(QStringLiteral(" ORDER BY D.\"NYUDTM\""));
    q.setStr(QStringLiteral("FDTE"), from.toString(QStringLiteral("yyyyMMdd")), 8);
    q.setStr(QStringLiteral("TDTE"), to.toString(QStringLiteral("yyyyMMdd")), 8);
    QVector<TrecData> out;
    for (db::Dataset &d = q.open(); !d.eof(); d.next()) {
        TrecData r;
        // Read as a 64-bit value to match the qint64 ID field.
        r.ID = d.value(QStringLiteral("ID")).toLongLong();
        r.KNJNAME = codec::cutToCp932Bytes(d.asStr(QStringLiteral("NAME")), 50);
        r.ANKNAME = codec::cutToCp932Bytes(d.asStr(QStringLiteral("KANA")), 50);
        r.NNTKNO = d.asInt(QStringLiteral("NNTKNO"));
        r.NYUDTM = d.asDateTime(QStringLiteral("NYUDTM"));
        r.NYUDAY = d.asStr(QStringLiteral("NYUDAY"));
        r.BYOCD = d.asInt(QStringLiteral("BYOCD"));
        r.BYONM = codec::cutToCp932Bytes(d.asStr(QStringLiteral("BYONM")), 50);
        r.KHKBN = d.asInt(QStringLiteral("KHKBN"));
        out.push_back(r);
    }
    return out;
}

int EmergencyWindowDays(int kptn)
{
    // Revision indexes below 4 have no window; all others look up their day count through
    // WindowIndexOf.
    return kptn < 4 ? 0 : EmergencyAdmissionDays[WindowIndexOf(kptn)];
}

QStringList CheckEmergencyLines(db::Connection &conn, const QVector<TrecData> &admissions, int kptn,
                                const QDate &start2022)
{
    QStringList lines;
    // The header line is always present, so an empty admission list yields only this line.
    lines << QStringLiteral("\"患者ID\",\"患者氏名\",\"患者かな\",\"入院時病棟\",\"入院日\",\"過不足対象\"");
    if (admissions.isEmpty())
        return lines;
    QVector<int> chains;
    // Collects each chain once, in order of first appearance, for the array literal bound in both
    // queries.
    for (const TrecData &a : admissions)
        if (!chains.contains(a.NNTKNO))
            chains << a.NNTKNO;

    // First HCU or ICU stretch of every chain: the window ends where it starts.
    QHash<int, QString> firstIntensive;  // chain → 'yyyy-MM-dd HH:mm:ss'
    {
        db::Query q(conn);
        q.add(QStringLiteral("SELECT \"NNTKNO\", TO_CHAR(MIN(\"NYUDTM\"), 'YYYY-MM-DD HH24:MI:SS') AS \"FIRST\""));
        q.add(QStringLiteral(" FROM \"RIV2\".\"D_NTDATA\""));
        q.add(QStringLiteral(" WHERE \"NNTKNO\" = ANY (CAST(:CHAINS AS integer[])) AND \"NKBN\" = 1 AND \"BKSYU\" IN (1, 2)"));
        q.add(QStringLiteral(" GROUP BY \"NNTKNO\""));
        q.setStr(QStringLiteral("CHAINS"), db::arrayLiteral(chains));
        for (db::Dataset &d = q.open(); !d.eof(); d.next())
            firstIntensive.insert(d.asInt(QStringLiteral("NNTKNO")), d.asStr(QStringLiteral("FIRST")));
    }

    // The valid general and community-care evaluations of every chain.
    QHash<int, QVector<TEval>> evals;
    {
        db::Query q(conn);
        q.add(QStringLiteral("SELECT S.\"NNTKNO\", TO_CHAR(I.\"NDTM\", 'YYYY-MM-DD HH24:MI:SS') AS \"NDTM\""));
        q.add(QStringLiteral(", I.\"A07\", I.\"A08\""));
        q.add(QStringLiteral(" FROM \"RIV2\".\"D_INPDT\" I"));
        q.add(QStringLiteral(" JOIN \"RIV2\".\"D_NTDATA\" S ON S.\"NTKNO\" = I.\"NTKNO\" AND S.\"NKBN\" = 1"
                             " AND S.\"BKSYU\" IN (0, 3)"));
        q.add(QStringLiteral(" WHERE S.\"NNTKNO\" = ANY (CAST(:CHAINS AS integer[]))"));
        q.add(QStringLiteral("   AND I.\"BKSYU\" IN (0, 3) AND I.\"NKBN\" = 1 AND I.\"ACTKBN\" = 1 AND I.\"GAI\" = 0"));
        // Ordered by time within each chain, so the day lists in each CSV line come out in time
        // order.
        q.add(QStringLiteral(" ORDER BY S.\"NNTKNO\", I.\"NDTM\""));
        q.setStr(QStringLiteral("CHAINS"), db::arrayLiteral(chains));
        for (db::Dataset &d = q.open(); !d.eof(); d.next())
            evals[d.asInt(QStringLiteral("NNTKNO"))].push_back(
                {d.asStr(QStringLiteral("NDTM")), d.asInt(QStringLiteral("A07")), d.asInt(QStringLiteral("A08"))});
    }

    const QString from2022 = start2022.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    // The item sits in A08 under the 2020 revision and in A07 from 2022 on.
    auto item = [&from2022](const TEval &e) { return e.NDTM >= from2022 ? e.A07 : e.A08; };
    auto day = [](const QString &ndtm) {
        return QDate::fromString(ndtm.left(10), QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("yyyy/MM/dd"));
    };
    const int N = EmergencyWindowDays(kptn);
    for (const TrecData &a : admissions) {
        const QDate admitted = QDate::fromString(a.NYUDAY, QStringLiteral("yyyy-MM-dd"));
        const QString head = QString::number(a.ID) + QLatin1Char(',') + quoted(a.KNJNAME) + QLatin1Char(',')
                             + quoted(a.ANKNAME) + QLatin1Char(',') + quoted(a.BYONM) + QLatin1Char(',')
                             + admitted.toString(QStringLiteral("yyyy/MM/dd"));
        // operator[] gives an empty list for a chain without evaluations, and an empty list
        // produces no lines.
        const QVector<TEval> &list = evals[a.NNTKNO];
        QString threshold = admitted.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
        if (a.KHKBN == 1) {
            // The window ends at midnight N days after admission. For example, admission on
            // 2024-04-01 with N 5 gives E '2024-04-06 00:00:00', covering the 1st through the 5th.
            // An HCU/ICU start earlier than E pulls E back to midnight of that start's day, so
            // that day falls outside the window.
            QString E = admitted.addDays(N).toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
            const auto icu = firstIntensive.constFind(a.NNTKNO);
            if (icu != firstIntensive.constEnd() && *icu < E)
                E = icu->left(10) + QStringLiteral(" 00:00:00");
            QStringList missing;
            for (const TEval &e : list)
                if (e.NDTM < E && item(e) == 0)
                    missing << day(e.NDTM);
            if (!missing.isEmpty())
                lines << head + QStringLiteral(",\"不足\",") + missing.join(QLatin1Char(','));
            // Excess is then tested from E, so for these admissions only evaluations at or after
            // the window end count.
            threshold = E;
        }
        // For other admissions the threshold stays at admission midnight, so any set item from the
        // admission day on is excess.
        QStringList excess;
        for (const TEval &e : list)
            if (e.NDTM >= threshold && item(e) > 0)
                excess << day(e.NDTM);
        if (!excess.isEmpty())
            lines << head + QStringLiteral(",\"超過\",") + excess.join(QLatin1Char(','));
    }
    return lines;
}
