/*
 * Builds the SQL score expressions for the A, B and C items, and walks the loaded stretches day by
 * day to list each patient-day with its valid evaluation or none. LoadScoreDays first loads the
 * stretches and their evaluations through LoadPeriodStretches, using the caller's score
 * expressions. It then indexes each stretch's evaluations by day before walking that stretch's
 * days. LoadMaxScores runs its own query on the same db::Query.
 */
#include "ScoreDaysStore.h"

#include <QHash>

namespace {
// Joins zero-padded item columns with +, so ("A", 3) gives (D."A01"+D."A02"+D."A03"). The whole
// sum is bracketed so callers can add to it safely.
QString itemSum(const char *prefix, int n)
{
    QStringList t;
    for (int i = 1; i <= n; ++i)
        t << QStringLiteral("D.\"%1%2\"").arg(QLatin1String(prefix)).arg(i, 2, 10, QLatin1Char('0'));
    return QLatin1Char('(') + t.join(QLatin1Char('+')) + QLatin1Char(')');
}
}  // namespace

QString AScoreSql(int R, int BKSYU, bool bonus)
{
    const QString plain = itemSum("A", 15);
    // Without the bonus the result is the plain A01 to A15 sum. With it, one point is added when
    // any of the six listed U sub-items is above zero, so the A score rises by at most 1.
    if (!bonus || !AScoreHasBonus(R, BKSYU))
        return plain;
    return QLatin1Char('(') + plain +
           QStringLiteral("+(CASE WHEN (U.\"U01\"+U.\"U03\"+U.\"U07\"+U.\"U08\"+U.\"U09\"+U.\"U11\") > 0 THEN 1 ELSE 0 END))");
}

QString BScoreSql(int R, int BKSYU)
{
    // From R 4, for kinds other than 4, B02 to B05 count only when their paired item B08 to B11 is
    // nonzero. B02 = 2 with B08 = 0 adds nothing; with B08 = 3 it adds 2. B12 and B13 are left out
    // of this form.
    if (R < 4 || BKSYU == 4)
        return itemSum("B", 13);
    return QStringLiteral("(D.\"B01\"+D.\"B06\"+D.\"B07\""
                          "+(D.\"B02\"*(CASE WHEN D.\"B08\" = 0 THEN 0 ELSE 1 END))"
                          "+(D.\"B03\"*(CASE WHEN D.\"B09\" = 0 THEN 0 ELSE 1 END))"
                          "+(D.\"B04\"*(CASE WHEN D.\"B10\" = 0 THEN 0 ELSE 1 END))"
                          "+(D.\"B05\"*(CASE WHEN D.\"B11\" = 0 THEN 0 ELSE 1 END))"
                          ")");
}

QString CScoreSql() { return itemSum("C", 9); }

void LoadScoreDays(db::Query &q, const TScoreDayCond &c, const TScoreSql &scores, bool withSubItems,
                   TScoreDays &out)
{
    // Resets the output first so nothing from an earlier call survives.
    out = TScoreDays();
    TDayKanCond dc;
    dc.day = c.from;
    dc.BKSYU = c.BKSYU;
    dc.BYOCD = c.BYOCD;
    dc.KACD = c.KACD;
    dc.yuko = true;       // stretches of the kind only
    dc.jogai = !c.jogai;  // excluded stretches out unless counted
    out.stretches = LoadPeriodStretches(q, dc, c.to, withSubItems, scores);
    const rpt::TLeaveDayRule rule = rpt::LeaveDayRuleOf(false, c.tai, c.ntai);
    const QString fdte = rpt::DayText(c.from), tdte = rpt::DayText(c.to);
    for (int si = 0; si < out.stretches.size(); ++si) {
        const TDayStretchEvals &se = out.stretches[si];
        // The day's valid evaluation, or whether a placeholder takes it off.
        QHash<QString, int> valid;
        QHash<QString, bool> offDay;
        // The first ACTKBN 1 evaluation of a day wins and later ones for the same day are ignored.
        // Placeholders (GAI 1) never become the valid evaluation.
        for (int ei = 0; ei < se.evals.size(); ++ei) {
            const TDayEvaluation &v = se.evals[ei];
            if (v.GAI == 1) {
                if (rpt::LeaveTakesDayOff(v.SAMEDAY, se.s.NTKNO))
                    offDay.insert(v.NDTE, true);
            } else if (v.ACTKBN == 1 && !valid.contains(v.NDTE)) {
                valid.insert(v.NDTE, ei);
            }
        }
        // Starts at the later of the period start and the admission day, and stops once the day
        // text passes TAIDTE. The yyyy-MM-dd text compares in date order.
        QDate d = qMax(c.from, QDate::fromString(se.s.days.NYUDTE, QStringLiteral("yyyy-MM-dd")));
        for (; d <= c.to; d = d.addDays(1)) {
            const QString day = rpt::DayText(d);
            if (day > se.s.days.TAIDTE)
                break;
            if (!rpt::IsPatientDay(se.s.days, day, rule))
                continue;
            const int ei = valid.value(day, -1);
            // A valid evaluation outranks the placeholder: a day with both is kept as evaluated,
            // while a day with only an off-taking placeholder is dropped entirely.
            if (ei < 0 && offDay.contains(day))
                continue;
            out.days.append(TScoreDay{si, ei, day});
        }
    }
}

TMaxScores LoadMaxScores(db::Query &q, int BKSYU, const QDate &YDTESTR)
{
    // The inner query keeps the highest TEN per AB and HYNO among DSPKBN 0 rows of the kind and
    // item version. The outer query sums those per AB, limited to 0 and 1.
    q.clear();
    q.add(QStringLiteral("SELECT D.\"AB\", SUM(D.TSU) AS TENSU"));
    q.add(QStringLiteral("  FROM (SELECT \"AB\", \"HYNO\", MAX(\"TEN\") AS TSU"));
    q.add(QStringLiteral("          FROM \"RIV2\".\"M_HYOFLD\""));
    q.add(QStringLiteral("         WHERE \"BKSYU\"  = :BKSYU"));
    q.add(QStringLiteral("           AND \"DSPKBN\" = 0"));
    q.add(QStringLiteral("           AND \"AB\" < 2"));
    q.add(QStringLiteral("           AND TO_CHAR(\"YDTESTR\",'YYYY-MM-DD') = :YDTESTR"));
    q.add(QStringLiteral("         GROUP BY \"AB\", \"HYNO\") D"));
    q.add(QStringLiteral(" GROUP BY D.\"AB\""));
    q.add(QStringLiteral(" ORDER BY D.\"AB\""));
    q.setInt(QStringLiteral("BKSYU"), BKSYU);
    q.setStr(QStringLiteral("YDTESTR"), rpt::DayText(YDTESTR), 10);
    TMaxScores m;
    for (db::Dataset &d = q.open(); !d.eof(); d.next()) {
        const int ab = d.asInt(QStringLiteral("AB"));
        // An AB with no rows leaves its maximum at 0, and a null sum also reads as 0.
        const int v = d.isNull(QStringLiteral("TENSU")) ? 0 : d.asInt(QStringLiteral("TENSU"));
        if (ab == 0)
            m.maxA = v;
        else if (ab == 1)
            m.maxB = v;
    }
    return m;
}
