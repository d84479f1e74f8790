/*
 * Reads the discharge-destination master into memory and answers look-ups from it, and also holds
 * the period check that keeps a destination report inside one master version. load replaces the
 * held rows with the result of one ordered query, and find, versionRows and validRows then scan
 * those rows in order. So load must run before any look-up, and a pointer returned by find stays
 * valid only until the next load.
 */
#include "DestinationU.h"

namespace rpt {

QString DestinationOrderMessage() { return QStringLiteral("指定開始日が終了日より大きくなっています。"); }

bool CheckDestinationPeriod(db::Query &q, const QDate &from, const QDate &to, const QString &caption,
                            const QString &orderMessage, const std::function<void()> &focusStart, QWidget *parent,
                            TMasterPeriod *version)
{
    // The shared report-period check does the order, validity and same-version tests; the version
    // is read only after it passes.
    if (!CheckReportPeriod(q, from, to, TPeriodMaster::Destinations, 0, caption, orderMessage, focusStart, parent))
        return false;
    if (version)
        *version = MasterPeriodOn(q, TPeriodMaster::Destinations, 0, from);
    return true;
}

void TDestinationMaster::load(db::Query &q)
{
    q.clear();
    q.add(QStringLiteral("SELECT \"TSCD\", \"TSNM\", \"TSRNM\", \"ZKBN\", \"CZKBN\", \"KZKBN\", \"GRPKBN\""));
    // The dates are formatted on the server as 'yyyy-MM-dd' texts, so validOn can compare them as
    // plain strings.
    q.add(QStringLiteral("     , TO_CHAR(\"YDTESTR\",'YYYY-MM-DD') AS \"FROMDTE\""));
    q.add(QStringLiteral("     , TO_CHAR(\"YDTEEND\",'YYYY-MM-DD') AS \"TODTE\""));
    q.add(QStringLiteral("  FROM \"RIV2\".\"M_TAISAKI\""));
    q.add(QStringLiteral(" ORDER BY \"TSCD\", \"YDTESTR\""));
    m_rows.clear();
    for (db::Dataset &d = q.open(); !d.eof(); d.next()) {
        TDestination r;
        r.TSCD = d.asInt(QStringLiteral("TSCD"));
        r.YDTESTR = d.asStr(QStringLiteral("FROMDTE"));
        // A NULL end becomes an empty text, which validOn treats as valid on no day.
        r.YDTEEND = d.isNull(QStringLiteral("TODTE")) ? QString() : d.asStr(QStringLiteral("TODTE"));
        r.TSNM = d.asStr(QStringLiteral("TSNM"));
        r.TSRNM = d.asStr(QStringLiteral("TSRNM"));
        r.ZKBN = d.asInt(QStringLiteral("ZKBN"));
        r.CZKBN = d.asInt(QStringLiteral("CZKBN"));
        r.KZKBN = d.asInt(QStringLiteral("KZKBN"));
        r.GRPKBN = d.asInt(QStringLiteral("GRPKBN"));
        m_rows << r;
    }
}

const TDestination *TDestinationMaster::find(int TSCD, const QString &day) const
{
    // The rows are ordered by code and then by start date, so when two rows of one code are valid
    // on the day, the earlier-starting one is returned.
    for (const TDestination &r : m_rows)
        if (r.TSCD == TSCD && r.validOn(day))
            return &r;
    return nullptr;
}

QList<TDestination> TDestinationMaster::versionRows(const QString &versionStart) const
{
    QList<TDestination> out;
    for (const TDestination &r : m_rows)
        if (r.YDTESTR == versionStart)
            out << r;
    return out;
}

QList<TDestination> TDestinationMaster::validRows(const QString &day) const
{
    QList<TDestination> out;
    for (const TDestination &r : m_rows)
        if (r.validOn(day))
            out << r;
    return out;
}

recKbn ShortDestination(const TDestinationMaster &m, int TSCD, const QString &day)
{
    // Only 990 skips the master, so it reads "死亡" even with no row behind it; other codes above
    // 989 still go through the master.
    if (TSCD == kDeathLikeCode)
        return {QStringLiteral("死亡"), 1, true};
    recKbn k = FullDestination(m, TSCD, day);
    // Only the first three characters are kept: a name such as "(10)..." becomes "(10".
    k.KBNNM = k.KBNNM.left(3);
    return k;
}

recKbn FullDestination(const TDestinationMaster &m, int TSCD, const QString &day)
{
    // When no row is valid, the default is returned: an empty name, class 0 and found false.
    if (const TDestination *r = m.find(TSCD, day))
        return {r->TSNM, r->ZKBN, true};
    return {};
}

QString DestinationFileLabel(const QString &label)
{
    QString s = label;
    s.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    return s;
}

}  // namespace rpt
